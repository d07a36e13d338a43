#include "common/widgets/library_threads.h"

#include "common/thread_start_watch.h"
#include "common/widgets/session_bus_check.h"
#include "common/widgets/start_refusal.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace tes {

namespace {

// The bus was asked before the application was made
// (setAsideSilentSessionBus) and answered, or no bus is set; a bus that
// answers takes milliseconds. One that went silent since holds Qt's call,
// and every later call of the process waits behind it: no window could
// come. Longer than libdbus's own wait for a reply (25 s), so that where
// libdbus gives up, the program goes on without the bus as Qt does.
constexpr int kMostWaitForBusMs = 30000;

// Qt's bus thread is started by the first call for the session bus, which
// then waits for it; made on a thread of its own, a thread that never
// started shows as a refused start instead.
std::string startSessionBusThread(const std::string& program) {
  const std::string what = "Qt's session-bus thread";
  const long refusedBefore = refusedThreadStarts().count;
  const auto connected = std::make_shared<std::atomic<bool>>(false);
  try {
    // Detached: where the bus thread never starts, it waits for ever.
    std::thread([connected] {
      QDBusConnection::sessionBus();
      connected->store(true);
    }).detach();
  } catch (const std::system_error& failure) {
    return unstartedThreadsRefusal(program, what, failure.code());
  }
  QElapsedTimer waited;
  waited.start();
  while (!connected->load()) {
    const RefusedThreadStarts refused = refusedThreadStarts();
    if (refused.count > refusedBefore) return unstartedThreadsRefusal(program, what, refused.lastReason);
    if (waited.elapsed() >= kMostWaitForBusMs)
      return "The session bus does not answer: " + program + " waited " + std::to_string(kMostWaitForBusMs / 1000) +
             " s for the session bus at " + sessionBusAddressForMessages() +
             " (DBUS_SESSION_BUS_ADDRESS); no window can be shown without its answer.";
    QThread::msleep(2);
  }
  return std::string();
}

}  // namespace

std::string startQtThreads(const std::string& program) {
  // The application starts its reader of the display's events.
  const RefusedThreadStarts refused = refusedThreadStarts();
  if (refused.count > 0) return unstartedThreadsRefusal(program, "the threads of Qt's application", refused.lastReason);
  return startSessionBusThread(program);
}

void startLibraryThreads(const std::string& program, const QString& title,
                         const std::function<std::string()>& viewThreads) {
  const std::string qtRefusal = startQtThreads(program);
  if (!qtRefusal.empty()) {
    std::fprintf(stderr, "%s\n", qtRefusal.c_str());
    endRefusedStart(1);
  }
  const std::string viewRefusal = viewThreads ? viewThreads() : std::string();
  if (viewRefusal.empty()) return;
  std::fprintf(stderr, "%s\n", viewRefusal.c_str());
  std::fflush(stderr);
  tellStartRefusal(viewRefusal, title);
  endRefusedStart(1);
}

}  // namespace tes
