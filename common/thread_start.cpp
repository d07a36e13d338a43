#include "common/thread_start.h"

#include "common/process_threads.h"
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

QString noteFor(const ProcessLimit& limit) {
  return limit.enforced
             ? QStringLiteral("no thread can be started past the user's process limit, ulimit -u %1").arg(limit.limit)
             : QStringLiteral("no thread could be started");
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

QString threadStartNote() { return noteFor(processLimit()); }

void tellThreadStartFailure(const QString& title, const QString& action, std::error_code reason, QWidget* parent) {
  Prompter::Message box;
  box.icon = Prompter::Icon::Critical;
  box.title = title;
  const ProcessLimit limit = processLimit();
  box.text = QStringLiteral("%1 could not start: %2 (%3).")
                 .arg(action, noteFor(limit), QString::fromLocal8Bit(reason.message().c_str()));
  box.informativeText = limit.enforced ? QStringLiteral("Nothing was lost. Try again once the user's other "
                                                        "programs hold fewer processes and threads.")
                                       : QStringLiteral("Nothing was lost. Try again later.");
  box.plainText = true;
  box.parent = parent;
  Prompter::current().ask(box);
}

}  // namespace tes
