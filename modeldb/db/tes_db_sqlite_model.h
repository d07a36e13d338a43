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

  // --- transformations, table trn (tes_db_sqlite_model_trn.cpp)
  bool trnInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                 const QString& toCpxMolMapCode, const QString& transformationRate,
                 const QString& isSameCpxSpecies, const QString& orientation, const QString& annotation);
  bool trnUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                 const QString& toCpxMolMapCode, const QString& transformationRate,
                 const QString& isSameCpxSpecies, const QString& orientation, const QString& annotation);
  QHash<int, QString> trnHashInfo(const QString& orvixId);
  // The transformation from the first alias to the second (the pair is ordered).
  QString trnGetOrvixId(const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId);
  QList<QStringList> trnGetListOfFromCpa(const QString& cpaOrvixId);
  QList<QStringList> trnGetListOfToCpa(const QString& cpaOrvixId);
  QList<QStringList> trnGetListOfFromCpx(const QString& cpxOrvixId);
  QList<QStringList> trnGetListOfToCpx(const QString& cpxOrvixId);
  QList<QStringList> trnGetList();
  // Transformations with the complex of their from-alias; all of them for an
  // empty id. A new model that the caller owns and deletes.
  class QSqlQueryModel* trnGetQueryModel(const QString& cpxOrvixId);
  void trnDelete(const QString& orvixId);
  void trnDeleteList(const QStringList& orvixIds);
  QStringList trnGetCpaOrvixIds(const QString& orvixId);
  QStringList trnGetCpxOrvixIds(const QString& orvixId);
  QStringList trnGetMolOrvixIds(const QString& orvixId);
  QStringList trnGetMliOrvixIds(const QString& orvixId);

  // --- associations, table cxi (tes_db_sqlite_model_cai.cpp)
  bool caiInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpx1MolMapCode, const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode, const QString& assocRate,
                 const QString& assocType, const QString& cpxAliasResultOrvixId, const QString& orientation,
                 const QString& annotation, const QString& graphicsInfo);
  bool caiUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpx1MolMapCode, const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode, const QString& assocRate,
                 const QString& assocType, const QString& cpxAliasResultOrvixId, const QString& orientation,
                 const QString& annotation, const QString& graphicsInfo);
  QHash<int, QString> caiHashInfo(const QString& orvixId);
  // The association of two partners at two sites, the partners in either
  // order; with ignoreDimension a "2D" and a "3D" rule are the same rule.
  QString caiGetOrvixId(const QString& cpxAlias1OrvixId, const QString& bst1OrvixId,
                        const QString& bst1MolPosIndex, const QString& cpxAlias2OrvixId,
                        const QString& bst2OrvixId, const QString& bst2MolPosIndex, const QString& assocType,
                        const QString& orientation, bool ignoreDimension);
  // The dissociation that splits the association's result into its partners.
  QString caiGetReverseCadOrvixId(const QString& caiOrvixId);
  QList<QStringList> caiGetListOfCpa(const QString& cpaOrvixId);
  QList<QStringList> caiGetListOfResultCpa(const QString& cpaOrvixId);
  QList<QStringList> caiGetListOfCpx(const QString& cpxOrvixId);
  QList<QStringList> caiGetListOfResultCpx(const QString& cpxOrvixId);
  QList<QStringList> caiGetList();
  void caiDelete(const QString& orvixId);
  void caiDeleteList(const QStringList& orvixIds);
  QStringList caiGetCpaOrvixIds(const QString& orvixId);
  QStringList caiGetCpxOrvixIds(const QString& orvixId);
  QStringList caiGetMolOrvixIds(const QString& orvixId);
  QStringList caiGetMliOrvixIds(const QString& orvixId);

  // --- dissociations, table cad (tes_db_sqlite_model_cad.cpp)
  bool cadInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpxAliasR1OrvixId, const QString& cpx1MolMapCode,
                 const QString& cpxAliasR2OrvixId, const QString& cpx2MolMapCode, const QString& dissocRate,
                 const QString& dissocType, const QString& orientation, const QString& annotation);
  bool cadUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpxAliasR1OrvixId, const QString& cpx1MolMapCode,
                 const QString& cpxAliasR2OrvixId, const QString& cpx2MolMapCode, const QString& dissocRate,
                 const QString& dissocType, const QString& orientation, const QString& annotation);
  QHash<int, QString> cadHashInfo(const QString& orvixId);
  // A stored dissociation of the source into the two products (either order).
  QString cadGetOrvixId(const QString& cpxAliasSrcOrvixId, const QString& cpxAliasR1OrvixId,
                        const QString& cpxAliasR2OrvixId, const QString& dissocType, const QString& orientation);
  // The association whose partners bind into the dissociation's source.
  QString cadGetReverseCaiOrvixId(const QString& cadOrvixId);
  QList<QStringList> cadGetListOfSrcCpa(const QString& cpaOrvixId);
  QList<QStringList> cadGetListOfSrcCpx(const QString& cpxOrvixId);
  QList<QStringList> cadGetListOfProductCpa(const QString& cpaOrvixId);
  QList<QStringList> cadGetListOfProductCpx(const QString& cpxOrvixId);
  QList<QStringList> cadGetList();
  void cadDelete(const QString& orvixId);
  void cadDeleteList(const QStringList& orvixIds);
  QStringList cadGetCpaOrvixIds(const QString& orvixId);
  QStringList cadGetCpxOrvixIds(const QString& orvixId);
  QStringList cadGetMolOrvixIds(const QString& orvixId);
  QStringList cadGetMliOrvixIds(const QString& orvixId);

  // --- initial assignments, tables ina, inaCpt, inaCpa (tes_db_sqlite_model_ina.cpp)
  // A compartment and a concentration of an initial assignment, as inaReplace stores them.
  struct InaCompartment {
    QString cptOrvixId, name, annotation;
  };
  struct InaConcentration {
    QString cpaOrvixId, concentration, unitType, annotation;
  };
  // Inserts only: false, writing nothing, when the id is stored already.
  bool inaInsert(const QString& orvixId, const QString& name, const QString& maxComplexSize,
                 const QString& annotation);
  // Saves an initial assignment with its compartments and concentrations in
  // place of the stored one (oldOrvixId; empty when there is none), all or
  // nothing: when any part cannot be written the old record stays.
  bool inaReplace(const QString& oldOrvixId, const QString& orvixId, const QString& name,
                  const QString& maxComplexSize, const QString& annotation,
                  const QList<InaCompartment>& compartments, const QList<InaConcentration>& concentrations);
  QStringList inaGetOrvixIds();
  QHash<int, QString> inaGetName(const QString& orvixId);
  // Removes the assignment from all three tables, all or nothing.
  bool inaDelete(const QString& orvixId);
  bool inaCpaDelete(const QString& inaOrvixId);
  bool inaCptDelete(const QString& inaOrvixId);
  bool inaCpaInsert(const QString& inaOrvixId, const QString& cpaOrvixId, const QString& concentration,
                    const QString& unitType, const QString& annotation);
  QStringList inaGetCpaOrvixIds(const QString& inaOrvixId);
  QHash<int, QString> inaCpaHashInfo(const QString& inaOrvixId, const QString& cpaOrvixId);
  bool inaCptInsert(const QString& inaOrvixId, const QString& cptOrvixId, const QString& name,
                    const QString& annotation);
  QHash<int, QString> inaCptHashInfo(const QString& inaOrvixId, const QString& cptOrvixId);
  QStringList inaGetCptOrvixIds(const QString& inaOrvixId);

  // ===== end of rules
};
