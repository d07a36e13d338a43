#pragma once
// Records the statements SQLite runs on a Qt connection, with their bound
// values filled in, through SQLite's own trace hook; for checking the order
// of the writes a piece of code makes.

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

namespace tes::test {

class SqlTrace {
 public:
  explicit SqlTrace(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
      db_ = *static_cast<sqlite3* const*>(handle.constData());
    if (db_) sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &SqlTrace::record, this);
  }
  ~SqlTrace() {
    if (db_) sqlite3_trace_v2(db_, 0, nullptr, nullptr);
  }
  SqlTrace(const SqlTrace&) = delete;
  SqlTrace& operator=(const SqlTrace&) = delete;

  bool isActive() const { return db_ != nullptr; }
  const QStringList& statements() const { return statements_; }

  // The deletes in order, each as its table and the values of its
  // conditions: "delete from cpx where orvixId = 'cps-000001'" gives
  // "cpx:cps-000001", a second condition adds ",value".
  QStringList deletes() const {
    static const QRegularExpression statement(QStringLiteral(R"(^\s*delete\s+from\s+(\w+)\s+where\s+(.*)$)"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression value(QStringLiteral("'([^']*)'"));
    QStringList result;
    for (const QString& sql : statements_) {
      const QRegularExpressionMatch match = statement.match(sql);
      if (!match.hasMatch()) continue;
      QStringList values;
      for (auto it = value.globalMatch(match.captured(2)); it.hasNext();) values << it.next().captured(1);
      result << match.captured(1) + QLatin1Char(':') + values.join(QLatin1Char(','));
    }
    return result;
  }

 private:
  static int record(unsigned type, void* context, void* statement, void* /*text*/) {
    if (type != SQLITE_TRACE_STMT) return 0;
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (expanded) {
      static_cast<SqlTrace*>(context)->statements_ << QString::fromUtf8(expanded);
      sqlite3_free(expanded);
    }
    return 0;
  }

  sqlite3* db_ = nullptr;
  QStringList statements_;
};

}  // namespace tes::test
