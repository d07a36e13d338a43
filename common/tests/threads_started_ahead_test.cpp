// Threads started ahead for a library: each of the library's thread starts
// is served by one of them, which runs the library's routine as the new
// thread would have (the starting thread's signal mask and processors, its
// return value for the join); starts of other code, past them, or asking
// for a larger stack go to the system; where one cannot be started, none
// is kept.
#include "common/threads_started_ahead.h"

#include "common/thread_start_watch.h"

#include "common/testsupport/limited_process.h"
#include "common/testsupport/user_under_process_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr std::size_t kStack = 256 * 1024;

// What a started routine found on its thread.
struct Seen {
  long thread = 0;
  bool signalBlocked = false;
  int processors = 0;
  std::atomic<bool> release{false};
};

void* seeOwnThread(void* argument) {
  auto* seen = static_cast<Seen*>(argument);
  seen->thread = static_cast<long>(syscall(SYS_gettid));
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  seen->signalBlocked = sigismember(&mask, SIGUSR1) == 1;
  cpu_set_t processors;
  CPU_ZERO(&processors);
  sched_getaffinity(0, sizeof processors, &processors);
  seen->processors = CPU_COUNT(&processors);
  while (!seen->release.load()) usleep(1000);
  return seen;
}

void* notTheLibrarys(void* argument) { return seeOwnThread(argument); }

bool theLibrarys(void* (*routine)(void*)) { return routine == &seeOwnThread; }

std::set<long> threadsOfProcess() {
  std::set<long> threads;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    threads.insert(task.toLong());
  return threads;
}

// Starts `routine` with a stack of `stack` bytes (detached where asked);
// its thread's number once it runs.
long start(void* (*routine)(void*), Seen& seen, pthread_t& thread, std::size_t stack, bool detached = false) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack);
  if (detached) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const int result = pthread_create(&thread, &attributes, routine, &seen);
  pthread_attr_destroy(&attributes);
  if (result != 0) return -1;
  for (int waited = 0; seen.thread == 0 && waited < 10000; ++waited) usleep(1000);
  return seen.thread;
}

TEST(ThreadsStartedAhead, TheLibrarysStartsTakeThemAsNewThreadsAndTheRestGoToTheSystem) {
  // Every start below goes through the process's stand-in for
  // pthread_create, as in the programs; none of them is refused.
  const long refusedBefore = tes::refusedThreadStarts().count;
  const std::set<long> before = threadsOfProcess();
  ASSERT_FALSE(tes::startThreadsAhead(&theLibrarys, 3, kStack));
  std::set<long> ahead = threadsOfProcess();
  for (const long thread : before) ahead.erase(thread);
  ASSERT_EQ(ahead.size(), 3u);
  EXPECT_EQ(tes::threadsAheadWaiting(), 3u);

  // The starting thread's mask and processors, as a new thread takes them.
  sigset_t blocked;
  sigset_t previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  cpu_set_t previousProcessors;
  sched_getaffinity(0, sizeof previousProcessors, &previousProcessors);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &previousProcessors)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  Seen served;
  pthread_t servedThread{};
  const long servedNumber = start(&seeOwnThread, served, servedThread, kStack);
  sched_setaffinity(0, sizeof previousProcessors, &previousProcessors);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  EXPECT_EQ(ahead.count(servedNumber), 1u) << servedNumber;
  EXPECT_TRUE(served.signalBlocked);
  EXPECT_EQ(served.processors, 1);
  EXPECT_EQ(threadsOfProcess().size(), before.size() + 3);
  served.release = true;
  void* returned = nullptr;
  ASSERT_EQ(pthread_join(servedThread, &returned), 0);
  EXPECT_EQ(returned, &served);

  // Detached where the start asks so.
  Seen detached;
  pthread_t detachedThread{};
  EXPECT_EQ(ahead.count(start(&seeOwnThread, detached, detachedThread, kStack, true)), 1u);
  pthread_attr_t attributes;
  int detachState = PTHREAD_CREATE_JOINABLE;
  ASSERT_EQ(pthread_getattr_np(detachedThread, &attributes), 0);
  pthread_attr_getdetachstate(&attributes, &detachState);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(detachState, PTHREAD_CREATE_DETACHED);
  detached.release = true;

  // Other code, and a larger stack, go to the system and leave the last one
  // waiting; it serves the next start, and past it the system does.
  Seen other;
  Seen larger;
  Seen last;
  Seen past;
  pthread_t otherThread{};
  pthread_t largerThread{};
  pthread_t lastThread{};
  pthread_t pastThread{};
  EXPECT_EQ(ahead.count(start(&notTheLibrarys, other, otherThread, kStack)), 0u);
  EXPECT_EQ(ahead.count(start(&seeOwnThread, larger, largerThread, 2 * kStack)), 0u);
  EXPECT_EQ(tes::threadsAheadWaiting(), 1u);
  EXPECT_EQ(ahead.count(start(&seeOwnThread, last, lastThread, kStack)), 1u);
  EXPECT_EQ(tes::threadsAheadWaiting(), 0u);
  const long pastNumber = start(&seeOwnThread, past, pastThread, kStack);
  EXPECT_GT(pastNumber, 0);
  EXPECT_EQ(ahead.count(pastNumber), 0u);
  for (Seen* seen : {&other, &larger, &last, &past}) seen->release = true;
  for (const pthread_t thread : {otherThread, largerThread, lastThread, pastThread}) pthread_join(thread, nullptr);
  EXPECT_EQ(tes::refusedThreadStarts().count, refusedBefore);
}

// The signals a thread blocks, as /proc shows them (SigBlk: a bit per
// signal, signal n at bit n - 1).
unsigned long long blockedSignalsOf(long thread) {
  QFile status(QStringLiteral("/proc/self/task/%1/status").arg(thread));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigBlk:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
  return 0;
}

