#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tes::db {

// Makes the statements of one write that spans several statements take effect
// together: opened on construction and rolled back on destruction unless
// commit() succeeded. Guards nest: the outermost one is a transaction, inner
// ones (and a guard inside a transaction begun with TesDbSqlite::transaction(),
// which the main window keeps open around bulk work) are SQLite savepoints.
//
//   tes::db::Transaction transaction(db.connection());
//   if (!db.statement(...).bind(...).run()) return false;  // rolled back
//   if (!db.statement(...).bind(...).run()) return false;
//   return transaction.commit();
class Transaction {
 public:
  explicit Transaction(const QSqlDatabase& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // False when the savepoint could not be opened (no connection, for example);
  // statements then run on their own and commit() returns false.
  bool isActive() const { return active_; }
  // Keeps the work; false (and everything undone) when it could not.
  bool commit();
  // Undoes the work now; later calls do nothing.
  void rollback();

 private:
  bool execute(const QString& sql);

  QSqlDatabase connection_;
  QString name_;  // the savepoint's; empty for the outermost guard
  bool active_ = false;
};

}  // namespace tes::db
