#pragma once
// Session buses of the test's own, as a user's desktop may have them: one
// that takes every connection and never answers (a stuck bus daemon), the
// reference bus daemon itself, and scripted ones between (one that takes
// the authentication and never replies to Hello, a garbage line, bytes
// without a line end, a connection closed unanswered), at a Unix socket or
// a TCP port on loopback. And a program started on a display beside them,
// as a user of such a desktop meets it.

#include "common/testsupport/own_display.h"
#include "common/widgets/bus_address.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QThread>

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
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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

// A bus's reply to the Hello call of serial 1, written as a bus writes it
// (little-endian, the client's unique name as its body): a method return,
// or where `error` the error org.freedesktop.DBus.Error.AccessDenied.
inline std::string helloReply(bool error = false) {
  std::string bytes;
  const auto pad = [&bytes](std::size_t alignment) {
    while (bytes.size() % alignment != 0) bytes += '\0';
  };
  const auto number = [&bytes, &pad](std::uint32_t value) {
    pad(4);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  const auto text = [&bytes, &number](const std::string& value) {
    number(static_cast<std::uint32_t>(value.size()));
    bytes += value + '\0';
  };
  const auto field = [&bytes, &pad](char code, char type) {
    pad(8);
    bytes += code;
    bytes += '\1';
    bytes += type;
    bytes += '\0';
  };
  const std::string body = error ? "no session here" : ":1.1";
  bytes += 'l';
  bytes += static_cast<char>(error ? 3 : 2);  // error or method return
  bytes += '\1';                               // no reply expected
  bytes += '\1';                               // version
  number(static_cast<std::uint32_t>(4 + body.size() + 1));
  number(1);  // serial
  number(0);  // fields' length, set below
  const std::size_t fields = bytes.size();
  if (error) {
    field(4, 's');
    text("org.freedesktop.DBus.Error.AccessDenied");
  }
  field(5, 'u');
  number(1);  // the serial replied to
  field(6, 's');
  text(":1.1");
  field(7, 's');
  text("org.freedesktop.DBus");
  field(8, 'g');
  bytes += std::string("\1s\0", 3);
  const auto length = static_cast<std::uint32_t>(bytes.size() - fields);
  for (std::size_t i = 0; i < 4; ++i) bytes[fields - 4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  pad(8);
  text(body);
  return bytes;
}

// What a ScriptedBus answers on each connection it takes, step by step as
// the client's lines come: the client's "AUTH EXTERNAL", its "AUTH
// ANONYMOUS" where the bus offered that, and its Hello call (after BEGIN).
// It agrees to pass file descriptors and answers CANCEL with "REJECTED
// EXTERNAL". At the first step whose answer is empty, and after the answer
// to Hello, it stops: it holds the connection until it goes, or closes it.
struct BusScript {
  BusScript(std::string toAuth = std::string(), std::string toHello = std::string(), bool thenClose = false)
      : toAuth(std::move(toAuth)), toHello(std::move(toHello)), thenClose(thenClose) {}

  std::string toAuth;
  std::string toHello;
  bool thenClose;
  // Bytes the client must send before anything (a "nonce-tcp:" bus's
  // nonce); a client that does not is closed unanswered.
  std::string nonce;
  std::string toAnonymous;
  // How long it takes to answer Hello.
  std::chrono::milliseconds helloDelay{0};
};

// The answers of a bus that works: "OK <guid>", and the reply to Hello.
inline BusScript workingBus() { return {"OK 0123456789abcdef0123456789abcdef\r\n", helloReply()}; }

// Where a ScriptedBus listens.
enum class BusPlace { UnixPath, UnixAbstract, Tcp };

// A bus that takes every connection and plays its script on each, one
// after the other, on a thread of its own.
class ScriptedBus {
 public:
  // A Unix socket at the path `name` (UnixPath), of the abstract name
  // `name` (UnixAbstract), or a TCP port on loopback (Tcp): at `name`
  // ("127.0.0.2:4000"), or where it is empty a free port of 127.0.0.1.
  ScriptedBus(BusPlace place, const std::string& name, BusScript script) : script_(std::move(script)) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;
    if (place == BusPlace::Tcp) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const std::size_t colon = name.find(':');
      if (colon != std::string::npos) {
        ::inet_pton(AF_INET, name.substr(0, colon).c_str(), &address.sin_addr);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(name.substr(colon + 1))));
      }
      socklen_t length = sizeof address;
      if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
      char host[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
      port_ = ntohs(address.sin_port);
      address_ = "tcp:host=" + std::string(host) + ",port=" + std::to_string(port_);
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
    if (::listen(fd_, 64) != 0) return;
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
  // A TCP bus's port.
  int port() const { return port_; }
  // The connections it has taken so far.
  int connections() const { return connections_.load(); }

 private:
  BusScript script_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  bool listening_ = false;
  int port_ = 0;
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
      if (play(client))
        held_.push_back(client);
      else
        ::close(client);
    }
  }

  // Adds to `heard` until it holds `count` bytes; false where the client
  // closed first or the bus goes.
  bool readUpTo(int client, std::string& heard, std::size_t count) const {
    while (heard.size() < count) {
      char buffer[256];
      if (!readable(client)) return false;
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) return false;
      heard.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  bool readLine(int client, std::string& heard, std::string& line) const {
    std::size_t end;
    while ((end = heard.find("\r\n")) == std::string::npos)
      if (!readUpTo(client, heard, heard.size() + 1)) return false;
    line = heard.substr(0, end);
    heard.erase(0, end + 2);
    return true;
  }

  // The client's first message, whole, by the lengths in its header.
  bool readMessage(int client, std::string& heard) const {
    if (!readUpTo(client, heard, 16)) return false;
    const auto number = [&heard](std::size_t at) {
      std::uint32_t value = 0;
      for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(heard[at + i]);
      return value;
    };
    const std::size_t length = (16 + number(12) + 7) / 8 * 8 + number(4);
    return readUpTo(client, heard, length);
  }

  bool send(int client, const std::string& bytes) const {
    return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // Plays the script on `client`; whether to hold the connection.
  bool play(int client) {
    std::string heard;
    if (!readUpTo(client, heard, script_.nonce.size() + 1)) return false;
    if (heard.compare(0, script_.nonce.size(), script_.nonce) != 0) return false;
    heard.erase(0, script_.nonce.size() + 1);  // and the credentials byte
    for (;;) {
      std::string line;
      if (!readLine(client, heard, line)) return false;
      std::string answer;
      const bool hello = line == "BEGIN";
      if (line.rfind("AUTH EXTERNAL", 0) == 0) {
        answer = script_.toAuth;
      } else if (line.rfind("AUTH ANONYMOUS", 0) == 0) {
        answer = script_.toAnonymous;
      } else if (line == "NEGOTIATE_UNIX_FD") {
        answer = "AGREE_UNIX_FD\r\n";
      } else if (line == "CANCEL") {
        answer = "REJECTED EXTERNAL\r\n";
      } else if (hello) {
        if (!readMessage(client, heard)) return false;
        std::this_thread::sleep_for(script_.helloDelay);
        answer = script_.toHello;
      }
      if (answer.empty()) return !script_.thenClose;
      if (!send(client, answer)) return false;
      if (hello) return !script_.thenClose;
    }
  }
};

// A mark for the processes a test starts, which no other test's name: a
// length of `sleep` of its own, well past any check, and short enough that
// processes a failing check leaves end within minutes.
inline std::string processMark() { return "600." + std::to_string(::getpid()); }

// A "unixexec:" entry whose program, a shell, starts two children running
// `sleep` of `mark` and holds the connection without a word; where
// `ignoresTerm`, the shell and its children ignore SIGTERM.
inline std::string busProgramWithChildren(const std::string& mark, bool ignoresTerm) {
  const std::string script = std::string(ignoresTerm ? "trap '' TERM; " : "") + "sleep " + mark + " & sleep " + mark;
  return "unixexec:path=sh,argv1=-c,argv2=" + escapedBusValue(script);
}

// The running processes of the machine with `argument` among their
// arguments.
inline int processesWithArgument(const std::string& argument) {
  int found = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    std::ifstream file("/proc/" + entry.toStdString() + "/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t from = 0;
    for (std::size_t end; (end = arguments.find('\0', from)) != std::string::npos; from = end + 1) {
      if (arguments.compare(from, end - from, argument) == 0) {
        ++found;
        break;
      }
    }
  }
  return found;
}

// The reference bus daemon (dbus-daemon, installed with the project's
// packages) of a session of the test's own, at the Unix socket `path`.
class RealBus {
 public:
  explicit RealBus(const QString& path) {
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--address=unix:path=") + path, QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(20000)) {
      failure_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
      return;
    }
    // It prints its address once it listens.
    QElapsedTimer waited;
    waited.start();
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running && waited.elapsed() < 20000)
      daemon_.waitForReadyRead(100);
    printed_ = QString::fromUtf8(daemon_.readLine()).trimmed().toStdString();
    if (printed_.empty()) failure_ = QStringLiteral("dbus-daemon printed no address");
    address_ = "unix:path=" + QFile::encodeName(path).toStdString();
  }
  ~RealBus() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
      daemon_.kill();
      daemon_.waitForFinished();
    }
  }
  RealBus(const RealBus&) = delete;
  RealBus& operator=(const RealBus&) = delete;

  // Why it does not run, as the test machinery's failure; empty where it runs.
  const QString& failure() const { return failure_; }
  // "unix:path=..." for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  // The address as the daemon prints it, with its "guid=".
  const std::string& printedAddress() const { return printed_; }

  // Whether the process `pid` is connected to it, waiting up to `waitMs`.
  bool hasClient(qint64 pid, int waitMs) const {
    const QString name = QStringLiteral("tes-test-") + QString::number(::getpid());
    bool found = false;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_), name);
      QElapsedTimer waited;
      waited.start();
      while (bus.isConnected() && !found && waited.elapsed() < waitMs) {
        const QStringList names = bus.interface()->registeredServiceNames().value();
        for (const QString& client : names)
          if (client.startsWith(QLatin1Char(':')) && bus.interface()->servicePid(client).value() == pid) found = true;
        if (!found) QThread::msleep(100);
      }
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
  }

 private:
  QProcess daemon_;
  QString failure_;
  std::string address_;
  std::string printed_;
};

