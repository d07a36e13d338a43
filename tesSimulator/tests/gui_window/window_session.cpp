/*
 * Starts a simulator session for the window tests on a private copy of the example files, with
 * scripted answers in place of a user.
 */
#include "tesSimulator/tests/gui_window/window_session.h"

#include "tesSimulator/gui/setup/initial_condition_widget.h"
#include "tesSimulator/gui/setup/potts_term_widget.h"
#include "tesSimulator/gui/window/load_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace Tessura::test {

// Both statics initialise on the first call, so the files are copied once per process and later
// sessions share the folder.
QString exampleFolder() {
  static QTemporaryDir folder;
  static const bool copied = [] {
    for (const char* name : {"abc_model.dbf", "small_cell.geo", "small_cell_abc.sdc", "small_cell_protocol.sdc"})
      QFile::copy(QStringLiteral(TES_SMALL_RUN_DIR "/") + name, folder.filePath(QString::fromLatin1(name)));
    return true;
  }();
  (void)copied;
  return folder.path();
}

QString exampleDescription() { return exampleFolder() + QStringLiteral("/small_cell_abc.sdc"); }

int answerDialog(QDialog& dialog) {
  if (qobject_cast<QMessageBox*>(&dialog) != nullptr) return dialog.exec();
  return QDialog::Rejected;
}

ScriptedSession::ScriptedSession(const QString& sdcPath, const std::function<int(QDialog&)>& dialogs) {
  // Answers must be in place before prepareSession, which raises the dialogs.
  prompter.answerFiles({sdcPath, QString()});
  prompter.setDialogHandler(dialogs);
  exitCode = prepareSession(1, session);
}

// The body runs before members are destroyed, so the window still exists here.
ScriptedSession::~ScriptedSession() { QCoreApplication::processEvents(); }

}  // namespace Tessura::test
