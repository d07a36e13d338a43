#pragma once
// A Runwright session started the way the program starts it, with every box
// and dialog answered by a scripted prompter: the example description is
// picked in the load dialog, the set-up dialogs are cancelled (a loaded
// description goes on) and the save dialog is cancelled.

#include "common/testsupport/scripted_prompter.h"
#include "tesSimulator/gui/window/runwright_startup.h"

#include <QString>

#include <memory>
#include <optional>

namespace Tessura::test {

// The example files, copied into a fresh folder so runs write nothing beside the sources.
QString exampleFolder();
QString exampleDescription();

// Runs modal boxes for real (a run's boxes close themselves); the start-up
// dialogs are cancelled.
int answerDialog(QDialog& dialog);

struct ScriptedSession {
  explicit ScriptedSession(const QString& sdcPath);
  tes::test::ScriptedPrompter prompter;
  RunwrightSession session;
  std::optional<int> exitCode;
};

}  // namespace Tessura::test
