// The threads of a 3-D view, started before its first window: VTK's
// parallel loops run on TBB's pool whatever the environment names, with the
// threads the start-up started and no other, and the program's other
// thread starts go to the system. Each case runs in a child of the test's
// own, as a program starts: the pool and its threads last as long as the
// process.
#include "common/view/view_threads.h"

#include "common/threads_started_ahead.h"
#include "common/usable_cores.h"

// Before Qt's headers: VTK's pool brings TBB's, which name functions
// `emit`, a word Qt's keywords take as a macro.
#include <vtkSMPTools.h>

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

std::set<long> threadsOfProcess() {
  std::set<long> threads;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    threads.insert(task.toLong());
  return threads;
}

// Sets an environment variable (null: removes it) for the children the
// test starts, and puts back what was there.
class VariableOfTheTest {
 public:
  VariableOfTheTest(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~VariableOfTheTest() {
    if (before_) ::setenv(name_, before_->c_str(), 1);
    else ::unsetenv(name_);
  }
  VariableOfTheTest(const VariableOfTheTest&) = delete;
  VariableOfTheTest& operator=(const VariableOfTheTest&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// Smaller than the stacks of the pool's threads.
constexpr unsigned kSmallStack = 256 * 1024;

void* returnAtOnce(void*) { return nullptr; }

// In the child: starts the view's threads (its parallel work spread over at
// most `widthCap` cores where that is above 0, as under a process limit),
// starts threads of the program's own through the standard library, Qt
// and the C library, then runs a parallel loop of VTK's long enough for every
// worker of the pool to take part. Tells the pool in use, how many of the
// program's own starts a thread started ahead took, and on how many
// threads the loop ran that were not there before it; ends.
void startViewThreadsAndLoop(int widthCap) {
  if (widthCap > 0) tes::capParallelWidth(widthCap);
  const std::string refusal = tes::startViewThreads("The test");
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  // The program's own starts, with the default stack and with stacks as
  // small as those of the pool's threads (as libraries start theirs).
  const std::size_t waiting = tes::threadsAheadWaiting();
  std::thread([] {}).join();
  for (const unsigned stack : {0u, kSmallStack}) {
    QThread* qtThread = QThread::create([] {});
    qtThread->setStackSize(stack);
    qtThread->start();
    qtThread->wait();
    delete qtThread;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kSmallStack);
  pthread_t ownThread{};
  if (pthread_create(&ownThread, &attributes, &returnAtOnce, nullptr) == 0) pthread_join(ownThread, nullptr);
  pthread_attr_destroy(&attributes);
  const std::size_t takenByOthers = waiting - tes::threadsAheadWaiting();

  const std::set<long> beforeTheLoop = threadsOfProcess();
  std::mutex lock;
  std::set<long> ranOn;
  vtkSMPTools::For(0, 4000, 1, [&](vtkIdType, vtkIdType) {
    volatile double work = 0;
    for (int i = 0; i < 20000; ++i) work = work + i * 0.5;
    const std::lock_guard<std::mutex> held(lock);
    ranOn.insert(static_cast<long>(syscall(SYS_gettid)));
  });
  long startedForTheLoop = 0;
  for (const long thread : ranOn) startedForTheLoop += beforeTheLoop.count(thread) == 0 ? 1 : 0;
  std::fprintf(stderr, "pool %s, program's starts taken %zu, threads started for the loop %ld\n",
               vtkSMPTools::GetBackend(), takenByOthers, startedForTheLoop);
  std::fflush(stderr);
  std::_Exit(0);
}

using ViewThreadsDeathTest = ::testing::Test;

// Every pool a user may name for VTK's loops, names VTK knows none of, an
// empty one; and a pool whose own count differs from the threads started
// ahead: VTK asked to plan for more threads than the processors, and the
// program's width held below them (TBB's default stays the processors').
TEST_F(ViewThreadsDeathTest, VtksLoopsRunOnThePoolsThreadsStartedAheadWhateverTheEnvironmentSays) {
  const struct {
    const char* backend;     // VTK_SMP_BACKEND_IN_USE; null: unset
    const char* maxThreads;  // VTK_SMP_MAX_THREADS; null: unset
    int widthCap;            // the program's parallel width; 0: the processors
  } cases[] = {
      {nullptr, nullptr, 0},     {"Sequential", nullptr, 0}, {"STDThread", nullptr, 0}, {"TBB", nullptr, 0},
      {"OpenMP", nullptr, 0},    {"Threads", nullptr, 0},    {"", nullptr, 0},          {nullptr, "64", 0},
      {nullptr, nullptr, 1},     {"STDThread", "64", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("VTK_SMP_BACKEND_IN_USE ") + (c.backend ? '"' + std::string(c.backend) + '"' : "unset") +
                 ", VTK_SMP_MAX_THREADS " + (c.maxThreads ? c.maxThreads : "unset") + ", width cap " +
                 std::to_string(c.widthCap));
    const VariableOfTheTest backend("VTK_SMP_BACKEND_IN_USE", c.backend);
    const VariableOfTheTest maxThreads("VTK_SMP_MAX_THREADS", c.maxThreads);
    EXPECT_EXIT(startViewThreadsAndLoop(c.widthCap), ::testing::ExitedWithCode(0),
                "pool TBB, program's starts taken 0, threads started for the loop 0\n");
  }
}

}  // namespace
