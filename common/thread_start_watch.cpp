/*
 * Puts a pthread_create in front of the next one: a start goes first to the threads started ahead,
 * then to the next definition, and a nonzero result is noted in two process-wide atomics.
 * refusedThreadStarts reads them, so a caller can compare the count before and after a step.
 * unstartedThreadsRefusal words the message.
 */
#include "common/thread_start_watch.h"

#include "common/thread_start.h"
#include "common/threads_started_ahead.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> refusedCount{0};
std::atomic<int> lastRefusal{0};

// The definition this one stands in front of: the C library's, or a
// sanitizer's that stands in front of that.
ThreadStart nextThreadStart() {
  static const auto next = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
  if (tes::serveFromThreadsAhead(thread, attributes, routine, argument)) return 0;
  const ThreadStart next = nextThreadStart();
  // Without a next definition the start fails with ENOSYS, which counts as a refusal too.
  const int result = next != nullptr ? next(thread, attributes, routine, argument) : ENOSYS;
  if (result != 0) {
    // Stored before the count rises, so a reader that finds a count above 0 also finds a reason.
    lastRefusal.store(result);
    refusedCount.fetch_add(1);
  }
  return result;
}

namespace tes {

RefusedThreadStarts refusedThreadStarts() {
  RefusedThreadStarts refused;
  refused.count = refusedCount.load();
  if (refused.count > 0) refused.lastReason = std::error_code(lastRefusal.load(), std::generic_category());
  return refused;
}

std::string unstartedThreadsRefusal(const std::string& program, const std::string& what, std::error_code reason) {
  return "Not enough processes: " + program + " could not start " + what + ": " +
         threadStartNote().toLocal8Bit().toStdString() + " (" + reason.message() + ").";
}

}  // namespace tes
