// A stand-in for the help viewer in tests: appends one line with its
// arguments to the log named by TES_ASSISTANT_STUB_LOG, then copies every
// byte of its standard input to the same log with ".in" appended, until the
// input ends.
#include <cstdio>
#include <cstdlib>
#include <string>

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
