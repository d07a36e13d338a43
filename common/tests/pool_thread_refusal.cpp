// Preloaded into a program by the tests (LD_PRELOAD): the system refuses
// every thread that VTK's pool (TBB) starts and no other, as where the
// user's other programs take the room between the program's count of it
// and the pool's start. The program's own watch of thread starts, which
// stands in front of every library, asks this one as the next.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace {

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

bool startedByThePool(void* (*routine)(void*)) {
  Dl_info library{};
  return dladdr(reinterpret_cast<void*>(routine), &library) != 0 && library.dli_fname != nullptr &&
         std::strstr(library.dli_fname, "libtbb") != nullptr;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
  static const auto next = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  if (startedByThePool(routine)) return EAGAIN;
  return next != nullptr ? next(thread, attributes, routine, argument) : ENOSYS;
}
