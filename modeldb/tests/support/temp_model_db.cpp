/*
 * Helpers that give tests real SQLite model files and raw SQL access to them. TempModelDb sends
 * its SQL over the open model connection, while queryFile and copyChangedBySql each open a named
 * connection to the file they are given. Failed reads are recorded as test failures and return no
 * rows, so a test goes on to its own checks.
 */
#include "modeldb/tests/support/temp_model_db.h"

#include "modeldb/db/scoped_connection.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tes::test {

// path_ is built from dir_, so dir_ must stay declared before it.
TempModelDb::TempModelDb() : path_(dir_.filePath(QStringLiteral("model.dbf"))) {
  if (!dir_.isValid()) return;
  db_.setProperty(TesDbProperty::dbFile, path_);
  ready_ = db_.initializeNewDb() && db_.isOpen();
}

// Closes the file before the members are destroyed, as dir_ then removes the folder.
TempModelDb::~TempModelDb() { db_.close(); }

QList<QStringList> TempModelDb::query(const QString& sql) {
  QList<QStringList> rows;
  QSqlQuery query(db_.connection());
  if (!query.exec(sql)) {
    ADD_FAILURE() << "test query failed: " << sql.toStdString();
    return rows;
  }
  while (query.next()) {
    QStringList row;
    // A NULL comes back as an empty string, indistinguishable from stored empty text.
    for (int i = 0; i < query.record().count(); ++i) row << query.value(i).toString();
    rows << row;
  }
  return rows;
}

// Unlike query(), a refused statement records no failure, so a test can expect false.
bool TempModelDb::exec(const QString& sql) {
  QSqlQuery query(db_.connection());
  return query.exec(sql);
}

int TempModelDb::rowCount(const QString& table) {
  const QList<QStringList> rows = query(QStringLiteral("select count(*) from ") + table);
  // -1 means the query failed; an empty table gives 0.
  return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
}

QStringList TempModelDb::tableNames() {
  QStringList names;
  for (const QStringList& row : query(QStringLiteral("select name from sqlite_master where type = 'table' order by rowid")))
    names << row.value(0);
  return names;
}

QList<QStringList> queryFile(const QString& fileName, const QString& sql) {
  QList<QStringList> rows;
  tes::db::ScopedConnection probe(QStringLiteral("tesTestProbe"), fileName);
  if (!probe.open()) {
    ADD_FAILURE() << "cannot open " << fileName.toStdString();
    return rows;
  }
  QSqlQuery query(probe.db());
  if (!query.exec(sql)) {
    ADD_FAILURE() << "test query failed: " << sql.toStdString();
    return rows;
  }
  while (query.next()) {
    QStringList row;
    for (int i = 0; i < query.record().count(); ++i) row << query.value(i).toString();
    rows << row;
  }
  return rows;
}

void copyChangedBySql(const QString& source, const QString& path, const QStringList& statements) {
  // QFile::copy never overwrites, so an existing target ends the helper here.
  ASSERT_TRUE(QFile::copy(source, path)) << source.toStdString() << " -> " << path.toStdString();
  // The copy inherits the source's permissions, and a read-only one would refuse the statements.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  tes::db::ScopedConnection fixture(QStringLiteral("tesTestFixture"), path);
  ASSERT_TRUE(fixture.open()) << "cannot open " << path.toStdString();
  for (const QString& sql : statements) {
    QSqlQuery query(fixture.db());
    EXPECT_TRUE(query.exec(sql) && query.numRowsAffected() > 0) << sql.toStdString();
  }
}

bool createModelFile(const QString& fileName) {
  TesDbSqliteModel db;
  db.setProperty(TesDbProperty::dbFile, fileName);
  const bool created = db.initializeNewDb();
  db.close();
  return created;
}

}  // namespace tes::test
