// Model metadata (table modelMeta) and references of entities to public
// databases (table dbReference).
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

using tes::db::Statement;

QHash<int, QString> TesDbSqliteModel::modHashInfo() {
  QHash<int, QString> info;
  Statement select = statement(QStringLiteral("select keyName, valueContent from modelMeta"));
  if (!select.run()) return info;
  while (select.next()) {
    const int key = select.text(0).toInt();
    if (info.contains(key)) {
      tes::diag::line(QStringLiteral("Error found at %1 32").arg(QString::fromUtf8(Q_FUNC_INFO)));
      continue;
    }
    info.insert(key, select.text(1));
  }
  return info;
}

QString TesDbSqliteModel::modGetInfo(int key) {
  // Only the row asked for: the annotation may hold megabytes, which a look
  // at the model's name should not read. A table with a repeated key is read
  // whole, so that it is reported as before.
  if (!statement(QStringLiteral("select keyName from modelMeta group by keyName having count(*) > 1"))
           .firstColumn()
           .isEmpty())
    return modHashInfo().value(key);
  Statement select = statement(QStringLiteral("select valueContent from modelMeta where keyName = ?"));
  select.bind(QString::number(key));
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
  return statement(QStringLiteral("update modelMeta set %1 where keyName = ?")
                       .arg(tes::db::entity::assignmentKeepingMissing(QStringLiteral("valueContent"))))
      .bind(value)
      .bind(QString::number(key))
      .run();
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
