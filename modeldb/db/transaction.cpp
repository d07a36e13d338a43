#include "modeldb/db/transaction.h"

#include "common/diagnostics.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/storage_refusal.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace tes::db {
namespace {
QString nextSavepointName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("tes_savepoint_%1").arg(++counter);
}
}  // namespace

// The outermost guard begins a real transaction: SQLite refuses BEGIN inside
// one, which tells us whether we are nested. Only a real ROLLBACK leaves the
// file exactly as it was; a savepoint released after rolling back to it
// still commits (and bumps the file's change counter).
Transaction::Transaction(const QSqlDatabase& connection) : connection_(connection) {
  if (!connection_.isOpen()) return;
  if (QSqlQuery(connection_).exec(QStringLiteral("BEGIN"))) {
    active_ = true;
    return;
  }
  name_ = nextSavepointName();
  active_ = execute(QStringLiteral("SAVEPOINT ") + name_);
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!active_) return false;
  if (execute(name_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + name_)) {
    active_ = false;
    if (name_.isEmpty()) dropSaveMark(connection_);
    return true;
  }
  rollback();
  return false;
}

void Transaction::rollback() {
  if (!active_) return;
  active_ = false;
  if (name_.isEmpty()) {
    execute(QStringLiteral("ROLLBACK"));
    return;
  }
  // Rolling back to a savepoint keeps it open; releasing it ends it.
  execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
  execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

bool Transaction::execute(const QString& sql) {
  QSqlQuery query(connection_);
  if (query.exec(sql)) return true;
  noteStorageRefusal(query);
  tes::diag::queryError(sql, query.lastError().text());
  return false;
}

}  // namespace tes::db
