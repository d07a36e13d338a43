#include "common/threads_started_ahead.h"

#include <sched.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tes {

namespace {

struct Group;

// A thread started ahead: it waits until a start of its library hands it
// the start routine, or until its group is dismissed.
struct ThreadAhead {
  Group* group = nullptr;
  pthread_t id{};
  void* (*routine)(void*) = nullptr;
  void* argument = nullptr;
  sigset_t signalMask{};
  cpu_set_t processors{};
  bool processorsKnown = false;
  bool dismissed = false;
};

// The threads of one startThreadsAhead. Never freed once serving: a start
// of the library may come until the process ends.
struct Group {
  LibraryStart isTheLibrarys = nullptr;
  std::size_t stackSize = 0;
  std::mutex lock;
  std::condition_variable handedOver;
  std::vector<ThreadAhead*> waiting;
  Group* next = nullptr;
};

// The serving groups, the latest first; set before any of a group's
// threads can be taken.
std::atomic<Group*> serving{nullptr};

void* runWhenHandedOver(void* self) {
  auto* ahead = static_cast<ThreadAhead*>(self);
  {
    std::unique_lock<std::mutex> held(ahead->group->lock);
    ahead->group->handedOver.wait(held, [ahead] { return ahead->routine != nullptr || ahead->dismissed; });
  }
  void* (*const routine)(void*) = ahead->routine;
  void* const argument = ahead->argument;
  if (routine != nullptr) {
    pthread_sigmask(SIG_SETMASK, &ahead->signalMask, nullptr);
    if (ahead->processorsKnown) sched_setaffinity(0, sizeof ahead->processors, &ahead->processors);
  }
  delete ahead;
  return routine != nullptr ? routine(argument) : nullptr;
}

// The stack a start asks for: its attributes', or the process's default.
std::size_t askedStack(const pthread_attr_t* attributes) {
  std::size_t size = 0;
  if (attributes != nullptr) {
    pthread_attr_getstacksize(attributes, &size);
    return size;
  }
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) != 0) return static_cast<std::size_t>(-1);
  pthread_attr_getstacksize(&defaults, &size);
  pthread_attr_destroy(&defaults);
  return size;
}

// Ends the group's waiting threads and waits for them.
void dismiss(Group& group, const std::vector<pthread_t>& started) {
  {
    const std::lock_guard<std::mutex> held(group.lock);
    for (ThreadAhead* ahead : group.waiting) ahead->dismissed = true;
    group.waiting.clear();
  }
  group.handedOver.notify_all();
  for (const pthread_t id : started) pthread_join(id, nullptr);
}

}  // namespace

std::error_code startThreadsAhead(LibraryStart isTheLibrarys, std::size_t count, std::size_t stackSize) {
  auto* group = new Group;
  group->isTheLibrarys = isTheLibrarys;
  group->stackSize = stackSize;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (const int refused = pthread_attr_setstacksize(&attributes, stackSize)) {
    pthread_attr_destroy(&attributes);
    delete group;
    return {refused, std::generic_category()};
  }
  // While they wait, the process's signals go to its other threads: a new
  // thread takes the mask of the thread that starts it, here every signal
  // blocked. Each takes the mask of the start it serves.
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  std::error_code failure;
  std::vector<pthread_t> started;
  for (std::size_t i = 0; i < count; ++i) {
    auto* ahead = new ThreadAhead;
    ahead->group = group;
    // The process's own pthread_create: a refusal is counted as every other.
    if (const int refused = pthread_create(&ahead->id, &attributes, &runWhenHandedOver, ahead)) {
      delete ahead;
      failure = std::error_code(refused, std::generic_category());
      break;
    }
    started.push_back(ahead->id);
    const std::lock_guard<std::mutex> held(group->lock);
    group->waiting.push_back(ahead);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  if (failure) {
    dismiss(*group, started);
    delete group;
    return failure;
  }
  group->next = serving.load(std::memory_order_acquire);
  while (!serving.compare_exchange_weak(group->next, group, std::memory_order_acq_rel)) {
  }
  return {};
}

std::size_t threadsAheadWaiting() {
  std::size_t waiting = 0;
  for (Group* group = serving.load(std::memory_order_acquire); group != nullptr; group = group->next) {
    const std::lock_guard<std::mutex> held(group->lock);
    waiting += group->waiting.size();
  }
  return waiting;
}

bool serveFromThreadsAhead(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                           void* argument) {
  Group* group = serving.load(std::memory_order_acquire);
  while (group != nullptr && !group->isTheLibrarys(routine)) group = group->next;
  if (group == nullptr) return false;
  int detachState = PTHREAD_CREATE_JOINABLE;
  if (attributes != nullptr) pthread_attr_getdetachstate(attributes, &detachState);
  const std::size_t stack = askedStack(attributes);
  // What the new thread would have taken from the thread that starts it.
  sigset_t signalMask;
  pthread_sigmask(SIG_SETMASK, nullptr, &signalMask);
  cpu_set_t processors;
  const bool processorsKnown = sched_getaffinity(0, sizeof processors, &processors) == 0;
  for (; group != nullptr; group = group->next) {
    if (!group->isTheLibrarys(routine) || stack > group->stackSize) continue;
    pthread_t id{};
    {
      const std::lock_guard<std::mutex> held(group->lock);
      if (group->waiting.empty()) continue;
      ThreadAhead* ahead = group->waiting.back();
      group->waiting.pop_back();
      id = ahead->id;
      ahead->signalMask = signalMask;
      ahead->processors = processors;
      ahead->processorsKnown = processorsKnown;
      ahead->argument = argument;
      ahead->routine = routine;
    }
    group->handedOver.notify_all();
    if (detachState == PTHREAD_CREATE_DETACHED) pthread_detach(id);
    *thread = id;
    return true;
  }
  return false;
}

}  // namespace tes
