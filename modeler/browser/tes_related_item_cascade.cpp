#include "modeler/browser/tes_related_item_cascade.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

namespace tes::related {
namespace {

// Rows elsewhere that would name a removed alias or complex species. Icons
// are stored under the tags "cpa" and "cpx"; only complex species carry a
// reference row.
bool deleteAliasLeftovers(TesDbSqliteModel& db, const QStringList& cpaIds) {
  for (const QString& id : cpaIds)
    if (!db.deleteRecords(QStringLiteral("inaCpa"), QStringLiteral("cpaOrvixId"), id) ||
        !db.iciDelete(id, QStringLiteral("cpa")))
      return false;
  return true;
}

bool deleteSpeciesLeftovers(TesDbSqliteModel& db, const QStringList& cpxIds) {
  for (const QString& id : cpxIds)
    if (!db.iciDelete(id, QStringLiteral("cpx")) || !db.dbrDelete(QStringLiteral("cpx"), id)) return false;
  return true;
}

}  // namespace

bool deleteInCascade(TesDbSqliteModel& db, const Dependents& dependents) {
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive()) return false;
  const bool deleted = db.cadDeleteList(dependents.cadIds) && db.caiDeleteList(dependents.cxiIds) &&
                       db.trnDeleteList(dependents.trnIds) && db.cpaDeleteList(dependents.cpaIds) &&
                       deleteAliasLeftovers(db, dependents.cpaIds) && db.cpxDeleteList(dependents.cpxIds) &&
                       deleteSpeciesLeftovers(db, dependents.cpxIds) && db.mliDeleteList(dependents.mliIds);
  return deleted && transaction.commit();
}

}  // namespace tes::related
