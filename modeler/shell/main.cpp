// Netwright, the model editor: one main window over one model database.
#include "common/c_numbers.h"
#include "common/environment_table.h"
#include "common/fatal.h"
#include "common/file_size_limit.h"
#include "common/process_memory.h"
#include "common/process_threads.h"
#include "common/widgets/library_threads.h"
#include "common/widgets/message_box_prompter.h"
#include "common/widgets/session_bus_check.h"
#include "common/widgets/start_refusal.h"
#include "common/widgets/unfocused_wheel_guard.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/share/tes_property.h"
#include "modeler/app/tes.h"

#include <QApplication>
#include <QDir>

#include <optional>

namespace {

// What the editor takes from main on with its window shown, measured under
// Xvfb (docs/limits.md): its data segment grew by 39 MB on 1, 2 and 8
// cores alike (three threads, none by the cores), and its window came up
// under a data limit of 32 MB and an address-space limit of 184 MB, 93 MB
// above what it held at main, but not under 28 MB and 150 MB, where it
// hung or aborted. Half as much again on the smallest limits that held it.
// Its anonymous memory, what a container's limit counts, grew by 20 MB; the
// heap that holds it is allowed the data allowance.
tes::ProcessMemory editorMemory() {
  tes::ProcessMemory need;
  need.data = 45e6;
  need.addressSpace = 140e6;
  need.resident = 125e6;
  need.anonymous = 45e6;
  return need;
}

// Measured under Xvfb (docs/limits.md): the main thread, Qt's event reader
// and bus thread, the file dialog's reader and the export's thread; none
// by the cores. Without the reader the file dialog lists no files.
tes::ThreadNeed editorThreads() {
  tes::ThreadNeed need;
  need.fixed = 5;
  return need;
}

}  // namespace

int main(int argc, char** argv) {
  // A save past the user's file-size limit fails and is named in a box,
  // instead of the signal ending the program with the model's changes.
  tes::failWritesPastFileSizeLimit();
  // Before Qt starts a thread: under a limit too small for the window, Qt
  // or the GL driver would hang or abort where nothing could say why.
  if (const std::optional<int> refused = tes::fitThreadsToProcessLimit(editorThreads(), "Netwright"))
    tes::endRefusedStart(*refused);
  // Before Qt reads the bus's address: a bus that never answers would hold
  // the first window for ever.
  tes::setAsideSilentSessionBus("Netwright");
  // Every environment setting the editor reads, before any is used.
  std::string refusal = tes::environmentRefusal("Netwright");
  if (refusal.empty()) refusal = tes::setAsideBesideRun(editorMemory(), "Netwright", "");
  if (!refusal.empty()) tes::endRefusedStart(tes::refuseStart(argc, argv, refusal, QStringLiteral("Tessura Modeler")));
  QApplication app(argc, argv);
  tes::useCNumbers();
  tes::initPropertyResource();
  tes::db::ensureSqlSchemaResource();
  // These three key the settings store.
  QCoreApplication::setOrganizationName(tes::getProperty(QStringLiteral("organization_name")));
  QCoreApplication::setOrganizationDomain(tes::getProperty(QStringLiteral("organization_domain")));
  QCoreApplication::setApplicationName(QStringLiteral("netwright"));
  // Plug-ins beside the program come first; Qt's own folders stay on the
  // list so that the platform and database drivers of the system are found.
  QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QDir::separator() +
                                   QStringLiteral("plugins"));
  // Scrolling an editor page must not change the combo or spin box the
  // pointer passes over.
  tes::UnfocusedWheelGuard wheelGuard;
  app.installEventFilter(&wheelGuard);
  tes::MessageBoxPrompter prompter;
  tes::Prompter::install(&prompter);
  // Before the first widget, whose accessibility asks for Qt's session bus.
  tes::startLibraryThreads("Netwright", QStringLiteral("Tessura Modeler"));
  // The model data the editor cannot go on from is named in a box.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Modeler"));
  Tes::init();
  const int result = tes::execOrFatalExit(QStringLiteral("Netwright"));
  tes::Prompter::install(nullptr);
  return result;
}
