// Shapewright, the geometry designer: one window that edits one compartment.
#include "common/c_numbers.h"
#include "common/environment_table.h"
#include "common/fatal.h"
#include "common/file_size_limit.h"
#include "common/view/view_threads.h"
#include "common/widgets/library_threads.h"
#include "common/widgets/message_box_prompter.h"
#include "common/widgets/session_bus_check.h"
#include "common/widgets/start_refusal.h"
#include "common/process_memory.h"
#include "common/process_threads.h"
#include "shapewright/shapewright_widget.h"

#include <QApplication>
#include <QIcon>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

namespace {

// What the program takes from main on: Qt and its threads, the panels, the
// 3-D view with the GL driver and its render threads, a geometry loaded and
// drawn. Measured under Xvfb with the software GL driver (docs/limits.md):
// the growth of VmData, VmSize, VmRSS and the anonymous memory a
// container's limit counts (RssAnon + RssShmem; the same on every core
// count) from main to their peaks with two_cells.geo loaded and drawn, on
// 1, 2 and 8 usable cores and with the driver's 32 render threads; a
// quarter more than a line on or above all of them. The cores online do not count, only those the process may use,
// and no more than the driver's 32.
tes::ProcessMemory windowsMemory() {
  tes::NeedByCores need;
  need.base.data = 183e6;
  need.base.addressSpace = 1163e6;
  need.base.resident = 195e6;
  need.base.anonymous = 96e6;
  need.perCore.data = 21.3e6;
  need.perCore.addressSpace = 161e6;
  need.coresThatCount = 32;
  return tes::needOnUsableCores(need);
}

// Measured under Xvfb with the software GL driver (docs/limits.md): the
// main thread, Qt's event reader and bus thread, the file dialog's reader,
// the GL driver's shader cache writer; a thread of VTK's pool for each core
// beyond the first; the driver's two render pools.
tes::ThreadNeed windowThreads() {
  tes::ThreadNeed need;
  need.fixed = 5;
  need.perCoreBeyondFirst = 1;
  need.glDriverPools = true;
  return need;
}

}  // namespace

int main(int argc, char** argv) {
  tes::failWritesPastFileSizeLimit();
  // Before Qt starts a thread: under a limit too small for the windows, Qt,
  // VTK or the GL driver would crash or hang where nothing could say why.
  if (const std::optional<int> refused = tes::fitThreadsToProcessLimit(windowThreads(), "Shapewright"))
    tes::endRefusedStart(*refused);
  // Before Qt reads the bus's address: a bus that never answers would hold
  // the window for ever.
  tes::setAsideSilentSessionBus("Shapewright");
  // Every environment setting the designer reads, before any is used.
  std::string refusal = tes::environmentRefusal("Shapewright");
  if (refusal.empty()) refusal = tes::setAsideBesideRun(windowsMemory(), "Shapewright", "");
  if (!refusal.empty())
    tes::endRefusedStart(tes::refuseStart(argc, argv, refusal, QStringLiteral("Tessura Shapewright")));
  // The 3-D view needs its OpenGL format before the application exists.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);
  tes::useCNumbers();
  tes::MessageBoxPrompter prompter;
  tes::Prompter::install(&prompter);
  // A check that should never fail says so in a box before the program ends.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Shapewright"));
  // Before the window, whose first widget asks for Qt's session bus and
  // whose view first draws as it is shown.
  tes::startLibraryThreads("Shapewright", QStringLiteral("Tessura Shapewright"),
                           [] { return tes::startViewThreads("Shapewright"); });

  ShapewrightWidget window(nullptr);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":ShapewrightIcon")));
  window.show();
  const int result = tes::execOrFatalExit(QStringLiteral("Shapewright"));
  tes::Prompter::install(nullptr);
  return result;
}
