// A stand-in for the help viewer in tests: appends one line with its
// arguments to the log named by TES_ASSISTANT_STUB_LOG, then copies every
// byte of its standard input to the same log with ".in" appended, until the
// input ends. With TES_ASSISTANT_STUB_THREADS=N it first starts threads
// until it has N, as the real viewer does before its window; where one
// cannot start it says so as Qt does and then waits for ever, reading
// nothing, as the real viewer waits for its bus thread. Which of the two
// it came to is the log's next line: "threads started" or "waiting for a
// thread".
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void* holdForEver(void*) {
  for (;;) pause();
}

void logLine(const char* log, const char* line) {
  if (FILE* file = std::fopen(log, "a")) {
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
  }
}

void startThreadsOrWaitForEver(const char* log, int threads) {
  for (int i = 1; i < threads; ++i) {
    pthread_t thread;
    const int refused = pthread_create(&thread, nullptr, holdForEver, nullptr);
    if (refused == 0) continue;
    std::fprintf(stderr, "QThread::start: Thread creation error (%s)\n", std::strerror(refused));
    std::fflush(stderr);
    logLine(log, "waiting for a thread");
    for (;;) pause();
  }
  logLine(log, "threads started");
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("TES_ASSISTANT_STUB_LOG");
  if (!log) return 2;
  if (FILE* args = std::fopen(log, "a")) {
    std::fputs("start", args);
    for (int i = 1; i < argc; ++i) {
      std::fputc('|', args);
      std::fputs(argv[i], args);
    }
    std::fputc('\n', args);
    std::fclose(args);
  }
  if (const char* threads = std::getenv("TES_ASSISTANT_STUB_THREADS")) startThreadsOrWaitForEver(log, std::atoi(threads));
  FILE* in = std::fopen((std::string(log) + ".in").c_str(), "ab");
  if (!in) return 3;
  int c;
  while ((c = std::getchar()) != EOF) {
    std::fputc(c, in);
    std::fflush(in);
  }
  std::fclose(in);
  return 0;
}
