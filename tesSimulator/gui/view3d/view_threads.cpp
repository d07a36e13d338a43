#include "tesSimulator/gui/view3d/view_threads.h"

// Before Qt's headers: VTK's pool brings TBB's, which name functions
// `emit`, a word Qt's keywords take as a macro.
#include <vtkSMPTools.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace Tessura {

namespace {

// The driver starts its threads with its screen, which every later context
// on the display shares; a finished frame covers a driver that waits for
// its first drawing.
void startGlDriverThreads() {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!context.create() || !context.makeCurrent(&surface)) return;
  QOpenGLFunctions* gl = context.functions();
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glFinish();
  context.doneCurrent();
}

// Each piece of work holds its thread until every thread the pool will use
// has taken one, so that the pool starts all its workers now; they stay,
// idle, for the life of the process.
void startVtkPoolWorkers() {
  const std::size_t threads = static_cast<std::size_t>(vtkSMPTools::GetEstimatedNumberOfThreads());
  if (threads <= 1) return;
  std::mutex lock;
  std::condition_variable arrived;
  std::set<std::thread::id> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  const auto pieces = static_cast<vtkIdType>(4 * threads);
  vtkSMPTools::For(0, pieces, 1, [&](vtkIdType, vtkIdType) {
    std::unique_lock<std::mutex> held(lock);
    seen.insert(std::this_thread::get_id());
    arrived.notify_all();
    arrived.wait_until(held, deadline, [&] { return seen.size() >= threads; });
  });
}

}  // namespace

void startViewThreads() {
  startGlDriverThreads();
  startVtkPoolWorkers();
}

}  // namespace Tessura
