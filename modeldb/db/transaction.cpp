#include "modeldb/db/transaction.h"

#include "common/diagnostics.h"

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

Transaction::Transaction(const QSqlDatabase& connection) : connection_(connection), name_(nextSavepointName()) {
  active_ = connection_.isOpen() && execute(QStringLiteral("SAVEPOINT ") + name_);
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!active_) return false;
  if (execute(QStringLiteral("RELEASE SAVEPOINT ") + name_)) {
    active_ = false;
    return true;
  }
  rollback();
  return false;
}

void Transaction::rollback() {
  if (!active_) return;
  active_ = false;
  // Rolling back to a savepoint keeps it open; releasing it ends it.
  execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
  execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

bool Transaction::execute(const QString& sql) {
  QSqlQuery query(connection_);
  if (query.exec(sql)) return true;
  tes::diag::queryError(sql, query.lastError().text());
  return false;
}

}  // namespace tes::db
