// Schema scripts and the creation of a new database.
#include "common/diagnostics.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/tes_db_sqlite.h"
#include "modeldb/db/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

#include <filesystem>
#include <system_error>

using tes::db::ScopedConnection;
using tes::db::Statement;
using tes::db::Transaction;

QStringList TesDbSqlite::readSqlScript(const QString& path) {
  tes::db::ensureSqlSchemaResource();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  static const QRegularExpression comment(QStringLiteral("--.*"));
  QStringList lines;
  QTextStream stream(&file);
  while (!stream.atEnd()) {
    QString line = stream.readLine().trimmed();
    if (line.isEmpty()) continue;
    // A comment-only line stays as an empty entry: it becomes a blank below.
    lines << line.remove(comment);
  }
  QStringList statements;
  for (const QString& piece : lines.join(QLatin1Char(' ')).split(QLatin1Char(';'))) {
    const QString statement = piece.trimmed();
    if (!statement.isEmpty()) statements << statement;
  }
  return statements;
}

QStringList TesDbSqlite::getTableNamesInSchema(const QString& path) {
  QStringList names;
  for (const QString& raw : readSqlScript(path)) {
    const QString statement = raw.trimmed();
    if (statement.isEmpty() || statement.startsWith(QLatin1String("/*"))) continue;
    const QStringList words = statement.split(QLatin1Char(' '));
    if (words.size() >= 3 && words.at(1) == QLatin1String("table")) {
      QString name = words.at(2);
      if (name.endsWith(QLatin1Char('('))) name.remove(QLatin1Char('('));
      names << name;
    } else {
      tes::diag::line(QStringLiteral("Error found at TesDbSqlite::getTableNamesInSchema(): ") + statement);
    }
  }
  return names;
}

namespace {

// Runs the script on a fresh file in one transaction; true when every
// statement succeeded and was committed.
bool buildDatabase(const QString& fileName, const QStringList& statements) {
  ScopedConnection build(QStringLiteral("tesNewDbFile"), fileName);
  if (!build.open()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  Transaction transaction(build.db());
  bool succeeded = transaction.isActive();
  for (const QString& sql : statements) {
    if (Statement(build.db(), sql).runQuietly()) continue;
    tes::diag::line(QStringLiteral("Error in query: ") + sql);
    succeeded = false;
  }
  return succeeded && transaction.commit();
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
  std::error_code code;
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                          std::filesystem::path(QFile::encodeName(to).toStdString()), code);
  if (code) *error = QString::fromStdString(code.message());
  return !code;
}

}  // namespace

// The new database is built beside the target under a temporary name and
// moved into place only when it is complete, so an existing file survives
// any failure.
bool TesDbSqlite::initializeNewDb() {
  const QString target = getProperty(TesDbProperty::dbFile);
  if (target.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("dbFile name is empty"));
    return false;
  }
  const QString schema = getSchemaPath(getDbType());
  const QStringList statements = readSqlScript(schema);
  if (statements.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("cannot read the schema script %1").arg(schema));
    return false;
  }

  const QFileInfo info(target);
  QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  temporary.setAutoRemove(false);
  if (!temporary.open()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  const QString building = temporary.fileName();
  temporary.close();
  QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);

  QString error;
  if (!buildDatabase(building, statements)) {
    QFile::remove(building);
    return false;
  }
  if (!replaceFile(building, target, &error)) {
    TES_ERROR_AT(QStringLiteral("cannot replace %1: %2").arg(target, error));
    QFile::remove(building);
    return false;
  }
  // A journal left by the replaced file must not be played back onto the new one.
  QFile::remove(target + QStringLiteral("-journal"));

  open(target);
  if (!isOpen()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  return true;
}
