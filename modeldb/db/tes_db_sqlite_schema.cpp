// Schema scripts and the creation of a new database.
#include "common/diagnostics.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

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

// The new database is built in memory and written beside the target as a
// file without a name; only the complete file takes the target's path, so an
// existing file survives any failure and a program killed on the way leaves
// nothing behind.
bool TesDbSqlite::initializeNewDb(const std::function<bool()>& mayTakePath) {
  // The lines name the operation as its callers know it.
  static const char* const signature = "bool TesDbSqlite::initializeNewDb()";
  const QString target = getProperty(TesDbProperty::dbFile);
  if (target.isEmpty()) {
    tes::diag::errorAt(signature, QStringLiteral("dbFile name is empty"));
    return false;
  }
  const QString schema = getSchemaPath(getDbType());
  const QStringList statements = readSqlScript(schema);
  if (statements.isEmpty()) {
    tes::diag::errorAt(signature, QStringLiteral("cannot read the schema script %1").arg(schema));
    return false;
  }

  tes::db::ModelFileWriter writer(target);
  if (!writer.open()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  if (!writer.writeNewDatabase(statements)) return false;
  if (mayTakePath && !mayTakePath()) return false;
  if (!writer.commit()) {
    tes::diag::errorAt(signature, QStringLiteral("cannot replace %1: %2").arg(target, writer.errorString()));
    return false;
  }

  open(target);
  if (!isOpen()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  return true;
}
