// Schema scripts and the creation of a new database.
#include "common/diagnostics.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/storage_refusal.h"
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

namespace {
// The lines name the operation as its callers know it.
const char* const kNewDbSignature = "bool TesDbSqlite::initializeNewDb()";
}  // namespace

// The new database is built in memory and written beside the target as a
// file without a name; only the complete file takes the target's path, so an
// existing file survives any failure and a program killed on the way leaves
// nothing behind.
bool tes::db::writeNewDatabaseFile(const QString& target, const QString& schema,
                                   const std::function<bool()>& mayTakePath, int* errorNumber) {
  if (errorNumber) *errorNumber = 0;
  const QStringList statements = TesDbSqlite::readSqlScript(schema);
  if (statements.isEmpty()) {
    tes::diag::errorAt(kNewDbSignature, QStringLiteral("cannot read the schema script %1").arg(schema));
    return false;
  }
  tes::db::ModelFileWriter writer(target);
  const auto refused = [&] {
    if (errorNumber) *errorNumber = writer.errorNumber();
    return false;
  };
  if (!writer.open()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return refused();
  }
  if (!writer.writeNewDatabase(statements)) return refused();
  if (mayTakePath && !mayTakePath()) return false;
  if (!writer.commit()) {
    tes::diag::errorAt(kNewDbSignature, QStringLiteral("cannot replace %1: %2").arg(target, writer.errorString()));
    return refused();
  }
  return true;
}

bool TesDbSqlite::initializeNewDb(const std::function<bool()>& mayTakePath) {
  const QString target = getProperty(TesDbProperty::dbFile);
  if (target.isEmpty()) {
    tes::diag::errorAt(kNewDbSignature, QStringLiteral("dbFile name is empty"));
    return false;
  }
  if (!tes::db::writeNewDatabaseFile(target, getSchemaPath(getDbType()), mayTakePath)) return false;

  open(target);
  if (!isOpen()) {
    tes::diag::warningLine(QStringLiteral("Can't open the database to create new tables"));
    return false;
  }
  return true;
}
