// Preloaded into a program by the tests (LD_PRELOAD): the system refuses
// the threads of VTK's pool, and no other, once TES_POOL_THREADS_ALLOWED of
// them started (none where it is not set), as where the user's other
// programs take the room between the program's count of it and the pool's
// threads. The pool's threads are those the program starts for it at
// start-up, with a start routine of the program's own file (the program
// starts its other threads through std::thread and QThread, whose routines
// are their libraries'), and any that TBB would start itself, with a
// routine of its own library. While the file TES_ALL_THREADS_REFUSED_WHILE
// names exists, the system refuses every thread start, as where the user's
// other programs fill the process limit; each such refusal is written on
// standard error with the library of its start routine ("refused a thread
// start of libstdc++.so.6"). The program's own watch of thread starts,
// which stands in front of every library, asks this one as the next.
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

bool startedForThePool(void* (*routine)(void*)) {
  Dl_info library{};
  link_map* object = nullptr;
  if (dladdr1(reinterpret_cast<void*>(routine), &library, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0)
    return false;
  // The program's own file is the one object the loader keeps without a name.
  if (object != nullptr && object->l_name != nullptr && object->l_name[0] == '\0') return true;
  return library.dli_fname != nullptr && std::strstr(library.dli_fname, "libtbb") != nullptr;
}

long allowedStarts() {
  const char* text = std::getenv("TES_POOL_THREADS_ALLOWED");
  long allowed = 0;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), allowed);
  return allowed;
}

bool everyStartRefused() {
  static const char* const path = std::getenv("TES_ALL_THREADS_REFUSED_WHILE");
  struct stat seen {};
  return path != nullptr && *path != '\0' && stat(path, &seen) == 0;
}

// One write, without the allocator: the refused start may come from any
// thread, at any point of the program.
void tellRefused(void* (*routine)(void*)) {
  Dl_info library{};
  const char* name = "the program";
  if (dladdr(reinterpret_cast<void*>(routine), &library) != 0 && library.dli_fname != nullptr &&
      library.dli_fname[0] != '\0') {
    const char* slash = std::strrchr(library.dli_fname, '/');
    name = slash != nullptr ? slash + 1 : library.dli_fname;
  }
  char line[256] = "refused a thread start of ";
  std::strncat(line, name, sizeof line - std::strlen(line) - 2);
  std::strcat(line, "\n");
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
  static const auto next = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = allowedStarts();
  static std::atomic<long> started{0};
  if (everyStartRefused()) {
    tellRefused(routine);
    return EAGAIN;
  }
  if (startedForThePool(routine) && started.fetch_add(1) >= allowed) return EAGAIN;
  return next != nullptr ? next(thread, attributes, routine, argument) : ENOSYS;
}
