#pragma once
// A child of a test (a death test's) that becomes a user of its own under
// the user's process limit (ulimit -u): the kernel counts that user's
// processes and threads, the child's own alone, and refuses every new
// thread past the limit. Only root may (test::unusedUserId). And the box a
// thread that could not start shows there, as the child writes it.

#include "common/testsupport/regex_literal.h"
#include "common/testsupport/system_message.h"

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace Tessura::test {

// Becomes `user` under a process limit of `limit` (a later raise up to
// 4096 needs no privilege); the child ends with exit code 90 where it
// cannot.
inline void becomeUserUnderLimit(uid_t user, rlim_t limit) {
  const rlimit processes{limit, 4096};
  if (setrlimit(RLIMIT_NPROC, &processes) != 0 || setgroups(0, nullptr) != 0 ||
      setgid(static_cast<gid_t>(user)) != 0 || setuid(user) != 0)
    std::_Exit(90);
}

// Room again; the child ends with exit code 91 where it cannot.
inline void raiseProcessLimit() {
  const rlimit processes{4096, 4096};
  if (setrlimit(RLIMIT_NPROC, &processes) != 0) std::_Exit(91);
}

// The line "box [<title>] <action> could not start: no thread can be
// started past the user's process limit, ulimit -u <limit> (<the system's
// text for EAGAIN>).|Nothing was lost. Try again once the user's other
// programs hold fewer processes and threads.", as the death tests' regular
// expressions (POSIX extended) match it.
inline std::string threadStartBoxPattern(const std::string& title, const std::string& action, long limit) {
  return tes::test::extendedRegexLiteral("box [" + title + "] " + action +
                                         " could not start: no thread can be started past the user's process "
                                         "limit, ulimit -u " +
                                         std::to_string(limit) + " (" +
                                         tes::test::systemMessage(EAGAIN).toStdString() +
                                         ").|Nothing was lost. Try again once the user's other programs hold "
                                         "fewer processes and threads.") +
         "\n";
}

}  // namespace Tessura::test
