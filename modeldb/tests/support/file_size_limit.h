#pragma once
// Limits the size of the files this program may write for the length of a
// test, as `ulimit -f` does for a user's session. A write past the limit
// fails (EFBIG) instead of ending the program.

#include <csignal>

#include <sys/resource.h>

namespace tes::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    active_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    active_ = active_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool isActive() const { return active_; }

 private:
  struct rlimit previous_ {};
  void (*previousHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

}  // namespace tes::test
