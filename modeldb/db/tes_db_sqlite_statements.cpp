// The generic statements of TesDbSqlite and its self-tests. Table and column
// names are taken from the model schema's catalogue, never from the caller's
// text; every value is bound.
#include "common/diagnostics.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

using tes::db::ModelSchema;
using tes::db::Statement;

namespace {

// The schema's spelling of a table, or an empty text after the refusal line.
QString knownTable(const char* signature, const QString& table) {
  // Callers build their SQL from this return value and not from their own argument, so text that
  // the schema doesn't list never reaches a statement. An empty result means that the refusal has
  // been reported already.
  const QString known = ModelSchema::table(table);
  if (known.isEmpty()) tes::diag::errorAt(signature, QStringLiteral("unknown table \"%1\"").arg(table));
  return known;
}

// The schema's spelling of each column, or false after the refusal line.
bool knownColumns(const char* signature, const QString& table, const QStringList& columns, QStringList* known) {
  // The result keeps the order of the input, so entry n of known belongs to entry n of columns.
  // After a refusal it holds just the names before the unknown one; callers have to return without
  // using it.
  known->clear();
  for (const QString& column : columns) {
    const QString name = ModelSchema::column(table, column);
    if (name.isEmpty()) {
      tes::diag::errorAt(signature, QStringLiteral("unknown column \"%1\" in table %2").arg(column, table));
      return false;
    }
    *known << name;
  }
  return true;
}

// Hash keys in a fixed order, so that statement texts are reproducible.
QStringList sortedKeys(const QHash<QString, QString>& hash) {
  QStringList keys = hash.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Turns columns a and b with the suffix " = ?" into "a = ?" and "b = ?". The caller chooses the
// joiner: a comma for the set list of an update, " and " for a where clause.
QStringList placeholders(const QStringList& columns, const QString& suffix) {
  QStringList result;
  for (const QString& column : columns) result << column + suffix;
  return result;
}

}  // namespace

// The keys are sorted once, and that one list gives both the column order and the binding order,
// so that mark n receives the value of column n. For example, shortName "short1" and orvixId "1"
// for table mol give "insert into mol (orvixId,shortName) values (?,?)", bound to "1" and then
// "short1". The hash must hold at least one entry, because SQLite doesn't accept an empty column
// list.
bool TesDbSqlite::insert(const QString& table, const QHash<QString, QString>& values) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  const QStringList keys = sortedKeys(values);
  QStringList columns;
  // The table is tested first: without a known table there is no column catalogue to ask, and one
  // refusal line is enough.
  if (name.isEmpty() || !knownColumns(Q_FUNC_INFO, name, keys, &columns)) return false;
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  Statement insert = statement(QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
  // The lookup goes by keys and not by columns, because the hash is filed under the caller's
  // spelling while columns holds the schema's.
  for (const QString& key : keys) insert.bind(values.value(key));
  return insert.run();
}

// Sets the given columns in the rows that carry orvixId. As with insert(), the hash must not be
// empty, since "set" needs at least one assignment.
bool TesDbSqlite::update(const QString& table, const QString& orvixId, const QHash<QString, QString>& values) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  const QStringList keys = sortedKeys(values);
  QStringList columns, idColumn;
  // idColumn is filled only to prove that the table has an orvixId column; the statement below
  // writes that name out itself.
  if (name.isEmpty() || !knownColumns(Q_FUNC_INFO, name, keys, &columns) ||
      !knownColumns(Q_FUNC_INFO, name, {QStringLiteral("orvixId")}, &idColumn))
    return false;
  Statement update = statement(QStringLiteral("update %1 set %2 where orvixId = ?")
                                   .arg(name, placeholders(columns, QStringLiteral(" = ?")).join(QLatin1Char(','))));
  for (const QString& key : keys) update.bind(values.value(key));
  // The id is bound last because its mark stands behind those of the set list.
  return update.bind(orvixId).run();
}

// A refused table or column also gives an empty list, so the result alone doesn't tell a refusal
// from a search without matches.
QList<QStringList> TesDbSqlite::select(const QStringList& fields, const QString& table,
                                       const QHash<QString, QString>& conditions) {
  std::optional<Statement> select = checkedSelect(Q_FUNC_INFO, fields, table, conditions);
  return select ? select->rows() : QList<QStringList>();
}

// Reads one value that the conditions must pin down to a single row. No row, a refusal, a failed
// statement and several rows all end in an empty text; only the last of these is reported here.
QString TesDbSqlite::getStringFromSql(const QString& queryField, const QString& table,
                                      const QHash<QString, QString>& conditions) {
  std::optional<Statement> select = checkedSelect(Q_FUNC_INFO, {queryField}, table, conditions);
  if (!select || !select->run() || !select->next()) return QString();
  // The value is taken before the second next(), which moves the statement off this row.
  const QString value = select->text(0);
  if (select->next()) {
    tes::diag::line(QStringLiteral("Error found at ") + QString::fromUtf8(Q_FUNC_INFO));
    return QString();
  }
  return value;
}

