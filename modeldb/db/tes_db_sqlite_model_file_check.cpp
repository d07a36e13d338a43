// Classification of a model file against the model schema, and the upgrade
// of an older file. Both work on the private connection "testDbFile", so the
// model connection "sqlite_modeler" is never disturbed.
#include "common/diagnostics.h"
#include "common/own_file_names.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/storage_refusal.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <new>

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
// SQLite out of memory says nothing of the file: the program's own
// out-of-memory ending takes it, never a refusal of the file as damaged or
// unreadable.
void throwWhereOutOfMemory(const QSqlError& error) {
  if (tes::db::sqliteResultCode(error) == SQLITE_NOMEM) throw std::bad_alloc();
}

bool readFileTables(const QSqlDatabase& db, QStringList* tables, bool report) {
  Statement select(db, tableListSql());
  if (!(report ? select.run() : select.runQuietly())) {
    throwWhereOutOfMemory(select.query().lastError());
    return false;
  }
  QStringList names;
  while (select.next()) names << select.text(0);
  throwWhereOutOfMemory(select.query().lastError());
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

// What SQLite's integrity check of an open file finds wrong; empty when
// nothing. SQLite reads many damaged pages without an error (a row pointer
// out of its page gives a row of empty fields, a row missing from an index
// is not found by its id), so a file is checked before its rows are taken
// for a model.
QString integrityFindings(const QSqlDatabase& db) {
  Statement check(db, QStringLiteral("PRAGMA integrity_check"));
  if (!check.runQuietly()) {
    throwWhereOutOfMemory(check.query().lastError());
    return check.errorText();
  }
  QStringList findings;
  while (check.next()) findings << check.text(0);
  throwWhereOutOfMemory(check.query().lastError());
  if (check.query().lastError().isValid()) findings << check.errorText();
  return findings == QStringList{QStringLiteral("ok")} ? QString() : findings.join(QStringLiteral("; "));
}

// The classification of a file read as it is, without playing a journal
// back; `asItStands` does not even look at a journal beside it.
int classify(const QString& fileName, const QStringList& schemaTables, bool asItStands = false) {
  ScopedConnection probe(probeConnectionName(),
                         asItStands ? QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath())
                                              .toString(QUrl::FullyEncoded) +
                                          QStringLiteral("?immutable=1")
                                    : fileName,
                         asItStands ? ScopedConnection::Mode::readOnlyUri : ScopedConnection::Mode::readOnly);
  QStringList fileTables;
  if (!probe.open()) {
    throwWhereOutOfMemory(probe.db().lastError());
    return TesModelFileCheck::unreadable;
  }
  if (!readFileTables(probe.db(), &fileTables, false)) return TesModelFileCheck::unreadable;
  // An empty file (SQLite reads it as a database without tables) is no model
  // of any version, so nothing offers to upgrade it.
  if (fileTables.isEmpty()) return TesModelFileCheck::unreadable;
  for (const QString& table : fileTables)
    if (!schemaTables.contains(table)) return TesModelFileCheck::foreign;
  const QString findings = integrityFindings(probe.db());
  if (!findings.isEmpty()) {
    tes::diag::line(QStringLiteral("%1 fails SQLite's integrity check: %2").arg(fileName, findings));
    return TesModelFileCheck::damaged;
  }
  return fileTables == schemaTables ? TesModelFileCheck::current : TesModelFileCheck::older;
}

}  // namespace

bool TesDbSqliteModel::hasRollbackJournal(const QString& fileName) {
  // A link there counts, even one to nothing: the settle moves it aside.
  return tes::whatNameHolds(tes::db::ModelFileWriter::journalPath(fileName)) != tes::NameHolds::nothing;
}

QString TesDbSqliteModel::interruptedReadOnlyText() {
  return QStringLiteral(
      "A save of this model file was interrupted. Its last saved content can be restored only where the file and "
      "its folder can be written, and they are read-only here.");
}

QString TesDbSqliteModel::interruptedCannotCompleteText(const QString& reason) {
  return QStringLiteral(
             "A save of this model file was interrupted, and it cannot be completed here: restoring the file's last "
             "saved content failed (%1). The file and its journal have been left as they are.")
      .arg(reason);
}

QString TesDbSqliteModel::unfitJournalText() {
  return QStringLiteral(
      "A save of this model file was interrupted, or so the journal beside it says, but the journal does not fit "
      "the file: played back, it would damage the file. It may belong to another model, or the file may have been "
      "put back from a copy. The file and the journal have been left as they are.");
}

QString TesDbSqliteModel::entryUnderJournalNameText(const QString& journal, const QString& what) {
  QString entry = what;
  if (!entry.isEmpty()) entry[0] = entry[0].toUpper();
  return QStringLiteral(
             "%1 stands beside this model file under the name \"%2\", which the programs keep for the journal of "
             "an interrupted save. It is no journal: nothing was read from it or played back, and it is still "
             "there, at \"%3\". The model file has been left as it was. Rename \"%3\" itself (not what it may "
             "point to) or move it out of the folder, then load the model again.")
      .arg(entry, QFileInfo(journal).fileName(), journal);
}

QString TesDbSqliteModel::journalSetAsideText(const QString& setAsideAs) {
  return QStringLiteral(
             "The journal of an interrupted save beside this model file does not fit the file: played back, it "
             "would damage the file. It may belong to another model, or the file may have been put back from a "
             "copy. The file has been kept as it was, and the journal has been set aside as \"%1\".")
      .arg(QFileInfo(setAsideAs).fileName());
}

