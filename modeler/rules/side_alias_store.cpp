/*
 * Stores a complex alias, with an id and a default name if it has none, and returns its id or an
 * empty string on failure.
 */
#include "modeler/rules/side_alias_store.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_share.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/entities/sdc.h"

namespace tes::rules {

QString storeSideAlias(TesDbSqliteModel& db, SideAlias alias, bool silent) {
  tes::page_save::beginWrite(silent);
  bool written = false;
  {
    tes::db::Transaction transaction(db.connection());
    if (alias.orvixId.isEmpty()) alias.orvixId = TesShare::getNewSdcOrvixId(db, tesSdcType::cpxAlias);
    // Must follow the draw of the id, which serves as the name.
    if (alias.name.isEmpty()) alias.name = alias.orvixId;
    // An id that is still empty here skips both the insert and the commit, so nothing is written.
    written = !alias.orvixId.isEmpty() &&
              db.cpaInsert(alias.orvixId, alias.name, alias.cpxOrvixId, alias.cpxState, alias.mcpStateCode,
                           QString()) &&
              transaction.commit();
    // Undone before the box: the file is not kept locked while the user reads it.
  }
  tes::page_save::endWrite(silent);
  if (written) return alias.orvixId;
  tes::page_save::tellNotWritten(QStringLiteral("complex alias"), silent);
  return QString();
}

}  // namespace tes::rules
