#include "common/view/view_threads.h"

#include "common/thread_start_watch.h"
#include "common/threads_started_ahead.h"
#include "common/usable_cores.h"

// Before Qt's headers: VTK's pool brings TBB's, which name functions
// `emit`, a word Qt's keywords take as a macro.
#include <oneapi/tbb/global_control.h>
#include <vtkSMPTools.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace tes {

namespace {

// The driver starts its threads with its screen, which every later context
// on the display shares; a finished frame covers a driver that waits for
// its first drawing. A driver some of whose threads never started waits for
// them at that frame: it is not asked for one.
std::string startGlDriverThreads(const std::string& program) {
  const long refusedBefore = refusedThreadStarts().count;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  const bool current = context.create() && context.makeCurrent(&surface);
  const RefusedThreadStarts refused = refusedThreadStarts();
  if (refused.count > refusedBefore)
    return unstartedThreadsRefusal(program, "the render threads of the GL driver", refused.lastReason);
  if (!current) return std::string();
  QOpenGLFunctions* gl = context.functions();
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glFinish();
  context.doneCurrent();
  return std::string();
}

// A thread start of VTK's pool: TBB starts its workers with a routine of
// its own library.
bool startedByVtksPool(void* (*routine)(void*)) {
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(routine), &library) == 0 || library.dli_fname == nullptr) return false;
  const char* slash = std::strrchr(library.dli_fname, '/');
  const char* name = slash != nullptr ? slash + 1 : library.dli_fname;
  return std::strncmp(name, "libtbb.so", 9) == 0;
}

// The threads VTK's pool works with, the calling thread among them: as many
// as VTK plans its work for (VTK_SMP_MAX_THREADS where set), at most the
// cores the program spreads its work over (the processors it may use, fewer
// where the user's process limit leaves room for fewer).
int vtkPoolThreads() { return std::max(1, std::min(vtkSMPTools::GetEstimatedNumberOfThreads(), parallelWidth())); }

// Never destroyed: the pool's concurrency and its scheduler are held for
// the life of the process.
tbb::global_control* poolConcurrency = nullptr;
tbb::task_scheduler_handle* poolScheduler = nullptr;

// VTK's parallel loops run on the pool whose threads start-up starts: TBB,
// whatever VTK_SMP_BACKEND_IN_USE says. VTK reads that variable at its
// first parallel work and takes any pool it names; its STDThread pool asks
// the system for threads at every loop of every draw, where a user's other
// programs may hold the room (std::system_error thrown out of the draw,
// SIGABRT). The setting is for VTK's own programs, so it is overruled here,
// before VTK's first parallel work, not refused at start.
bool holdVtkToTheTbbPool() { return vtkSMPTools::SetBackend("TBB"); }

// The pool's workers are threads that start-up starts itself (threads
// started ahead), where a refusal ends the start with its box; TBB takes
// them as its workers whenever it starts one. The pool is held to as many
// workers as there are of them, so it never asks the system for a thread,
// and its scheduler is held: without it TBB ends its workers when the last
// thread that gave the pool work ends, and starts them anew at the next
// parallel work.
std::string startVtkPool(const std::string& program) {
  if (!holdVtkToTheTbbPool()) return program + " cannot start: its VTK has no TBB pool for the 3-D view.";
  const int threads = vtkPoolThreads();
  if (poolConcurrency == nullptr) {
    poolConcurrency =
        new tbb::global_control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    poolScheduler = new tbb::task_scheduler_handle(tbb::attach{});
  }
  if (threads <= 1) return std::string();
  const std::size_t stack = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
  if (const std::error_code failure =
          startThreadsAhead(&startedByVtksPool, static_cast<std::size_t>(threads - 1), stack))
    return unstartedThreadsRefusal(program, "the threads of VTK's pool", failure);
  return std::string();
}

}  // namespace

std::string startViewThreads(const std::string& program) {
  const std::string driver = startGlDriverThreads(program);
  if (!driver.empty()) return driver;
  return startVtkPool(program);
}

}  // namespace tes
