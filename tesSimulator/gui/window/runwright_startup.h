#pragma once
// Runwright's start-up: the argument check, the choice of a simulation
// description (an ".sdc" file, or a model and a geometry file picked in the
// loading dialog), the file checks, the set-up dialogs, the offer to save the
// description, and the main window whose set-up builds the simulation.
// Every box and dialog goes through the prompter, so tests script them.

#include "geometry/compartment.h"
#include "common/process_memory.h"
#include "common/process_threads.h"
#include "tesSimulator/simulation/tes_description.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class QApplication;
class QMessageBox;
class QProgressDialog;
class TesModel;

namespace Tessura {

class LoadScreen;
class TesWindow;

// What start-up makes and keeps for the whole run of the program.
struct RunwrightSession {
  RunwrightSession();
  ~RunwrightSession();
  RunwrightSession(const RunwrightSession&) = delete;
  RunwrightSession& operator=(const RunwrightSession&) = delete;

  std::unique_ptr<TesModel> model;
  TesDescription description;
  tes::Compartment compartment{1, 1, 1};
  // The description file last picked in the load or save dialog.
  QString sdcPath;
  std::unique_ptr<LoadScreen> loadScreen;
  // Handed to the main window, which releases the simulation thread with it.
  QMutex mutex;
  std::unique_ptr<QProgressDialog> progress;
  std::unique_ptr<QMessageBox> loadingBox;
  std::unique_ptr<TesWindow> window;
  // Set once the window's run is built: its event list then owns the
  // description's protocol events.
  bool runTookProtocol = false;
};

// What the program takes beside its run on this machine: Qt, the windows,
// the 3-D view with the GL driver, their threads (measured; see the .cpp).
tes::ProcessMemory windowsBesideRun();

// The threads the program starts with its windows shown and a run going,
// by the cores it spreads its work over (measured; see the .cpp).
tes::ThreadNeed windowsAndRunThreads();

// Fits the program's threads to the user's process limit (ulimit -u) before
// Qt starts one: fewer cores for its parallel work, the GL driver's and
// VTK's threads where that is enough; where not even one core's threads fit,
// says so on standard error and returns the exit code, 1. Called before
// setAsideMemoryBesideRun, whose need follows the cores kept.
std::optional<int> fitThreadsToProcessLimit();

// Sets aside what the program takes beside its run (its windows, Qt, the
// 3-D view's GL driver and their threads) on top of what it holds already,
// so that the memory check leaves it out of every limit. Called before
// anything of Qt is made: where a limit leaves no room even for that,
// returns why the program cannot start (for tes::refuseStart), empty where
// it can. The setting TES_MEMORY_LIMIT_MB replaces the limits: all the
// program holds, its windows too, is set aside within it; set to anything
// but a positive number it is refused the same way.
std::string setAsideMemoryBesideRun();

// Plug-ins beside the program are looked for first; Qt's own folders stay on
// the list, so the system's SQLite driver and platform plug-ins are found.
// Sets the window icon, registers the model library's resources, shows
// every fatal exit's message in a box, lets a write past the file-size
// limit fail instead of ending the program.
void prepareApplication();

// Once the application and the prompter are made: starts the threads Qt
// and the 3-D view need (tes::startLibraryThreads); where one could not
// start, says why and ends the process with exit code 1.
void startLibraryThreads();

// The model and geometry paths the description names: relative names are
// taken against the folder of the description file.
struct ResolvedPaths {
  QString model;
  QString geometry;
};
ResolvedPaths resolveDescriptionPaths(const TesDescription& description);

// Everything up to a set-up main window with its first tracking record (not
// shown yet). Returns the exit code when start-up ends before that; ends the
// process itself where a missing file or the set-up dialogs say so.
std::optional<int> prepareSession(int argc, RunwrightSession& session);

// Start-up and the event loop, each ending in the program's box with exit
// code 1 where an exception reaches it (memory that ran out while the windows
// around the run allocate; a library whose thread pool could not start a
// thread), never in the signal std::terminate would end it with. The
// messages about memory are made with the object, before memory can run
// out: making a message may fail then too. The driver's build and the
// simulation thread say so themselves.
class GuardedSession {
 public:
  GuardedSession();
  // prepareSession, guarded.
  std::optional<int> prepare(int argc, RunwrightSession& session) const;
  // QApplication::exec, guarded; the exit code.
  int exec() const;

 private:
  QString outOfMemoryBuilding_;
  QString outOfMemoryRunning_;
};

// Start-up, the shown main window and the event loop; the exit code.
int runRunwright(int argc);

}  // namespace Tessura