// How a program started beside a bus went: its window (whole title
// matching) within 60 s, or its end; what it wrote on standard error;
// whether it was connected to `used` while its window showed.
struct StartBesideBus {
  bool windowShown = false;
  QString howItEnded;
  QString errors;
  bool connectedToUsed = false;
};

inline StartBesideBus startBesideBus(const OwnDisplay& display, const QString& program, const QString& folder,
                                     const QString& windowTitle, const QMap<QString, QString>& settings,
                                     const RealBus* used = nullptr) {
  StartBesideBus seen;
  ProgramOnDisplay started(display, program, folder, 0, settings);
  if (!started.waitForStarted()) {
    ADD_FAILURE() << "test machinery: " << program.toStdString() << " did not start";
    return seen;
  }
  seen.windowShown = watchForWindow(started, display, windowTitle);
  // Qt connects once its window's first widget asks for the bus.
  if (used && seen.windowShown) seen.connectedToUsed = used->hasClient(started.processId(), 20000);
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
// standard error; where `used` is given, the program connected to it.
inline void expectWindowAndLineBesideBus(const OwnDisplay& display, const QString& program, const QString& folder,
                                         const QString& windowTitle, const QString& address, const QString& line,
                                         const RealBus* used = nullptr) {
  SCOPED_TRACE(address.toStdString());
  const StartBesideBus seen = startBesideBus(display, program, folder, windowTitle,
                                             {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address}}, used);
  EXPECT_TRUE(seen.windowShown) << seen.howItEnded.toStdString() << ": " << seen.errors.toStdString();
  EXPECT_TRUE(seen.errors.split(QLatin1Char('\n')).contains(line))
      << "expected the line\n" << line.toStdString() << "\nin\n" << seen.errors.toStdString();
  if (used) {
    EXPECT_TRUE(seen.connectedToUsed) << "the program did not connect to the bus at " << used->address();
  }
}