// Whether the thread waits in the kernel (a lock's or a condition's wait),
// asked until it does, for at most 10 s.
bool waitsInTheKernel(long thread) {
  const QByteArray waiting = QByteArray::number(SYS_futex) + ' ';
  for (int asked = 0; asked < 10000; ++asked) {
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (call.open(QIODevice::ReadOnly) && call.readAll().startsWith(waiting)) return true;
    usleep(1000);
  }
  return false;
}

bool blocks(unsigned long long blocked, int signal) { return (blocked >> (signal - 1)) & 1ULL; }

// The signals of a process that a thread may block, by kind: the ones a
// terminal, a timer, a child or the user send, and real-time ones.
const int kBlockableSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                                 SIGTERM, SIGCHLD, SIGCONT, SIGWINCH, SIGIO, SIGPROF};

// The mask a started routine found on its thread, and that thread.
struct SeenMask {
  std::atomic<long> thread{0};
  sigset_t mask{};
  std::atomic<bool> release{false};
};

void* seeOwnMask(void* argument) {
  auto* seen = static_cast<SeenMask*>(argument);
  pthread_sigmask(SIG_SETMASK, nullptr, &seen->mask);
  seen->thread = static_cast<long>(syscall(SYS_gettid));
  while (!seen->release.load()) usleep(1000);
  return nullptr;
}

bool seeOwnMaskIsTheLibrarys(void* (*routine)(void*)) { return routine == &seeOwnMask; }

// The calling thread's signal mask set to `mask` while it lives.
class SignalMaskOfThisThread {
 public:
  explicit SignalMaskOfThisThread(const sigset_t& mask) { pthread_sigmask(SIG_SETMASK, &mask, &previous_); }
  ~SignalMaskOfThisThread() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalMaskOfThisThread(const SignalMaskOfThisThread&) = delete;
  SignalMaskOfThisThread& operator=(const SignalMaskOfThisThread&) = delete;

 private:
  sigset_t previous_{};
};

// While they wait, the threads started ahead block every signal, whatever
// the thread that started them blocks: the process's signals go to the
// threads that handle them. Serving, each has the mask of the thread whose
// start it serves, no more and no less.
TEST(ThreadsStartedAhead, WaitingTheyBlockEverySignalAndServingTheyHaveTheStartersMask) {
  const std::set<long> before = threadsOfProcess();
  {
    sigset_t none;
    sigemptyset(&none);
    const SignalMaskOfThisThread starterBlocksNothing(none);
    ASSERT_FALSE(tes::startThreadsAhead(&seeOwnMaskIsTheLibrarys, 1, kStack));
  }
  std::set<long> ahead = threadsOfProcess();
  for (const long thread : before) ahead.erase(thread);
  ASSERT_EQ(ahead.size(), 1u);
  const long waiting = *ahead.begin();
  // A new thread blocks every signal until it has set the mask it was
  // started with: looked at once it waits.
  ASSERT_TRUE(waitsInTheKernel(waiting)) << "the thread started ahead did not wait within 10 s";
  const unsigned long long blockedWaiting = blockedSignalsOf(waiting);
  for (const int signal : kBlockableSignals) EXPECT_TRUE(blocks(blockedWaiting, signal)) << strsignal(signal);
  for (const int signal : {SIGRTMIN, SIGRTMAX}) EXPECT_TRUE(blocks(blockedWaiting, signal)) << "SIGRTMIN+" << signal - SIGRTMIN;

  // The starter blocks one signal of each kind; the served thread those and
  // no other.
  sigset_t starters;
  sigemptyset(&starters);
  for (const int signal : {SIGUSR2, SIGCHLD, SIGRTMIN + 1}) sigaddset(&starters, signal);
  SeenMask served;
  pthread_t servedThread{};
  {
    const SignalMaskOfThisThread starterBlocksSome(starters);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStack);
    const int started = pthread_create(&servedThread, &attributes, &seeOwnMask, &served);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
  }
  for (int waited = 0; served.thread == 0 && waited < 10000; ++waited) usleep(1000);
  EXPECT_EQ(served.thread.load(), waiting) << "the start was not served by the thread started ahead";
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    // Kept by the C library for its own use: no thread blocks them.
    if (signal == SIGKILL || signal == SIGSTOP || (signal > 31 && signal < SIGRTMIN)) continue;
    EXPECT_EQ(sigismember(&served.mask, signal), sigismember(&starters, signal)) << "signal " << signal;
  }
  served.release = true;
  pthread_join(servedThread, nullptr);
}

// In a child of the test's own that becomes a user of its own under a
// process limit leaving room for one thread more (root only): the second
// start is refused, and the one started ends with it.
using ThreadsStartedAheadDeathTest = ::testing::Test;

TEST_F(ThreadsStartedAheadDeathTest, WhereOneCannotStartTheSystemsReasonAndNoneIsKept) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  const auto refusedWithRoomForOne = [&] {
    const std::size_t running = threadsOfProcess().size();
    Tessura::test::becomeUserUnderLimit(*user, running + 1);
    const std::error_code refused = tes::startThreadsAhead(&theLibrarys, 3, kStack);
    for (int waited = 0; threadsOfProcess().size() > running && waited < 10000; ++waited) usleep(1000);
    std::fprintf(stderr, "refused %d, threads more %zu, waiting %zu\n", refused.value(),
                 threadsOfProcess().size() - running, tes::threadsAheadWaiting());
    std::exit(0);
  };
  EXPECT_EXIT(refusedWithRoomForOne(), ::testing::ExitedWithCode(0),
              "refused " + std::to_string(EAGAIN) + ", threads more 0, waiting 0\n");
}

}  // namespace
