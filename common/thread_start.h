#pragma once
// Starting a thread can fail long after start-up: the user's other
// processes may by then hold all that the process limit (ulimit -u)
// allows, or memory for the thread's stack may be missing. QThread::start
// then only warns and leaves the thread unstarted, so whatever waits for
// the thread's end waits for ever. The programs start their threads
// through startThread and end the action that needed one with
// tellThreadStartFailure: a box naming the system's reason, nothing of the
// action done, the window usable again.

#include "common/process_threads.h"

#include <QString>

#include <system_error>

class QThread;
class QWidget;

namespace tes {

// Starts `thread` (QThread::start); the system's reason where no thread
// could be started, an empty code where it runs or has already ended.
std::error_code startThread(QThread& thread);

// The limits that hold the number of the process's threads, as a thread
// start that failed finds them.
struct ThreadStartLimits {
  ProcessLimit user;  // ulimit -u
  long ownThreads = 1;
  CgroupProcessLimit cgroup;  // pids.max

  // Both, read now.
  static ThreadStartLimits now();
};

// The limit a thread that could not be started met: the one of the two
// that leaves the process the least room (a cgroup's alone only where it
// is full), "no thread can be started past
// the user's process limit, ulimit -u N" or "no thread can be started past
// the process limit of the program's cgroup, pids.max N"; "no thread could
// be started" where neither holds the process.
QString threadStartNote(const ThreadStartLimits& limits);
QString threadStartNote();

// The box for an action that could not start its thread: critical, one Ok,
// "<action> could not start: <the note> (<the system's reason>)." and that
// nothing was lost, and when to try again: once the user's other programs,
// or the programs of the cgroup, hold fewer processes and threads.
void tellThreadStartFailure(const QString& title, const QString& action, std::error_code reason,
                            QWidget* parent = nullptr);

}  // namespace tes
