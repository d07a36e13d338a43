#pragma once

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QHash>
#include <QString>

// Keys of the model metadata (table modelMeta, stored as decimal text).
namespace TesDbModKey {
enum : int {
  modName = 0,        // the model's name, plain text
  modAnnotation = 1,  // the model's annotation, rich text
};
}  // namespace TesDbModKey

// Codes of TesDbSqliteModel::checkModelFile.
namespace TesModelFileCheck {
enum : int {
  current = 1,      // exactly the tables of the model schema
  missing = 2,      // no file at the path
  unreadable = 3,   // not a database, or its table list cannot be read
  older = 4,        // a subset of the schema's tables: can be upgraded
  foreign = 5,      // holds a table the model schema does not define
};
}  // namespace TesModelFileCheck

// The model database: connection "sqlite_modeler", created from the model
// schema. The per-entity statements are members of this class, one source
// file per entity kind, written with statement() and bound values; writes
// that span several statements hold a tes::db::Transaction.
class TesDbSqliteModel : public TesDbSqlite {
 public:
  TesDbSqliteModel() = default;
  ~TesDbSqliteModel() override = default;

  TesDbSqliteModel* getSqliteModelDb() override;
  int getDbType() const override;

  // --- model file check and upgrade (tes_db_sqlite_model_file_check.cpp)
  static int checkModelFile(const QString& fileName);
  // Creates the tables an older model file lacks, all or none: on any
  // failure the file is left as it was.
  static bool upgradeModelFile(const QString& fileName);

  // --- model metadata (tes_db_sqlite_model_meta.cpp)
  QHash<int, QString> modHashInfo();
  QString modGetInfo(int key);
  bool modSetInfo(int key, const QString& value);
  bool modUpdateInfo(int key, const QString& value);

  // --- database references
  bool dbrInsert(const QString& tableName, const QString& orvixId, const QString& referenceType,
                 const QString& referenceText);
  bool dbrDelete(const QString& tableName, const QString& orvixId);
  QHash<int, QString> dbrHashInfo(const QString& tableName, const QString& orvixId);

  // ===== molecules, components, states, neighbours, binding sites, interactions

  // ===== end of molecule side

  // ===== complexes, branch codes, complex aliases, alias filters

  // ===== end of complex side

  // ===== transformations, associations, dissociations, initial assignments

  // ===== end of rules
};