// Shared front half of select() and getStringFromSql(). The caller passes its own signature so
// that a refusal line names it and not this helper. The statement comes back bound but not yet
// run. Conditions on shortName and orvixId become "where orvixId = ? and shortName = ?", bound in
// that same sorted order.
std::optional<Statement> TesDbSqlite::checkedSelect(const char* signature, const QStringList& fields,
                                                    const QString& table,
                                                    const QHash<QString, QString>& conditions) const {
  const QString name = knownTable(signature, table);
  const QStringList keys = sortedKeys(conditions);
  QStringList fieldNames, conditionColumns;
  if (name.isEmpty() || !knownColumns(signature, name, fields, &fieldNames) ||
      !knownColumns(signature, name, keys, &conditionColumns))
    return std::nullopt;
  // As before, " where " is always written: a select needs a condition.
  Statement select = statement(QStringLiteral("select %1 from %2 where %3")
                                   .arg(fieldNames.join(QLatin1Char(',')), name,
                                        placeholders(conditionColumns, QStringLiteral(" = ?")).join(QStringLiteral(" and "))));
  for (const QString& key : keys) select.bind(conditions.value(key));
  return select;
}

// Removes the rows whose column equals the value, however many there are.
bool TesDbSqlite::deleteRecords(const QString& table, const QString& column, const QString& value) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  QStringList columnName;
  // One column goes in, so success leaves exactly one name and columnName.first() below has
  // something to return.
  if (name.isEmpty() || !knownColumns(Q_FUNC_INFO, name, {column}, &columnName)) return false;
  return statement(QStringLiteral("delete from %1 where %2 = ?").arg(name, columnName.first())).bind(value).run();
}

// A refusal is reported under the signature of deleteRecords(), which does the checking.
bool TesDbSqlite::deleteByOrvixId(const QString& table, const QString& orvixId) {
  return deleteRecords(table, QStringLiteral("orvixId"), orvixId);
}

// Counts by stepping through the matching rows. A 0 can also mean an unknown table or a failed
// statement, so it is no proof that the id is absent.
int TesDbSqlite::recordCount(const QString& table, const QString& orvixId) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  QStringList idColumn;
  if (name.isEmpty() || !knownColumns(Q_FUNC_INFO, name, {QStringLiteral("orvixId")}, &idColumn)) return 0;
  Statement count = statement(QStringLiteral("select orvixId from %1 where orvixId = ?").arg(name));
  if (!count.bind(orvixId).run()) return 0;
  int rows = 0;
  while (count.next()) ++rows;
  return rows;
}

// Lists each id once, in the order of its first appearance, and leaves out empty ones: the rows
// "b", "", "a", "b" give "b", "a".
QStringList TesDbSqlite::getOrvixIdList(const QString& table) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  QStringList idColumn;
  if (name.isEmpty() || !knownColumns(Q_FUNC_INFO, name, {QStringLiteral("orvixId")}, &idColumn)) return {};
  QStringList ids;
  // The set answers the duplicate test quickly; the list is what keeps the order.
  QSet<QString> seen;
  for (const QString& id : statement(QStringLiteral("select orvixId from %1").arg(name)).firstColumn()) {
    if (id.isEmpty() || seen.contains(id)) continue;
    seen.insert(id);
    ids << id;
  }
  return ids;
}

// Gives the text only when exactly one row has the id; any other outcome yields an empty text.
QString TesDbSqlite::getGraphicsInfo(const QString& table, const QString& orvixId) {
  const QString name = knownTable(Q_FUNC_INFO, table);
  QStringList columns;
  if (name.isEmpty() ||
      !knownColumns(Q_FUNC_INFO, name, {QStringLiteral("graphicsInfo"), QStringLiteral("orvixId")}, &columns))
    return QString();
  QStringList row;
  Statement select = statement(QStringLiteral("select graphicsInfo from %1 where orvixId = ?").arg(name));
  if (select.bind(orvixId).singleRow(&row) != Statement::Outcome::one) return QString();
  return row.first();
}

// Checks the open database against the tables that the model schema script creates. The loop goes
// on after a missing table so that each one gets its own line. Names are compared with case.
bool TesDbSqlite::testVerifyTables() {
  const QString prefix = QStringLiteral("failed in test: ") + QString::fromUtf8(Q_FUNC_INFO);
  QSqlDatabase db = connection();
  if (!db.isValid() || !db.isOpen()) {
    tes::diag::line(prefix + QStringLiteral(": db is not open"));
    return false;
  }
  const QStringList present = db.tables();
  bool complete = true;
  for (const QString& table : getTableNamesInSchema(getProperty(TesDbProperty::modelSchema))) {
    if (present.contains(table)) continue;
    tes::diag::line(prefix + QStringLiteral(": table - ") + table);
    complete = false;
  }
  return complete;
}

// Writes a real row with id "1" into mol and leaves it there, so it belongs on a database made for
// testing.
bool TesDbSqlite::testInsertTable() {
  const QString table = QStringLiteral("mol");
  QHash<QString, QString> values{{QStringLiteral("orvixId"), QStringLiteral("1")},
                                 {QStringLiteral("shortName"), QStringLiteral("short1")}};
  if (insert(table, values)) return true;
  qDebug().noquote() << QStringLiteral("failed in test: %1: ").arg(QString::fromUtf8(Q_FUNC_INFO)) << table << values;
  return false;
}

// Addresses the row that testInsertTable() writes, so that test comes first; the short name then
// goes from "short1" to "short2".
bool TesDbSqlite::testUpdateTable() {
  const QString table = QStringLiteral("mol");
  const QString id = QStringLiteral("1");
  QHash<QString, QString> values{{QStringLiteral("shortName"), QStringLiteral("short2")}};
  if (update(table, id, values)) return true;
  qDebug().noquote() << QStringLiteral("failed in test: %1: ").arg(QString::fromUtf8(Q_FUNC_INFO)) << table << id
                     << values;
  return false;
}
