/*
 * Runs an optional deletion and a write as one transaction.
 */
#include "modeler/rules/confirmed_save.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

namespace tes::rules {

bool storeConfirmedRule(TesDbSqliteModel& db, const QString& idToRemove,
                        const std::function<bool(const QString&)>& deleteRule, const std::function<bool()>& writeRule) {
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive()) return false;
  // Returning before commit, here or after a failed write, gives up the whole transaction,
  // including a deletion already made.
  if (!idToRemove.isEmpty() && !deleteRule(idToRemove)) return false;
  if (!writeRule()) return false;
  return transaction.commit();
}

}  // namespace tes::rules
