#pragma once
// Starting a thread can fail long after start-up: the user's other
// processes may by then hold all that the process limit (ulimit -u)
// allows, or memory for the thread's stack may be missing. QThread::start
// then only warns and leaves the thread unstarted, so whatever waits for
// the thread's end waits for ever. The programs start their threads
// through startThread and end the action that needed one with
// tellThreadStartFailure: a box naming the system's reason, nothing of the
// action done, the window usable again.

#include <QString>

#include <system_error>

class QThread;
class QWidget;

namespace tes {

// Starts `thread` (QThread::start); the system's reason where no thread
// could be started, an empty code where it runs or has already ended.
std::error_code startThread(QThread& thread);

// What the user's process limit has to do with a thread that could not be
// started: "no thread can be started past the user's process limit, ulimit
// -u N" where the kernel holds the process to one, else "no thread could be
// started".
QString threadStartNote();

// The box for an action that could not start its thread: critical, one Ok,
// "<action> could not start: no thread could be started (<the system's
// reason>)." and, where the user's process limit holds the process, the
// limit and that nothing was lost.
void tellThreadStartFailure(const QString& title, const QString& action, std::error_code reason,
                            QWidget* parent = nullptr);

}  // namespace tes
