#include "common/widgets/session_bus_check.h"

#include "common/environment_table.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace tes {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a bus on a loaded machine (one answers in milliseconds),
// short enough that the window still comes soon after.
constexpr std::chrono::seconds kBusAnswerWait(5);

// The address is read here, not by libdbus's parser: the programs use
// libdbus only through Qt, which neither exports a parser nor bounds its
// wait. A server address's value with its %XX escapes undone; none where
// an escape is broken (libdbus refuses such an address at once).
std::optional<std::string> unescaped(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      text += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const std::string hex = value.substr(i + 1, 2);
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return std::nullopt;
    unsigned byte = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), byte, 16);
    text += static_cast<char>(byte);
    i += 2;
  }
  return text;
}

// The socket address of a "unix:" entry ("path=" or "abstract="); none for
// any other kind, or one libdbus would not connect to.
struct UnixEntry {
  bool isUnix = false;
  std::optional<sockaddr_un> socket;
  socklen_t length = 0;
};

UnixEntry unixEntry(const std::string& entry) {
  UnixEntry parsed;
  const std::size_t colon = entry.find(':');
  if (colon == std::string::npos || entry.substr(0, colon) != "unix") return parsed;
  parsed.isUnix = true;
  std::istringstream pairs(entry.substr(colon + 1));
  std::string pair;
  while (std::getline(pairs, pair, ',')) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = pair.substr(0, equals);
    if (key != "path" && key != "abstract") continue;
    const std::optional<std::string> name = unescaped(pair.substr(equals + 1));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = key == "abstract" ? 1 : 0;
    if (!name || name->empty() || name->size() + offset >= sizeof address.sun_path) return parsed;
    std::memcpy(address.sun_path + offset, name->data(), name->size());
    parsed.socket = address;
    parsed.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name->size() + (offset ? 0 : 1));
    return parsed;
  }
  return parsed;
}

class OwnSocket {
 public:
  OwnSocket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~OwnSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnSocket(const OwnSocket&) = delete;
  OwnSocket& operator=(const OwnSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Whether `fd` shows `events` before the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

enum class Connection { Refused, Made, Stalled };

// A server that no longer accepts fills its queue of connections; then a
// connect waits (or, without blocking, is refused for now) as long as it does.
Connection connectBefore(int fd, const UnixEntry& entry, Clock::time_point deadline) {
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*entry.socket), entry.length) == 0) return Connection::Made;
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      if (!waitFor(fd, POLLOUT, deadline)) return Connection::Stalled;
      int failure = 0;
      socklen_t size = sizeof failure;
      return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 ? Connection::Made
                                                                                           : Connection::Refused;
    }
    if (errno != EAGAIN) return Connection::Refused;
    if (Clock::now() >= deadline) return Connection::Stalled;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The client's first words: the NUL byte, then the EXTERNAL mechanism with
// the user's number, its decimal digits written in hex.
std::string authenticationRequest() {
  std::string request(1, '\0');
  request += "AUTH EXTERNAL ";
  for (const char digit : std::to_string(::geteuid())) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
    request += hex;
  }
  return request + "\r\n";
}

}  // namespace

SessionBusAnswer askSessionBus(const std::string& address, std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  std::istringstream entries(address);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    if (entry.empty()) continue;
    const UnixEntry parsed = unixEntry(entry);
    // Another kind (tcp, launchd, autolaunch, ...) is left to libdbus.
    if (!parsed.isUnix) return SessionBusAnswer::NotChecked;
    if (!parsed.socket) continue;
    const OwnSocket bus;
    if (bus.fd() < 0) return SessionBusAnswer::NotChecked;
    const Connection connection = connectBefore(bus.fd(), parsed, deadline);
    if (connection == Connection::Stalled) return SessionBusAnswer::Silent;
    // libdbus tries the next address, as here.
    if (connection == Connection::Refused) continue;
    const std::string request = authenticationRequest();
    if (::send(bus.fd(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return SessionBusAnswer::Answered;
    // Any answer, a closed connection too, ends libdbus's wait at once.
    return waitFor(bus.fd(), POLLIN, deadline) ? SessionBusAnswer::Answered : SessionBusAnswer::Silent;
  }
  return SessionBusAnswer::Answered;
}

void setAsideSilentSessionBus(const std::string& program) {
  const std::optional<std::string> set = environmentText("DBUS_SESSION_BUS_ADDRESS");
  if (!set || set->empty()) return;
  const char* address = set->c_str();
  if (askSessionBus(address, kBusAnswerWait) != SessionBusAnswer::Silent) return;
  std::fprintf(stderr,
               "%s goes on without the session bus: the bus at %s (DBUS_SESSION_BUS_ADDRESS) took the connection "
               "but did not answer within %lld s.\n",
               program.c_str(), address, static_cast<long long>(kBusAnswerWait.count()));
  std::fflush(stderr);
  unsetEnvironment("DBUS_SESSION_BUS_ADDRESS");
}

std::string sessionBusAddressForMessages() {
  const std::optional<std::string> address = environmentText("DBUS_SESSION_BUS_ADDRESS");
  return !address || address->empty() ? std::string("none set") : *address;
}

}  // namespace tes
