#pragma once
// A Runwright session started the way the program starts it, with every box
// and dialog answered by a scripted prompter: the example description is
// picked in the load dialog, the set-up dialogs are cancelled (a loaded
// description goes on) and the save dialog is cancelled.

#include "common/testsupport/scripted_prompter.h"
#include "tesSimulator/gui/window/runwright_startup.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Tessura::test {

// The small run's files, copied into a fresh folder so runs write nothing beside the sources.
QString exampleFolder();
QString exampleDescription();

// Runs modal boxes for real (a run's boxes close themselves); the start-up
// dialogs are cancelled.
int answerDialog(QDialog& dialog);

// Mesa keeps a few allocations of each OpenGL context it makes; under an X
// display even the offscreen platform makes them for the 3-D view.
struct DriverAllocationsIgnored {
  DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  DriverAllocationsIgnored(const DriverAllocationsIgnored&) = delete;
  DriverAllocationsIgnored& operator=(const DriverAllocationsIgnored&) = delete;
};

// The program's event loop delivers the window system's events between two
// actions of the user; a test acts on the windows without it. A window shown
// and brought forward leaves its activation queued, and a queued activation
// delivered while that window is being deleted makes it the active window
// again after its deletion cleared it (the offscreen platform delivers them
// while the deleted window's backing store is let go). The session delivers
// what is queued before its windows go, as the program's loop would have.
struct ScriptedSession {
  // `dialogs` answers the start-up's dialogs (answerDialog: cancelled).
  explicit ScriptedSession(const QString& sdcPath, const std::function<int(QDialog&)>& dialogs = answerDialog);
  ~ScriptedSession();
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;
  DriverAllocationsIgnored driverAllocations;  // first: outlives the window
  tes::test::ScriptedPrompter prompter;
  RunwrightSession session;
  std::optional<int> exitCode;
};

}  // namespace Tessura::test
