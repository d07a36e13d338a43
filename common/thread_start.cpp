#include "common/thread_start.h"

#include "common/prompter.h"

#include <QThread>

#include <thread>

namespace tes {

namespace {

bool hasStarted(const QThread& thread) { return thread.isRunning() || thread.isFinished(); }

// QThread keeps pthread_create's reason to its warning; a thread started
// here at once meets the same.
std::error_code reasonNoThreadStarts() {
  try {
    std::thread probe([] {});
    probe.join();
  } catch (const std::system_error& failure) {
    return failure.code();
  }
  return {};
}

enum class MetLimit { none, user, cgroup };

// Of the limits that hold the process, the one that leaves it the least
// room: a thread of another program may have ended since the refusal, but
// not so many that the other limit became the tighter. A cgroup's limit
// alone (root's, whom no process limit holds) is named only where it is
// full: a service manager gives most cgroups one far above their use, and
// a start refused for want of memory has nothing to do with it.
MetLimit metLimit(const ThreadStartLimits& limits) {
  const bool user = limits.user.enforced;
  const bool cgroup = limits.cgroup.limited;
  if (user && cgroup)
    return limits.cgroup.room() < limits.user.room() - limits.ownThreads ? MetLimit::cgroup : MetLimit::user;
  if (user) return MetLimit::user;
  return cgroup && limits.cgroup.room() <= 0 ? MetLimit::cgroup : MetLimit::none;
}

}  // namespace

std::error_code startThread(QThread& thread) {
  thread.start();
  if (hasStarted(thread)) return {};
  std::error_code reason = reasonNoThreadStarts();
  if (!reason) {
    // A thread of the user's ended in between: the room is back.
    thread.start();
    if (hasStarted(thread)) return {};
    // What pthread_create answers where the system lacks what a thread needs.
    reason = std::make_error_code(std::errc::resource_unavailable_try_again);
  }
  return reason;
}

ThreadStartLimits ThreadStartLimits::now() {
  ThreadStartLimits limits;
  limits.user = processLimit();
  limits.ownThreads = ownThreadCount();
  limits.cgroup = cgroupProcessLimit();
  return limits;
}

QString threadStartNote(const ThreadStartLimits& limits) {
  switch (metLimit(limits)) {
    case MetLimit::user:
      return QStringLiteral("no thread can be started past the user's process limit, ulimit -u %1")
          .arg(limits.user.limit);
    case MetLimit::cgroup:
      return QStringLiteral("no thread can be started past the process limit of the program's cgroup, pids.max %1")
          .arg(limits.cgroup.limit);
    case MetLimit::none:
      break;
  }
  return QStringLiteral("no thread could be started");
}

QString threadStartNote() { return threadStartNote(ThreadStartLimits::now()); }

void tellThreadStartFailure(const QString& title, const QString& action, std::error_code reason, QWidget* parent) {
  Prompter::Message box;
  box.icon = Prompter::Icon::Critical;
  box.title = title;
  const ThreadStartLimits limits = ThreadStartLimits::now();
  box.text = QStringLiteral("%1 could not start: %2 (%3).")
                 .arg(action, threadStartNote(limits), QString::fromLocal8Bit(reason.message().c_str()));
  switch (metLimit(limits)) {
    case MetLimit::user:
      box.informativeText =
          QStringLiteral("Nothing was lost. Try again once the user's other programs hold fewer processes and threads.");
      break;
    case MetLimit::cgroup:
      box.informativeText = QStringLiteral(
          "Nothing was lost. Try again once the programs of the cgroup hold fewer processes and threads.");
      break;
    case MetLimit::none:
      box.informativeText = QStringLiteral("Nothing was lost. Try again later.");
      break;
  }
  box.plainText = true;
  box.parent = parent;
  Prompter::current().ask(box);
}

}  // namespace tes
