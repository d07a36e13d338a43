#pragma once
// A session bus that takes every connection and never answers, as a stuck
// bus daemon: a listening Unix socket of the test's own, in its folder,
// whose connections the kernel takes and nobody reads. And a program
// started on a display beside it, as a user of such a desktop meets it.

#include "common/testsupport/own_display.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tes::test {

class SilentBus {
 public:
  // The socket `name` in `folder`, which must be short enough for a socket's path.
  SilentBus(const QString& folder, const QString& name = QStringLiteral("bus")) {
    path_ = folder + QLatin1Char('/') + name;
    const QByteArray file = QFile::encodeName(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (file.size() >= static_cast<int>(sizeof address.sun_path)) return;
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 64) == 0;
  }
  ~SilentBus() {
    if (fd_ >= 0) ::close(fd_);
    if (listening_) QFile::remove(path_);
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // Where it could not be made, the test machinery failed.
  bool listening() const { return listening_; }
  // For DBUS_SESSION_BUS_ADDRESS.
  QString address() const { return QStringLiteral("unix:path=") + path_; }

 private:
  QString path_;
  int fd_ = -1;
  bool listening_ = false;
};

// How a program started beside a bus went: its window (whole title
// matching) within 60 s, or its end; what it wrote on standard error.
struct StartBesideBus {
  bool windowShown = false;
  QString howItEnded;
  QString errors;
};

inline StartBesideBus startBesideBus(const OwnDisplay& display, const QString& program, const QString& folder,
                                     const QString& windowTitle, const QMap<QString, QString>& settings) {
  StartBesideBus seen;
  ProgramOnDisplay started(display, program, folder, 0, settings);
  if (!started.waitForStarted()) {
    ADD_FAILURE() << "test machinery: " << program.toStdString() << " did not start";
    return seen;
  }
  seen.windowShown = watchForWindow(started, display, windowTitle);
  seen.howItEnded = started.howItEnded();
  seen.errors = started.errors();
  return seen;
}

// Beside a bus that never answers, the program's window within a minute
// (in practice a few seconds), and its one line on standard error naming
// the bus and that it goes on without it; beside no bus, the window with
// no word of a bus.
inline void expectWindowBesideBus(const OwnDisplay& display, const QString& program, const QString& name,
                                  const QString& folder, const QString& windowTitle) {
  const SilentBus bus(folder);
  ASSERT_TRUE(bus.listening()) << "test machinery: no socket for the silent bus in " << folder.toStdString();
  const QRegularExpression goesOnWithout(
      QStringLiteral("(?m)^%1 goes on without the session bus: the bus at %2 \\(DBUS_SESSION_BUS_ADDRESS\\) took the "
                     "connection but did not answer within 5 s\\.$")
          .arg(name, QRegularExpression::escape(bus.address())));
  struct Case {
    const char* what;
    QMap<QString, QString> settings;
    bool silent;
  };
  const Case cases[] = {
      {"a bus that never answers", {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address()}}, true},
      {"no bus", {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString()}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StartBesideBus seen = startBesideBus(display, program, folder, windowTitle, c.settings);
    EXPECT_TRUE(seen.windowShown) << seen.howItEnded.toStdString() << ": " << seen.errors.toStdString();
    EXPECT_EQ(goesOnWithout.match(seen.errors).hasMatch(), c.silent) << seen.errors.toStdString();
    if (!c.silent) {
      EXPECT_FALSE(seen.errors.contains(QStringLiteral("session bus"))) << seen.errors.toStdString();
    }
  }
}

}  // namespace tes::test