QString TesDbSqliteModel::damagedBesideJournalText(const QString& journal) {
  return QStringLiteral(
             "This model file is damaged: its integrity check fails. The file \"%1\" beside it is not the journal of "
             "this file's interrupted save, so it cannot restore the file and has not been applied. The model file and "
             "\"%1\" have been left as they are; keep both if you report the problem.")
      .arg(QFileInfo(journal).fileName());
}

QString TesDbSqliteModel::unreadableJournalText(const QString& journal, const QString& reason) {
  return QStringLiteral(
             "A save of this model file may have been interrupted, but the journal beside it, \"%1\", cannot be read "
             "(%2): whether it restores the file's last saved content is not known, so nothing has been applied, and "
             "the model file and \"%1\" have been left as they are. Make \"%1\" readable for you (give yourself "
             "read permission for it), then open the model again: if it is the journal of this file's interrupted "
             "save, the file's last saved content is restored.")
      .arg(QFileInfo(journal).fileName(), reason);
}

QString TesDbSqliteModel::incompleteJournalText(const QString& journal) {
  return QStringLiteral(
             "A save of this model file was interrupted, and the file's last saved content cannot be restored: its "
             "journal \"%1\" is cut short or damaged (played back on a copy, it gives no sound model), and the "
             "model file, as the interrupted save left it, is damaged (its integrity check fails). The model file "
             "and \"%1\" have been left as they are. Use a copy of the model from before that save if you have "
             "one, and keep both files if you report the problem.")
      .arg(QFileInfo(journal).fileName());
}

QString TesDbSqliteModel::journalInTheWayText(const QString& journal, const QString& reason) {
  const QString name = QFileInfo(journal).fileName();
  return QStringLiteral(
             "The file \"%1\" beside this model file is not the journal of this file's interrupted save, and it "
             "could not be set aside (%2). The model file is sound and has been left as it was, but while \"%1\" "
             "is beside it, the model can only be looked at. To change the model, move \"%1\" out of the folder "
             "\"%3\" (or rename it, for example to \"%4\"), then open the model again.")
      .arg(name, reason, QFileInfo(journal).absolutePath(),
           name.left(name.size() - int(qstrlen("-journal"))) + QStringLiteral(".unapplied-journal"));
}

int TesDbSqliteModel::checkModelFile(const QString& fileName, UnfitJournalPolicy policy,
                                     tes::db::JournalSettlement* settlement) {
  using Outcome = tes::db::JournalSettlement::Outcome;
  if (settlement) *settlement = tes::db::JournalSettlement();
  if (!QFileInfo::exists(fileName)) return TesModelFileCheck::missing;
  if (!tes::db::databasePathProblem(fileName).isEmpty()) return TesModelFileCheck::pathTooLong;
  const QStringList schemaTables = upperSorted(getTableNamesInSchema(getSchemaPath(TesDbType::model)));
  if (schemaTables.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("cannot read the schema script %1").arg(getSchemaPath(TesDbType::model)));
    return TesModelFileCheck::unreadable;
  }

  // Classifying a file changes it only where a write to it was
  // interrupted, and then only by a copy rolled back and found a model.
  const tes::db::JournalSettlement settled = tes::db::settleRollbackJournal(
      fileName,
      policy == UnfitJournalPolicy::setAside ? tes::db::UnfitJournal::setAside : tes::db::UnfitJournal::leave,
      [&schemaTables](const QString& copy) {
        const int code = classify(copy, schemaTables);
        return code == TesModelFileCheck::current || code == TesModelFileCheck::older;
      });
  if (settlement) *settlement = settled;
  switch (settled.outcome) {
    case Outcome::readOnly:
      return TesModelFileCheck::interruptedReadOnly;
    case Outcome::cannotComplete:
      tes::diag::line(QStringLiteral("The journal of %1 cannot be played back here: %2").arg(fileName, settled.reason));
      return TesModelFileCheck::interruptedCannotComplete;
    case Outcome::unfit:
      return TesModelFileCheck::unfitJournal;
    case Outcome::damaged:
      tes::diag::line(QStringLiteral("%1 fails the integrity check beside %2, which is not its own journal")
                          .arg(fileName, settled.journal));
      return TesModelFileCheck::damagedBesideJournal;
    case Outcome::unreadable:
      tes::diag::line(QStringLiteral("The journal %1 of %2 cannot be read: %3").arg(settled.journal, fileName,
                                                                                    settled.reason));
      return TesModelFileCheck::journalUnreadable;
    case Outcome::incomplete:
      tes::diag::line(QStringLiteral("The journal %1 of %2 gives no sound model, and the file fails the integrity "
                                     "check as it stands")
                          .arg(settled.journal, fileName));
      return TesModelFileCheck::journalIncomplete;
    case Outcome::cannotSetAside: {
      tes::diag::line(QStringLiteral("%1 is not the journal of %2 and cannot be set aside: %3")
                          .arg(settled.journal, fileName, settled.reason));
      const int code = classify(fileName, schemaTables, true);
      return code == TesModelFileCheck::current ? TesModelFileCheck::journalInTheWay : code;
    }
    case Outcome::setAside:
      tes::diag::line(QStringLiteral("The journal of %1 does not fit it and was set aside as %2")
                          .arg(fileName, settled.setAsideAs));
      break;
    case Outcome::none:
    case Outcome::inUse:
    case Outcome::rolledBack:
      break;
  }
  return classify(fileName, schemaTables);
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
