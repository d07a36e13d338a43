// Model metadata (table modelMeta) and references of entities to public
// databases (table dbReference).
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

using tes::db::Statement;

QHash<int, QString> TesDbSqliteModel::modHashInfo() {
  QHash<int, QString> info;
  Statement select = statement(QStringLiteral("select keyName, valueContent, rowid from modelMeta"));
  if (!select.run()) return info;
  while (select.next()) {
    // A key is a whole number of 0 or more: another text names no text of
    // the model, never the name (0).
    const std::optional<int> read = tes::db::storedPositionNumber(select.text(0));
    if (!read) {
      tes::diag::line(QStringLiteral("Error found at %1: table modelMeta, row %2, column keyName: %3; the row is not "
                                     "read")
                          .arg(QString::fromUtf8(Q_FUNC_INFO), select.text(2),
                               tes::db::positionProblem(select.text(0))));
      continue;
    }
    const int key = *read;
    if (info.contains(key)) {
      tes::diag::line(QStringLiteral("Error found at %1 32").arg(QString::fromUtf8(Q_FUNC_INFO)));
      continue;
    }
    info.insert(key, select.text(1));
  }
  return info;
}

QStringList TesDbSqliteModel::metaRowsOfKey(int key, bool* unreadKey) {
  // Keys are read as numbers, as modHashInfo reads them: "0.0" is 0.
  QStringList rows;
  for (const QStringList& row : statement(QStringLiteral("select keyName, rowid from modelMeta")).rows()) {
    const std::optional<int> read = tes::db::storedPositionNumber(row.value(0));
    if (!read && unreadKey) *unreadKey = true;
    if (read == key) rows << row.value(1);
  }
  return rows;
}

QString TesDbSqliteModel::modGetInfo(int key) {
  // Only the row asked for: the annotation may hold megabytes, which a look
  // at the model's name should not read. A table with a repeated key is read
  // whole, so that it is reported as before.
  // A table with a key read twice or one that is no number is read whole,
  // so that it is reported.
  bool readWhole = false;
  const QStringList rows = metaRowsOfKey(key, &readWhole);
  if (readWhole || rows.size() > 1) return modHashInfo().value(key);
  if (rows.isEmpty()) return QString();
  Statement select = statement(QStringLiteral("select valueContent from modelMeta where rowid = cast(? as integer)"));
  select.bind(rows.first());
  return select.run() && select.next() ? select.text(0) : QString();
}

bool TesDbSqliteModel::modSetInfo(int key, const QString& value) {
  tes::db::Transaction transaction(connection());
  bool stored = false;
  if (modHashInfo().contains(key))
    stored = modUpdateInfo(key, value);
  else
    stored = statement(QStringLiteral("insert into modelMeta (keyName, valueContent) values (?, ?)"))
                 .bind(QString::number(key))
                 .bind(value)
                 .run();
  return stored && (!transaction.isActive() || transaction.commit());
}

bool TesDbSqliteModel::modUpdateInfo(int key, const QString& value) {
  // A value stored missing and written back empty stays missing.
  for (const QString& row : metaRowsOfKey(key))
    if (!statement(QStringLiteral("update modelMeta set %1 where rowid = cast(? as integer)")
                       .arg(tes::db::entity::assignmentKeepingMissing(QStringLiteral("valueContent"))))
             .bind(value)
             .bind(row)
             .run())
      return false;
  return true;
}

bool TesDbSqliteModel::dbrInsert(const QString& tableName, const QString& orvixId, const QString& referenceType,
                                 const QString& referenceText) {
  return insert(QStringLiteral("dbReference"), {{QStringLiteral("tableName"), tableName},
                                                {QStringLiteral("orvixId"), orvixId},
                                                {QStringLiteral("referenceType"), referenceType},
                                                {QStringLiteral("referenceText"), referenceText}});
}

bool TesDbSqliteModel::dbrDelete(const QString& tableName, const QString& orvixId) {
  return statement(QStringLiteral("delete from dbReference where tableName = ? and orvixId = ?"))
      .bind(tableName)
      .bind(orvixId)
      .run();
}

QHash<int, QString> TesDbSqliteModel::dbrHashInfo(const QString& tableName, const QString& orvixId) {
  const QList<QStringList> rows =
      select({QStringLiteral("referenceType"), QStringLiteral("referenceText")}, QStringLiteral("dbReference"),
             {{QStringLiteral("tableName"), tableName}, {QStringLiteral("orvixId"), orvixId}});
  QHash<int, QString> record;
  // Several references for one entity give no record, as none does.
  if (rows.size() != 1) return record;
  record.insert(TesDbField::referenceType, rows.first().value(0));
  record.insert(TesDbField::referenceText, rows.first().value(1));
  return record;
}

// An earlier version added a row at every save that had an accession, so an
// entity may hold several: the last one is the one the user typed last.
// Rows of other kinds of reference are no accession.
TesDbSqliteModel::StoredAccession TesDbSqliteModel::dbrAccession(const QString& tableName, const QString& orvixId) {
  Statement select = statement(
      QStringLiteral("select rowid, referenceText from dbReference where tableName = ? and orvixId = ? and "
                     "referenceType = 'Accession' order by rowid desc limit 1"));
  select.bind(tableName).bind(orvixId);
  StoredAccession accession;
  if (!select.run() || !select.next()) return accession;
  accession.row = select.query().value(0).toLongLong();
  accession.text = select.text(1);
  return accession;
}

qint64 TesDbSqliteModel::dbrSetAccession(const QString& tableName, const QString& orvixId, qint64 row,
                                         const QString& text) {
  if (row > 0) {
    // The row is the entity's own: a row id read for another entity changes nothing of it.
    Statement change =
        statement(text.isEmpty()
                      ? QStringLiteral("delete from dbReference where rowid = cast(? as integer) and tableName = ? "
                                       "and orvixId = ? and referenceType = 'Accession'")
                      : QStringLiteral("update dbReference set referenceText = ? where rowid = cast(? as integer) "
                                       "and tableName = ? and orvixId = ? and referenceType = 'Accession'"));
    if (!text.isEmpty()) change.bind(text);
    change.bind(QString::number(row)).bind(tableName).bind(orvixId);
    if (!change.run()) return -1;
    if (change.rowsAffected() == 1) return text.isEmpty() ? 0 : row;
  }
  if (text.isEmpty()) return 0;
  Statement insert = statement(QStringLiteral(
      "insert into dbReference (tableName, orvixId, referenceType, referenceText) values (?, ?, 'Accession', ?)"));
  insert.bind(tableName).bind(orvixId).bind(text);
  if (!insert.run()) return -1;
  return insert.lastInsertId().toLongLong();
}