// Beside twenty bus programs before a working bus, each starting children
// and ignoring SIGTERM with them, the program's window comes, the line
// names the programs, and the program connects to the working bus; no
// process of those programs is left.
inline void expectNoBusProgramLeft(const OwnDisplay& display, const QString& program, const QString& name,
                                   const QString& folder, const QString& windowTitle) {
  const RealBus good(folder + QStringLiteral("/good"));
  ASSERT_TRUE(good.failure().isEmpty()) << "test machinery: " << good.failure().toStdString();
  const std::string mark = processMark();
  const QString entry = QString::fromStdString(busProgramWithChildren(mark, true));
  QStringList entries;
  QStringList named;
  for (int i = 0; i < 20; ++i) {
    entries << entry;
    named << QStringLiteral("the bus at %1 (DBUS_SESSION_BUS_ADDRESS) took the connection but did not answer "
                            "within 5 s")
                 .arg(entry);
  }
  const QString goodAddress = QString::fromStdString(good.address());
  expectWindowAndLineBesideBus(
      display, program, folder, windowTitle, entries.join(QLatin1Char(';')) + QLatin1Char(';') + goodAddress,
      QStringLiteral("%1 goes on with the session bus at %2: %3.")
          .arg(name, goodAddress, named.join(QStringLiteral("; "))),
      &good);
  EXPECT_EQ(processesWithArgument(mark), 0) << "processes of the bus programs were left running";
}

}  // namespace tes::test
