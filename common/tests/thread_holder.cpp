// Holds threads for the process-limit tests, as a user's other programs
// do: "thread_holder N" runs with N threads (its main thread and N-1 it
// starts) until it is ended, and writes "holding N" once they all run.
// Where a thread cannot be started it writes why and ends with exit code 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

[[noreturn]] void holdForEver() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
  for (int i = 1; i < threads; ++i) {
    try {
      std::thread(holdForEver).detach();
    } catch (const std::system_error& failure) {
      std::printf("thread %d not started: %s\n", i + 1, failure.what());
      return 2;
    }
  }
  std::printf("holding %d\n", threads);
  std::fflush(stdout);
  holdForEver();
}
