// Runwright, the simulator: one simulation per run of the program.
#include "common/widgets/message_box_prompter.h"
#include "common/widgets/session_bus_check.h"
#include "common/widgets/start_refusal.h"
#include "tesSimulator/gui/window/runwright_startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  // Before Qt starts a thread: under a limit too small for the windows, Qt
  // or the GL driver would hang or crash where nothing could say why.
  if (const std::optional<int> refused = Tessura::fitThreadsToProcessLimit()) tes::endRefusedStart(*refused);
  // Before Qt reads the bus's address: a bus that never answers would hold
  // the first dialog for ever.
  tes::setAsideSilentSessionBus("Runwright");
  const std::string refusal = Tessura::setAsideMemoryBesideRun();
  if (!refusal.empty()) tes::endRefusedStart(tes::refuseStart(argc, argv, refusal, QStringLiteral("Tessura Simulator")));
  // The application takes out the options Qt itself knows; argc counts the rest.
  QApplication app(argc, argv);
  Tessura::prepareApplication();
  tes::MessageBoxPrompter prompter;
  tes::Prompter::install(&prompter);
  Tessura::startLibraryThreads();
  const int result = Tessura::runRunwright(argc);
  tes::Prompter::install(nullptr);
  return result;
}
