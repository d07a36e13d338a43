#include "modeler/browser/page_save_refusal.h"

#include "common/complete_file_writer.h"
#include "modeldb/db/storage_refusal.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/set_aside_notice.h"
#include "modeler/browser/tes_plain_message.h"

#include <utility>

namespace tes::page_save {

namespace {

QString& lastRefusal() {
  static QString reason;
  return reason;
}

}  // namespace

QString openModelRefusal() {
  return Tes::dbModel ? tes::writeRefusalText(tes::db::storageRefusal(Tes::dbModel->connection())) : QString();
}

void beginWrite(bool silent) {
  if (!silent && Tes::dbModel) tes::db::forgetStorageRefusal(Tes::dbModel->connection());
}

void endWrite(bool silent) {
  if (!silent) tes::set_aside::tellForOpenModel();
}

void tellNotWritten(const QString& entity, bool silent) {
  if (silent) return;
  const QString refusal = openModelRefusal();
  // The page's writes run in one transaction: a refused one leaves the file as it was.
  tes::plain::ask(tes::Prompter::Icon::Warning,
                  QStringLiteral("The %1 could not be saved").arg(entity) +
                      (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal) + QLatin1Char('.'),
                  QStringLiteral("Nothing of it was written; the model file is as it was before."));
}

void noteRefusal(const QString& reason) { lastRefusal() = reason.trimmed(); }

bool refuse(const QString& reason, bool silent) {
  noteRefusal(reason);
  if (!silent) tes::plain::ask(tes::Prompter::Icon::Warning, reason);
  return false;
}

bool refuseWithoutNewId(const QString& entity, bool silent) {
  const QString refusal = openModelRefusal();
  return refuse(QStringLiteral("No new TessID could be handed out for the %1: the model file's counter of such ids "
                               "cannot be read or written%2. Can't save.")
                    .arg(entity, refusal.isEmpty() ? QString() : QStringLiteral(" (") + refusal + QLatin1Char(')')),
                silent);
}

QString takeRefusal() { return std::exchange(lastRefusal(), QString()); }

}  // namespace tes::page_save
