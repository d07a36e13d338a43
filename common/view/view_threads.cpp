#include "common/view/view_threads.h"

#include "common/process_threads.h"
#include "common/thread_start_watch.h"

// Before Qt's headers: VTK's pool brings TBB's, which name functions
// `emit`, a word Qt's keywords take as a macro.
#include <vtkSMPTools.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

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

// Each piece of work holds its thread until every thread the pool will use
// has taken one, so that the pool starts all its workers now; they stay,
// idle, for the life of the process.
void startVtkPoolWorkers() {
  const std::size_t threads = static_cast<std::size_t>(vtkSMPTools::GetEstimatedNumberOfThreads());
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

// Whether `count` more threads can start now: each is started and held
// until all are, then let go, and their room is back (the process's count
// of threads as before) when this returns. The pool's workers start
// further workers, and one that cannot ends the process where nothing can
// catch it: the pool is asked only where its threads have room.
std::error_code roomForThreads(std::size_t count) {
  const long before = ownThreadCount();
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  std::vector<std::thread> held;
  std::error_code failure;
  for (std::size_t i = 0; i < count && !failure; ++i) {
    try {
      held.emplace_back([&] {
        std::unique_lock<std::mutex> waiting(lock);
        released.wait(waiting, [&] { return release; });
      });
    } catch (const std::system_error& refused) {
      failure = refused.code();
    }
  }
  {
    const std::lock_guard<std::mutex> letGo(lock);
    release = true;
  }
  released.notify_all();
  for (std::thread& thread : held) thread.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (ownThreadCount() > before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return failure;
}

// A worker that a worker of the pool could not start throws on that
// worker's own thread, outside any piece, where nothing catches it: the
// process would end by std::terminate (SIGABRT). While the pool starts, a
// terminate that follows a refused thread start parks its thread instead,
// and the caller, seeing the refusal, ends the process with it; any other
// terminate goes on as before.
class WorkerRefusalsParked {
 public:
  explicit WorkerRefusalsParked(long refusedBefore) {
    refusedBefore_.store(refusedBefore);
    previous_ = std::set_terminate(&WorkerRefusalsParked::terminate);
  }
  // After a refusal a worker may still be on its way to terminate: the
  // handler stays for the little that is left of the process.
  ~WorkerRefusalsParked() {
    if (refusedThreadStarts().count == refusedBefore_.load()) std::set_terminate(previous_);
  }
  WorkerRefusalsParked(const WorkerRefusalsParked&) = delete;
  WorkerRefusalsParked& operator=(const WorkerRefusalsParked&) = delete;

 private:
  static inline std::atomic<long> refusedBefore_{0};
  static inline std::terminate_handler previous_ = nullptr;

  [[noreturn]] static void terminate() {
    if (refusedThreadStarts().count > refusedBefore_.load())
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    if (previous_ != nullptr) previous_();
    std::abort();
  }
};

// The most the pool's start may take: its pieces give up waiting for one
// another after a second, so a start that ends at all ends within a few
// seconds, even on a loaded machine.
constexpr std::chrono::seconds kMostPoolStart(30);

// The pool starts its workers while it hands out the pieces, and a worker
// the system refuses then throws inside a piece's task: that task's end is
// never counted, so the caller would wait for ever in the pool (its workers
// spinning for work that never comes), also where the room was there a
// moment before. So the pool is started from a thread of its own, waited
// for at most kMostPoolStart and, where it does not come back, given up:
// the caller refuses and ends the process (endRefusedStart), never touching
// the pool again. Its own throws (a worker refused outside a piece) are
// caught on that thread.
std::string startVtkPool(const std::string& program) {
  const std::string what = "the threads of VTK's pool";
  const auto threads = static_cast<std::size_t>(vtkSMPTools::GetEstimatedNumberOfThreads());
  if (threads <= 1) return std::string();
  // The pool's workers, and the thread that starts them.
  if (const std::error_code failure = roomForThreads(threads)) return unstartedThreadsRefusal(program, what, failure);
  const long refusedBefore = refusedThreadStarts().count;
  const WorkerRefusalsParked parked(refusedBefore);
  auto outcome = std::make_shared<std::promise<bool>>();
  std::future<bool> started = outcome->get_future();
  try {
    std::thread([outcome] {
      try {
        startVtkPoolWorkers();
        outcome->set_value(true);
      } catch (const std::exception&) {
        outcome->set_value(false);
      }
    }).detach();
  } catch (const std::system_error& failure) {
    return unstartedThreadsRefusal(program, what, failure.code());
  }
  // A worker refused is the pool's refusal, whether the pool's start throws
  // or never comes back.
  const auto deadline = std::chrono::steady_clock::now() + kMostPoolStart;
  while (started.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const RefusedThreadStarts refused = refusedThreadStarts();
    if (refused.count > refusedBefore) return unstartedThreadsRefusal(program, what, refused.lastReason);
    if (std::chrono::steady_clock::now() >= deadline)
      return "VTK's pool did not start: " + program + " waited " + std::to_string(kMostPoolStart.count()) +
             " s for the " + std::to_string(threads) + " threads of its parallel work.";
  }
  const RefusedThreadStarts refused = refusedThreadStarts();
  if (refused.count > refusedBefore || !started.get()) return unstartedThreadsRefusal(program, what, refused.lastReason);
  return std::string();
}

}  // namespace

std::string startViewThreads(const std::string& program) {
  const std::string driver = startGlDriverThreads(program);
  if (!driver.empty()) return driver;
  return startVtkPool(program);
}

}  // namespace tes
