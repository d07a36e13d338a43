#include "modeler/browser/set_aside_notice.h"

#include "modeldb/db/set_aside_notes.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_plain_message.h"

#include <QFileInfo>
#include <QStringList>

namespace tes::set_aside {
namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

void tell(const QString& modelPath, const QList<tes::db::ModelFileWriter::SetAside>& moved) {
  if (moved.isEmpty()) return;
  QStringList lines;
  // The new name in full: the journal lies beside the file a link to the
  // model points to, which may be in another folder.
  for (const auto& entry : moved)
    lines << quoted(QFileInfo(entry.from).fileName()) + QStringLiteral(", ") + entry.what +
                 QStringLiteral(", is now ") + quoted(entry.to);
  tes::plain::ask(tes::Prompter::Icon::Warning,
                  QStringLiteral("Beside the model file ") + quoted(modelPath) +
                      QStringLiteral(", what stood under a name the program keeps for its own files was no plain "
                                     "file, and has been renamed:"),
                  lines.join(QLatin1Char('\n')) +
                      QStringLiteral("\n\nA link there would have sent the program's writes to the file it points "
                                     "to. Nothing it points to was read or changed."));
}

void tellForOpenModel() {
  if (!Tes::dbModel) return;
  tell(Tes::dbModel->getProperty(TesDbProperty::dbFile), tes::db::takeSetAside(Tes::dbModel->connection()));
}

}  // namespace tes::set_aside
