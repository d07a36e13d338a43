// Id counters in the table tableKey, and the short-name check.
//
// A counter row (tableName, col, mKey) holds the last number handed out.
// Reading and advancing a counter happen in one transaction, and a number is
// handed out only once it is stored: wherever a number could be handed out a
// second time (several rows for one counter, a failed statement) the result
// is 0 (an empty id) with a diagnostic instead.
#include "common/diagnostics.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/stored_name.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_sqlite.h"
#include "modeldb/db/transaction.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

using tes::db::ModelSchema;
using tes::db::Statement;
using tes::db::Transaction;

namespace {

QString signatureText(const char* signature) { return QString::fromUtf8(signature); }

// Goes with runQuietly(): the caller runs the select, and on failure this writes the method's name
// with the SQL, then the database's error text.
void reportFailedSelect(const char* signature, const Statement& select) {
  tes::diag::line(QStringLiteral("Error found at %1 when query: \n%2").arg(signatureText(signature), select.sql()));
  tes::diag::line(select.errorText());
}

void reportFailedUpdate(const char* signature, const Statement& update) {
  tes::diag::line(QStringLiteral("%1 when running qurery: %2").arg(signatureText(signature), update.sql()));
  tes::diag::line(update.errorText());
}

// Marks in order: table, column. The text is built once and shared by getNewTableKey() and
// getCurrentTableKey(), so both look at the same counter row.
const QString& selectCounterSql() {
  static const QString sql = QStringLiteral("select mKey from tableKey where tableName = ? and col = ?");
  return sql;
}

// The new number is bound first here, before table and column, unlike in the select above.
const QString& updateCounterSql() {
  static const QString sql = QStringLiteral("update tableKey set mKey = ? where tableName = ? and col = ?");
  return sql;
}

// Pads with zeros on the left: key 7 with prefix "p" and 3 digits gives "p007". Key 1000 has four
// digits and is refused with an empty text, because rightJustified() would let it through at full
// length and break the fixed width.
QString paddedKey(const QString& table, int key, const QString& prefix, int digits, const QString& warning) {
  const QString number = QString::number(key);
  if (number.size() > digits) {
    tes::diag::warningLine(
        QStringLiteral("%1%2, the digital length of generated key is longer than restriction").arg(warning, table));
    return QString();
  }
  return prefix + number.rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

// Without a counter row it stores 1 and returns 1; with a stored 7 it stores 8 and returns 8. Each
// early return leaves the transaction uncommitted, and its destructor then undoes what was
// written.
int TesDbSqlite::getNewTableKey(const QString& table, const QString& col) {
  // Opened before the select so that the reading and the advance belong together. Inside a
  // caller's transaction this is a savepoint, and the new number then lasts only if the outer
  // transaction commits.
  Transaction transaction(connection());
  Statement select = statement(selectCounterSql());
  if (!select.bind(table).bind(col).runQuietly()) {
    reportFailedSelect(Q_FUNC_INFO, select);
    return 0;
  }

  int key = 1;
  if (!select.next()) {
    Statement insert = statement(QStringLiteral("insert into tableKey (tableName, col, mKey) values (?, ?, ?)"));
    if (!insert.bind(table).bind(col).bind(key).runQuietly()) {
      tes::diag::line(
          QStringLiteral(" Error found at %1 when running query: %2").arg(signatureText(Q_FUNC_INFO), insert.sql()));
      tes::diag::line(insert.errorText());
      return 0;
    }
  } else {
    // Copied before next() is called again, since that call leaves the first row.
    const QString stored = select.text(0);
    const std::optional<int> counted = tes::db::storedPositionNumber(stored);
    // A second row makes the counter ambiguous, and the update below would overwrite both rows.
    if (select.next()) {
      tes::diag::line(QStringLiteral("Error found at %1, multiple returns found").arg(signatureText(Q_FUNC_INFO)));
      return 0;
    }
    // The last number handed out is a whole number of 0 or more, and the
    // next one must fit: a counter that holds another text hands out none.
    if (!counted || *counted == std::numeric_limits<int>::max()) {
      // The largest int is a readable number with no successor, so positionProblem() may have
      // nothing to say about it; the message then quotes the stored text.
      TES_ERROR_AT(QStringLiteral("table tableKey, counter of %1.%2, column mKey: %3")
                       .arg(table, col, tes::db::positionProblem(stored).isEmpty()
                                            ? QStringLiteral("\"%1\" leaves no number to hand out").arg(stored)
                                            : tes::db::positionProblem(stored)));
      return 0;
    }
    key = *counted + 1;
    Statement update = statement(updateCounterSql());
    if (!update.bind(key).bind(table).bind(col).runQuietly()) {
      reportFailedUpdate(Q_FUNC_INFO, update);
      return 0;
    }
  }
  // Without a savepoint (it could not be opened) the statements stored on their own.
  if (transaction.isActive() && !transaction.commit()) return 0;
  return key;
}

QString TesDbSqlite::getNewTableKeyString(const QString& table, const QString& col, const QString& prefix,
                                          int digits) {
  const int key = getNewTableKey(table, col);
  // Has to come before the padding, which would turn the failure value 0 into an id such as
  // "p000".
  if (key == 0) return QString();
  return paddedKey(table, key, prefix, digits, QStringLiteral("Error in getting new key for table "));
}

// Reads the counter without moving it. The result is 0 when there is no row, when the select fails
// and when the stored text is not a usable number; only the last two leave a diagnostic.
int TesDbSqlite::getCurrentTableKey(const QString& table, const QString& col) {
  Statement select = statement(selectCounterSql());
  if (!select.bind(table).bind(col).runQuietly()) {
    reportFailedSelect(Q_FUNC_INFO, select);
    return 0;
  }
  if (!select.next()) return 0;
  const QString stored = select.text(0);
  const std::optional<int> counted = tes::db::storedPositionNumber(stored);
  if (!counted) {
    TES_ERROR_AT(QStringLiteral("table tableKey, counter of %1.%2, column mKey: %3")
                     .arg(table, col, tes::db::positionProblem(stored)));
    return 0;
  }
  return *counted;
}

// Formats the last number handed out and takes no new one. A 0 is padded like any other number
// here, so a counter without a row gives the prefix followed by zeros.
QString TesDbSqlite::getCurrentTableKeyString(const QString& table, const QString& col, const QString& prefix,
                                              int digits) {
  return paddedKey(table, getCurrentTableKey(table, col), prefix, digits,
                   QStringLiteral("Error in getting current key for table "));
}

// Takes back the last number. At 1 the row is deleted, which restores the state before the first
// number, and getNewTableKey() starts again with 1. Meant for a counter of at least 1;
// compactTableKey() doesn't call it at 0.
bool TesDbSqlite::rewindTableKey(const QString& table, const QString& col) {
  const int current = getCurrentTableKey(table, col);
  if (current == 1)
    return statement(QStringLiteral("delete from tableKey where tableName = ? and col = ?")).bind(table).bind(col).run();
  Statement update = statement(updateCounterSql());
  if (update.bind(current - 1).bind(table).bind(col).runQuietly()) return true;
  reportFailedUpdate(Q_FUNC_INFO, update);
  return false;
}

// Lowers the counter past unused numbers at its upper end. With ids "p001" and "p003" and a
// counter of 5, it drops 5 and 4 and stops at 3, so the next new number is 4. The gap at 2 stays.
void TesDbSqlite::compactTableKey(const QString& table, const QString& col) {
  // The schema's spelling goes into the SQL text, while the counter is still looked up under the
  // caller's table and col, the names its row was stored with.
  const QString tableName = ModelSchema::table(table);
  const QString column = ModelSchema::column(table, col);
  if (tableName.isEmpty() || column.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("unknown table or column \"%1\".\"%2\"").arg(table, col));
    return;
  }
  // Read once before the loop: rewinding touches only tableKey, so the list stays valid.
  const QStringList ids = statement(QStringLiteral("select %1 from %2").arg(column, tableName)).firstColumn();
  // An id carries number k when it is a prefix without digits, zeros and k.
  const auto inUse = [&ids](int k) {
    // For k = 3 this matches "p003" and "3", but neither "p013" nor "p030": between the zeros and
    // the end only k itself may stand.
    const QRegularExpression carriesK(QStringLiteral("^\\D*0*%1$").arg(k));
    for (const QString& id : ids)
      if (carriesK.match(id).hasMatch()) return true;
    return false;
  };
  for (int k = getCurrentTableKey(table, col); k != 0 && !inUse(k);) {
    if (!rewindTableKey(table, col)) return;
    // Read again instead of assuming k - 1, so that a rewind which succeeded without changing the
    // row is noticed.
    const int lowered = getCurrentTableKey(table, col);
    if (lowered == k) return;  // nothing moved: stop rather than spin
    k = lowered;
  }
}

// Tells whether the record orvixId may carry shortName. An unknown table and a failed select
// answer false, so a name is not given out when it could not be checked.
bool TesDbSqlite::isUniqueShortName(const QString& table, const QString& shortName, const QString& orvixId) {
  const QString tableName = ModelSchema::table(table);
  if (tableName.isEmpty() || ModelSchema::column(tableName, QStringLiteral("shortName")).isEmpty() ||
      ModelSchema::column(tableName, QStringLiteral("orvixId")).isEmpty()) {
    TES_ERROR_AT(QStringLiteral("table \"%1\" has no short names").arg(table));
    return false;
  }
  Statement select = canonicalNameLookup(tableName, QStringLiteral("shortName"), shortName);
  if (!select.runQuietly()) {
    reportFailedSelect(Q_FUNC_INFO, select);
    return false;
  }
  const QStringList owners = idsOfCanonicalName(select, shortName);
  if (owners.isEmpty()) return true;
  if (owners.size() > 1) return false;
  // A single owner is no conflict when it is the record itself, which may keep its name, or when
  // its id is empty.
  return owners.first().isEmpty() || owners.first() == orvixId;
}

// Casts a wide net: the name as given, its composed form (NFC), and the rows that
// notPlainAsciiTest() selects. SQLite's "=" doesn't know that "é" may be one character or "e" with
// a combining accent, so idsOfCanonicalName() has to decide. The statement is returned bound but
// not run; table and column go into the text and must come from the schema.
Statement TesDbSqlite::canonicalNameLookup(const QString& table, const QString& column, const QString& name) const {
  Statement lookup = statement(QStringLiteral("select orvixId, %2 from %1 where %2 = ? or %2 = ? or %3")
                                   .arg(table, column, tes::db::notPlainAsciiTest(column)));
  lookup.bind(name).bind(name.normalized(QString::NormalizationForm_C));
  return lookup;
}

// Expects a lookup that has been run and uses up its rows. Column 0 is the id and column 1 the
// name, as canonicalNameLookup() selects them. Both sides are normalized because stored names may
// have either form. Each matching row adds an entry, so two rows count as two owners even with
// equal ids.
QStringList TesDbSqlite::idsOfCanonicalName(Statement& lookup, const QString& name) {
  const QString canonical = name.normalized(QString::NormalizationForm_C);
  QStringList ids;
  while (lookup.next())
    if (lookup.text(1).normalized(QString::NormalizationForm_C) == canonical) ids << lookup.text(0);
  return ids;
}
