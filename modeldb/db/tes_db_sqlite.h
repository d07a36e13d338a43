#pragma once

#include "modeldb/db/abstract_tes_db.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_types.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The generic SQLite layer. It works on the Qt connection named after its
// kind (getConnectionName), which it looks up on every operation, so every
// object of one kind works on the file that connection was last opened on.
//
// Values always reach SQL as bound parameters. Table and column names given
// to the generic statements are checked against the model schema
// (tes::db::ModelSchema); unknown names are refused with an
// "Error found at" line. Entity statements use statement() with a fixed
// SQL text and bind their values.
class TesDbSqlite : public AbstractTesDb {
 public:
  TesDbSqlite();

  TesDbSqlite* getSqliteDb() override;
  bool isOpen() override;
  void close() override;

  // --- properties and connection
  QString getProperty(int key) const;
  void setProperty(int key, const QString& value);
  QString getConnectionName() const;
  static QString getSchemaPath(int dbType);
  // The connection of this kind, opened on demand; invalid when none is registered.
  QSqlDatabase connection() const;

  void open(const QString& fileName);
  void openDbFile(const QString& fileName);
  void setForeignKeys(bool on);
  // A transaction of the caller's (the main window's bulk work). Writes that
  // span several statements use tes::db::Transaction, which nests inside it.
  bool transaction();
  bool commit();
  bool rollback();

  // --- the schema (tes_db_sqlite_schema.cpp)
  // Creates the database of this kind at the path of property 9 and opens
  // it. mayTakePath runs once the complete database waits to take the path
  // (the caller takes its lock on the path there); false stops with nothing
  // written.
  bool initializeNewDb(const std::function<bool()>& mayTakePath = {});
  static QStringList readSqlScript(const QString& path);
  static QStringList getTableNamesInSchema(const QString& path);

  // --- statements
  // A statement with bound values on this object's connection.
  tes::db::Statement statement(const QString& sql) const;
  // Runs a fixed statement (no values from outside).
  bool execQuery(const QString& sql);
  int execPrepared(QSqlQuery& query, bool returnInsertId);

  // --- generic statements (tes_db_sqlite_statements.cpp); names are checked
  bool insert(const QString& table, const QHash<QString, QString>& values);
  bool update(const QString& table, const QString& orvixId, const QHash<QString, QString>& values);
  QList<QStringList> select(const QStringList& fields, const QString& table,
                            const QHash<QString, QString>& conditions);
  QString getStringFromSql(const QString& queryField, const QString& table,
                           const QHash<QString, QString>& conditions);
  bool deleteRecords(const QString& table, const QString& column, const QString& value);
  bool deleteByOrvixId(const QString& table, const QString& orvixId);
  int recordCount(const QString& table, const QString& orvixId);
  QStringList getOrvixIdList(const QString& table);
  QString getGraphicsInfo(const QString& table, const QString& orvixId);
  // Doubles single quotes. Kept for callers outside SQL; statements bind values instead.
  static QString escapeQuotes(const QString& text);

  // --- id counters and short names (tes_db_sqlite_table_keys.cpp)
  // The next number of the counter (table, col), stored before it is handed
  // out; 0 when it cannot be handed out safely (see the .cpp).
  int getNewTableKey(const QString& table, const QString& col);
  QString getNewTableKeyString(const QString& table, const QString& col, const QString& prefix, int digits = 6);
  int getCurrentTableKey(const QString& table, const QString& col);
  QString getCurrentTableKeyString(const QString& table, const QString& col, const QString& prefix, int digits = 6);
  bool rewindTableKey(const QString& table, const QString& col);
  void compactTableKey(const QString& table, const QString& col);
  // Whether no row of the table but the one of that id has the short name,
  // compared as canonicalNameLookup compares names.
  bool isUniqueShortName(const QString& table, const QString& shortName, const QString& orvixId);
  // Two names whose characters are composed otherwise ("é" as one
  // character, or as "e" and a combining accent) show alike everywhere:
  // they are one name. The lookup selects the id and name of every row of
  // the table whose name in the column may be `name` so composed (the name
  // itself, its canonical form (NFC) and every name beyond printable
  // ASCII); idsOfCanonicalName then reads, from the lookup that ran, the ids
  // of the rows whose names are `name` in their canonical forms. `table` and
  // `column` are names of the declared table, never outside text.
  tes::db::Statement canonicalNameLookup(const QString& table, const QString& column, const QString& name) const;
  static QStringList idsOfCanonicalName(tes::db::Statement& lookup, const QString& name);

  // --- self-tests of a model database
  bool testVerifyTables();
  bool testInsertTable();
  bool testUpdateTable();

 private:
  // A select of checked field and column names with bound conditions; none
  // after the refusal line.
  std::optional<tes::db::Statement> checkedSelect(const char* signature, const QStringList& fields,
                                                  const QString& table,
                                                  const QHash<QString, QString>& conditions) const;

  QHash<int, QString> properties_;
};
