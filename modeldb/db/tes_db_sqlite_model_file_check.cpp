// Classification of a model file against the model schema, and the upgrade
// of an older file. Both work on the private connection "testDbFile", so the
// model connection "sqlite_modeler" is never disturbed.
#include "common/diagnostics.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

using tes::db::ScopedConnection;
using tes::db::Statement;

namespace {

const QString& probeConnectionName() {
  static const QString name = QStringLiteral("testDbFile");
  return name;
}

const QString& tableListSql() {
  static const QString sql = QStringLiteral("SELECT name from sqlite_master WHERE type='table'");
  return sql;
}

// Table names are compared in upper case, in sorted order.
QStringList upperSorted(const QStringList& names) {
  QStringList result;
  for (const QString& name : names) result << name.toUpper();
  std::sort(result.begin(), result.end());
  return result;
}

// The tables of an open file, upper case and sorted; false when the file is
// no database or its table list cannot be read.
bool readFileTables(const QSqlDatabase& db, QStringList* tables, bool report) {
  Statement select(db, tableListSql());
  if (!(report ? select.run() : select.runQuietly())) return false;
  QStringList names;
  while (select.next()) names << select.text(0);
  *tables = upperSorted(names);
  return true;
}

// The create statement of a table in the schema script, empty when none.
QString createStatementOf(const QStringList& statements, const QString& table) {
  for (const QString& statement : statements) {
    const QStringList words = statement.trimmed().split(QLatin1Char(' '));
    if (words.size() < 3 || words.at(1) != QLatin1String("table")) continue;
    QString name = words.at(2);
    name.remove(QLatin1Char('('));
    if (name.compare(table, Qt::CaseInsensitive) == 0) return statement;
  }
  return QString();
}

// Playing a journal back rewrites the file and deletes the journal.
bool isWritableWithItsFolder(const QString& fileName) {
  const QFileInfo file(fileName);
  return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) == 0 &&
         ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0;
}

}  // namespace

bool TesDbSqliteModel::hasRollbackJournal(const QString& fileName) {
  return QFileInfo::exists(tes::db::ModelFileWriter::journalPath(fileName));
}

QString TesDbSqliteModel::interruptedReadOnlyText() {
  return QStringLiteral(
      "A save of this model file was interrupted. Its last saved content can be restored only where the file and "
      "its folder can be written, and they are read-only here.");
}

int TesDbSqliteModel::checkModelFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return TesModelFileCheck::missing;
  const QStringList schemaTables = upperSorted(getTableNamesInSchema(getSchemaPath(TesDbType::model)));
  if (schemaTables.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("cannot read the schema script %1").arg(getSchemaPath(TesDbType::model)));
    return TesModelFileCheck::unreadable;
  }

  QStringList fileTables;
  {
    // Classifying a file changes it only where a write to it was
    // interrupted: SQLite then rolls it back to its last commit while it
    // reads, which a read-only connection cannot do. Where the file or its
    // folder is read-only, nothing is tried that would stop half-way.
    const bool interrupted = hasRollbackJournal(fileName);
    const bool mayRollBack = interrupted && isWritableWithItsFolder(fileName);
    ScopedConnection probe(probeConnectionName(), fileName,
                           mayRollBack ? ScopedConnection::Mode::readWrite : ScopedConnection::Mode::readOnly);
    if (!probe.open() || !readFileTables(probe.db(), &fileTables, false)) {
      return interrupted && !mayRollBack ? TesModelFileCheck::interruptedReadOnly : TesModelFileCheck::unreadable;
    }
  }
  // An empty file (SQLite reads it as a database without tables) is no model
  // of any version, so nothing offers to upgrade it.
  if (fileTables.isEmpty()) return TesModelFileCheck::unreadable;
  if (fileTables == schemaTables) return TesModelFileCheck::current;
  for (const QString& table : fileTables)
    if (!schemaTables.contains(table)) return TesModelFileCheck::foreign;
  return TesModelFileCheck::older;
}

// Only missing tables are created, and all of them in one transaction: rows
// of the existing tables are not touched, and on any failure the file is
// rolled back to what it was.
bool TesDbSqliteModel::upgradeModelFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) {
    TES_ERROR_AT(QStringLiteral("no model file %1").arg(fileName));
    return false;
  }
  const QString schemaPath = getSchemaPath(TesDbType::model);
  const QStringList statements = readSqlScript(schemaPath);
  const QStringList schemaTables = upperSorted(getTableNamesInSchema(schemaPath));
  if (statements.isEmpty() || schemaTables.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("cannot read the schema script %1").arg(schemaPath));
    return false;
  }

  ScopedConnection file(probeConnectionName(), fileName);
  if (!file.open()) {
    TES_ERROR_AT(QStringLiteral("cannot open %1").arg(fileName));
    return false;
  }
  QStringList fileTables;
  if (!readFileTables(file.db(), &fileTables, true)) return false;

  tes::db::Transaction transaction(file.db());
  if (!transaction.isActive()) return false;
  for (const QString& table : schemaTables) {
    if (fileTables.contains(table)) continue;
    const QString create = createStatementOf(statements, table);
    if (create.isEmpty()) {
      TES_ERROR_AT(QStringLiteral("no create statement for table %1").arg(table));
      return false;
    }
    if (!Statement(file.db(), create).run()) return false;
  }
  return transaction.commit();
}
