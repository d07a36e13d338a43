/*
 * Keeps one named Qt connection per kind of database and runs statements on it. open() registers
 * the connection under the name that getDbType() selects, and every later call looks it up again
 * through connection(), so no handle is stored in the object. The schema paths are shared by all
 * instances, while the other properties, the file's path among them, belong to one object.
 * Transactions and statements need an earlier open(), since without a registered name connection()
 * gives an invalid database.
 */
#include "modeldb/db/tes_db_sqlite.h"

#include "common/diagnostics.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/storage_refusal.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace {

// Keys 10 and 11 are shared by every instance.
QString& sharedProperty(int key) {
  // Every key but modelSchema gets the results path here, so callers test isShared() first.
  static QString modelSchema = QStringLiteral(":/sql/sql/initialize_schema_modeler.sql");
  static QString resultsSchema = QStringLiteral(":/sql/sql/initialize_schema_multiTes.sql");
  return key == TesDbProperty::modelSchema ? modelSchema : resultsSchema;
}

bool isShared(int key) { return key == TesDbProperty::modelSchema || key == TesDbProperty::resultsSchema; }

const QString& modelConnectionName() {
  static const QString name = QStringLiteral("sqlite_modeler");
  return name;
}

const QString& resultsConnectionName() {
  static const QString name = QStringLiteral("sqlite_multiTes");
  return name;
}

}  // namespace

TesDbSqlite::TesDbSqlite() { tes::db::ensureSqlSchemaResource(); }

TesDbSqlite* TesDbSqlite::getSqliteDb() { return this; }

QString TesDbSqlite::getProperty(int key) const {
  if (isShared(key)) return sharedProperty(key);
  return properties_.value(key);
}

void TesDbSqlite::setProperty(int key, const QString& value) {
  if (isShared(key))
    sharedProperty(key) = value;
  else
    properties_.insert(key, value);
}

QString TesDbSqlite::getConnectionName() const {
  switch (getDbType()) {
    case TesDbType::model:
      return modelConnectionName();
    case TesDbType::results:
      return resultsConnectionName();
    default:
      return QString();
  }
}

QString TesDbSqlite::getSchemaPath(int dbType) {
  if (dbType == TesDbType::model) return sharedProperty(TesDbProperty::modelSchema);
  if (dbType == TesDbType::results) return sharedProperty(TesDbProperty::resultsSchema);
  return QString();
}

QSqlDatabase TesDbSqlite::connection() const {
  const QString name = getConnectionName();
  if (name.isEmpty() || !QSqlDatabase::contains(name)) return QSqlDatabase();
  return QSqlDatabase::database(name, true);
}

void TesDbSqlite::open(const QString& fileName) {
  // Comes before the property is set below, because close() removes dbFile as well as the old
  // connection.
  close();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), getConnectionName());
    if (tes::db::isJournalInTheWay(fileName)) {
      // SQLite would play back what lies under the journal's name on the
      // first read: the file is read as it stands, and never written.
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
      // Full encoding keeps a "?" in the file's name out of the URI's query: "a?b.db" becomes
      // "a%3Fb.db", and only the "?immutable=1" added here is read as an option. With that option
      // SQLite neither locks the file nor looks for a journal.
      db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?immutable=1"));
    } else {
      db.setDatabaseName(fileName);
    }
  }
  properties_.insert(TesDbProperty::dbFile, fileName);
  // SQLite holds this setting per connection, so each open sets it anew. The lookup inside is also
  // what first opens the file, as the block above only registers it.
  setForeignKeys(true);
}

void TesDbSqlite::openDbFile(const QString& fileName) {
  if (fileName.isEmpty()) return;
  properties_.insert(TesDbProperty::dbFile, fileName);
  open(fileName);
}

bool TesDbSqlite::isOpen() {
  QSqlDatabase db = connection();
  return db.isValid() && db.isOpen();
}

void TesDbSqlite::close() {
  QString name;
  {
    // The handle must be gone before removeDatabase(), which Qt warns about while a connection is
    // still in use; hence the inner block and the name copied out of it.
    QSqlDatabase db = connection();
    if (db.isValid()) {
      name = db.connectionName();
      db.close();
    }
  }
  if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
  properties_.remove(TesDbProperty::dbFile);
}

void TesDbSqlite::setForeignKeys(bool on) {
  QSqlDatabase db = connection();
  if (!db.isOpen()) return;
  QSqlQuery query(db);
  query.exec(on ? QStringLiteral("PRAGMA foreign_keys = ON;") : QStringLiteral("PRAGMA foreign_keys = OFF; "));
}

bool TesDbSqlite::transaction() { return connection().transaction(); }

bool TesDbSqlite::commit() {
  // A failed commit returns before the save mark is touched.
  if (!connection().commit()) return false;
  tes::db::dropSaveMark(connection());
  return true;
}

bool TesDbSqlite::rollback() { return connection().rollback(); }

tes::db::Statement TesDbSqlite::statement(const QString& sql) const { return tes::db::Statement(connection(), sql); }

bool TesDbSqlite::execQuery(const QString& sql) { return statement(sql).run(); }

// Gives -1 on failure, but also on success when no id was asked for or the id does not fit an int.
int TesDbSqlite::execPrepared(QSqlQuery& query, bool returnInsertId) {
  if (!query.exec()) {
    tes::db::noteStorageRefusal(query);
    tes::diag::line(query.lastQuery());
    tes::diag::queryError(query.executedQuery(), query.lastError().text());
    return -1;
  }
  if (!returnInsertId) return -1;
  bool ok = false;
  const int id = query.lastInsertId().toInt(&ok);
  return ok ? id : -1;
}

QString TesDbSqlite::escapeQuotes(const QString& text) {
  QString result = text;
  return result.replace(QLatin1Char('\''), QStringLiteral("''"));
}
