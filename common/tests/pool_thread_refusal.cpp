// Preloaded into a program by the tests (LD_PRELOAD): the system refuses
// the threads that VTK's pool (TBB) starts, and no other, once it has
// started TES_POOL_THREADS_ALLOWED of them (none where it is not set), as
// where the user's other programs take the room between the program's
// count of it and the pool's start. The program's own watch of thread starts, which
// stands in front of every library, asks this one as the next.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

bool startedByThePool(void* (*routine)(void*)) {
  Dl_info library{};
  return dladdr(reinterpret_cast<void*>(routine), &library) != 0 && library.dli_fname != nullptr &&
         std::strstr(library.dli_fname, "libtbb") != nullptr;
}

long allowedStarts() {
  const char* text = std::getenv("TES_POOL_THREADS_ALLOWED");
  long allowed = 0;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), allowed);
  return allowed;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
  static const auto next = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = allowedStarts();
  static std::atomic<long> started{0};
  if (startedByThePool(routine) && started.fetch_add(1) >= allowed) return EAGAIN;
  return next != nullptr ? next(thread, attributes, routine, argument) : ENOSYS;
}
