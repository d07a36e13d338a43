#pragma once
// Past the user's process limit (ulimit -u) the threads that Qt and the
// GL driver start for themselves fail where only a warning, or nothing,
// says so, and whatever waits for them then waits for ever: Qt's session
// bus, the driver's first frame. Every thread of the process is started
// through pthread_create, which this piece stands in front of (the
// program's own definition comes before the C library's for every library
// of the process), counting the starts the system refused; start-up asks
// it after each library's threads should have come. A library whose
// threads were started ahead (threads_started_ahead.h) gets them here.

#include <string>
#include <system_error>

namespace tes {

// The thread starts of the whole process that the system refused so far,
// and the reason of the last.
struct RefusedThreadStarts {
  long count = 0;
  std::error_code lastReason;
};

RefusedThreadStarts refusedThreadStarts();

// Why a program cannot start where threads a library needs could not:
// "Not enough processes: <program> could not start <what>: no thread can
// be started past the user's process limit, ulimit -u N (<reason>).".
std::string unstartedThreadsRefusal(const std::string& program, const std::string& what, std::error_code reason);

}  // namespace tes
