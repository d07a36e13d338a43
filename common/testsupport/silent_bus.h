#pragma once
// Session buses of the test's own, as a user's desktop may have them: one
// that takes every connection and never answers (a stuck bus daemon), one
// that answers the authentication, and the broken ones between (a garbage
// line, bytes without a line end, a connection closed unanswered), at a Unix
// socket or a TCP port on loopback. And a program started on a display
// beside them, as a user of such a desktop meets it.

#include "common/testsupport/own_display.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tes::test {

class SilentBus {
 public:
  // The socket `name` in `folder`, which must be short enough for a socket's
  // path; at most `backlog` connections wait in its queue.
  SilentBus(const QString& folder, const QString& name = QStringLiteral("bus"), int backlog = 64) {
    path_ = folder + QLatin1Char('/') + name;
    const QByteArray file = QFile::encodeName(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (file.size() >= static_cast<int>(sizeof address.sun_path)) return;
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, backlog) == 0;
    address_ = address;
  }
  ~SilentBus() {
    for (const int waiting : queued_) ::close(waiting);
    if (fd_ >= 0) ::close(fd_);
    if (listening_) QFile::remove(path_);
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // Where it could not be made, the test machinery failed.
  bool listening() const { return listening_; }
  // For DBUS_SESSION_BUS_ADDRESS.
  QString address() const { return QStringLiteral("unix:path=") + path_; }

  // Connects to it until its queue is full: the next connection waits, as
  // at a daemon that stopped taking them. False where it could not be filled.
  bool fillQueue() {
    for (int tries = 0; tries < 4096; ++tries) {
      const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (client < 0) return false;
      if (::connect(client, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0) {
        queued_.push_back(client);
        continue;
      }
      const bool full = errno == EAGAIN;
      ::close(client);
      return full;
    }
    return false;
  }

 private:
  QString path_;
  int fd_ = -1;
  bool listening_ = false;
  sockaddr_un address_{};
  std::vector<int> queued_;
};

// What a ScriptedBus does with each connection it takes.
struct BusScript {
  BusScript(std::string answer = std::string(), bool thenClose = false, std::string nonce = std::string())
      : answer(std::move(answer)), thenClose(thenClose), nonce(std::move(nonce)) {}

  // Sent once the client's first line has come (nothing where empty).
  std::string answer;
  // The connection is then closed; else it is held until the bus goes.
  bool thenClose;
  // Bytes the client must send before its line (a "nonce-tcp:" bus's
  // nonce); a client that does not is closed unanswered.
  std::string nonce;
};

// Where a ScriptedBus listens.
enum class BusPlace { UnixPath, UnixAbstract, Tcp };

// A bus that takes every connection and plays its script on each, one
// after the other, on a thread of its own.
class ScriptedBus {
 public:
  // A Unix socket at the path `name` (UnixPath), of the abstract name
  // `name` (UnixAbstract), or a free TCP port on 127.0.0.1 (Tcp, `name`
  // unused).
  ScriptedBus(BusPlace place, const std::string& name, BusScript script) : script_(std::move(script)) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;
    if (place == BusPlace::Tcp) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof address;
      if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
      address_ = "tcp:host=127.0.0.1,port=" + std::to_string(ntohs(address.sin_port));
    } else {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::size_t offset = place == BusPlace::UnixAbstract ? 1 : 0;
      if (name.empty() || name.size() + offset >= sizeof address.sun_path) return;
      std::memcpy(address.sun_path + offset, name.data(), name.size());
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size())) != 0)
        return;
      path_ = offset == 0 ? name : std::string();
      address_ = (offset == 0 ? "unix:path=" : "unix:abstract=") + name;
    }
    if (::listen(fd_, 16) != 0) return;
    listening_ = true;
    server_ = std::thread([this] { serve(); });
  }
  ~ScriptedBus() {
    if (server_.joinable()) {
      const ssize_t written = ::write(stop_[1], "s", 1);
      static_cast<void>(written);
      server_.join();
    }
    for (const int held : held_) ::close(held);
    for (const int end : {fd_, stop_[0], stop_[1]})
      if (end >= 0) ::close(end);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  ScriptedBus(const ScriptedBus&) = delete;
  ScriptedBus& operator=(const ScriptedBus&) = delete;

  // Where it could not be made, the test machinery failed.
  bool listening() const { return listening_; }
  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  // The connections it has taken so far.
  int connections() const { return connections_.load(); }

 private:
  BusScript script_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  bool listening_ = false;
  std::string path_;
  std::string address_;
  std::atomic<int> connections_{0};
  std::vector<int> held_;
  std::thread server_;

  // Whether `fd` is readable before the bus is told to stop.
  bool readable(int fd) const {
    pollfd watched[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0)
      if (errno != EINTR) return false;
    return watched[1].revents == 0;
  }

  void serve() {
    while (readable(fd_)) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      if (play(client) && !script_.thenClose)
        held_.push_back(client);
      else
        ::close(client);
    }
  }

  // Reads the client's first line and answers it; false where the client
  // sent another nonce or closed first.
  bool play(int client) {
    std::string heard;
    while (heard.find("\r\n") == std::string::npos) {
      char buffer[256];
      if (!readable(client)) return false;
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) return false;
      heard.append(buffer, static_cast<std::size_t>(got));
    }
    if (heard.compare(0, script_.nonce.size(), script_.nonce) != 0) return false;
    return script_.answer.empty() ||
           ::send(client, script_.answer.data(), script_.answer.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(script_.answer.size());
  }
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

// Beside the bus address `address` (DBUS_SESSION_BUS_ADDRESS), the
// program's window within a minute, and `line` whole among the lines of its
// standard error.
inline void expectWindowAndLineBesideBus(const OwnDisplay& display, const QString& program, const QString& folder,
                                         const QString& windowTitle, const QString& address, const QString& line) {
  SCOPED_TRACE(address.toStdString());
  const StartBesideBus seen = startBesideBus(display, program, folder, windowTitle,
                                             {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address}});
  EXPECT_TRUE(seen.windowShown) << seen.howItEnded.toStdString() << ": " << seen.errors.toStdString();
  EXPECT_TRUE(seen.errors.split(QLatin1Char('\n')).contains(line))
      << "expected the line\n" << line.toStdString() << "\nin\n" << seen.errors.toStdString();
}

}  // namespace tes::test
