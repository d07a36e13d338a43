#include "common/widgets/session_bus_check.h"

#include "common/environment_table.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace tes {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a bus on a loaded machine (one answers in milliseconds),
// short enough that the window still comes soon after.
constexpr std::chrono::seconds kBusAnswerWait(5);

// libdbus drops a connection whose bus sends a longer line.
constexpr std::size_t kLongestReplyLine = 16 * 1024;

// The bytes of the nonce a "nonce-tcp:" bus expects first.
constexpr std::size_t kNonceBytes = 16;

// The address is read here, not by libdbus's parser: the programs use
// libdbus only through Qt, which neither exports a parser nor bounds its
// wait. A value with its %XX escapes undone; none where an escape is
// broken (libdbus refuses such an address at once).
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

// One entry of an address: its kind ("unix") and its values, the first of
// each key as libdbus reads them. Not `readable` where it has no kind or a
// value's escape is broken: libdbus connects to no such entry.
struct AddressEntry {
  std::string kind;
  std::map<std::string, std::string> values;
  bool readable = false;

  std::optional<std::string> value(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

AddressEntry readEntry(const std::string& text) {
  AddressEntry entry;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return entry;
  entry.kind = text.substr(0, colon);
  std::istringstream pairs(text.substr(colon + 1));
  std::string pair;
  while (std::getline(pairs, pair, ',')) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) return entry;
    const std::optional<std::string> value = unescaped(pair.substr(equals + 1));
    if (!value) return entry;
    entry.values.emplace(pair.substr(0, equals), *value);
  }
  entry.readable = true;
  return entry;
}

class OwnSocket {
 public:
  explicit OwnSocket(int family, int protocol = 0)
      : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol)) {}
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

// Whether `fd` shows `events` (or its end) before the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

enum class Connection { Refused, Made, Stalled };

// A Unix server that no longer accepts fills its queue of connections; then
// a connect waits (or, without blocking, is refused for now) as long as it
// does. A TCP connection that no one answers waits for the kernel's
// retries, minutes.
Connection connectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  for (;;) {
    if (::connect(fd, address, length) == 0) return Connection::Made;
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

bool allHex(const std::string& text) {
  for (const char letter : text)
    if (!std::isxdigit(static_cast<unsigned char>(letter))) return false;
  return true;
}

// Whether `line` (its "\r\n" taken off) is one the bus may answer the
// request with, in the form libdbus goes on from: ASCII without NUL, "OK"
// with the server's hex GUID, "REJECTED" with the mechanisms it offers,
// "DATA" with hex data, or "ERROR" with a text.
bool isAuthenticationReply(const std::string& line) {
  for (const char letter : line)
    if (letter == '\0' || (static_cast<unsigned char>(letter) & 0x80) != 0) return false;
  const std::size_t blank = line.find_first_of(" \t");
  const std::string command = line.substr(0, blank);
  const std::size_t start = blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
  const std::string argument = start == std::string::npos ? std::string() : line.substr(start);
  if (command == "OK") return !argument.empty() && allHex(argument);
  if (command == "DATA") return allHex(argument);
  return command == "REJECTED" || command == "ERROR";
}

// Sends `words` on the connected `fd` and reads the bus's first line.
BusEntryAnswer firstAnswer(int fd, const std::string& words, Clock::time_point deadline) {
  for (std::size_t sent = 0; sent < words.size();) {
    const ssize_t written = ::send(fd, words.data() + sent, words.size() - sent, MSG_NOSIGNAL);
    if (written >= 0) {
      sent += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitFor(fd, POLLOUT, deadline)) return BusEntryAnswer::Silent;
    } else if (errno != EINTR) {
      return BusEntryAnswer::Closed;
    }
  }
  std::string heard;
  for (;;) {
    const std::size_t end = heard.find("\r\n");
    if (end != std::string::npos)
      return isAuthenticationReply(heard.substr(0, end)) ? BusEntryAnswer::Answered : BusEntryAnswer::NotAReply;
    if (heard.size() > kLongestReplyLine) return BusEntryAnswer::NotAReply;
    if (!waitFor(fd, POLLIN, deadline)) return heard.empty() ? BusEntryAnswer::Silent : BusEntryAnswer::NoWholeLine;
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got > 0)
      heard.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
      return BusEntryAnswer::Closed;
  }
}

// A connection made, the bus's first answer; else how the connection went.
BusEntryAnswer askAt(int fd, const sockaddr* address, socklen_t length, const std::string& words,
                     Clock::time_point deadline) {
  switch (connectBefore(fd, address, length, deadline)) {
    case Connection::Refused:
      return BusEntryAnswer::NotThere;
    case Connection::Stalled:
      return BusEntryAnswer::NoConnection;
    case Connection::Made:
      break;
  }
  return firstAnswer(fd, words, deadline);
}

// "unix:path=..." or "unix:abstract=..."; "tmpdir", "dir" and "runtime"
// name where a server is to listen, which libdbus does not connect to.
BusEntryAnswer askUnix(const AddressEntry& entry, Clock::time_point deadline) {
  const std::optional<std::string> path = entry.value("path");
  const std::optional<std::string> abstract = entry.value("abstract");
  if (entry.value("tmpdir") || path.has_value() == abstract.has_value()) return BusEntryAnswer::NotThere;
  const std::string& name = path ? *path : *abstract;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (name.empty() || name.size() + offset >= sizeof address.sun_path) return BusEntryAnswer::NotThere;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
  const OwnSocket bus(AF_UNIX);
  if (bus.fd() < 0) return BusEntryAnswer::NotChecked;
  return askAt(bus.fd(), reinterpret_cast<const sockaddr*>(&address), length, authenticationRequest(), deadline);
}

// The nonce a "nonce-tcp:" bus wants before the authentication; none where
// the file does not hold one (libdbus then fails at once).
std::optional<std::string> nonceFrom(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string nonce(kNonceBytes, '\0');
  std::size_t read = 0;
  while (read < nonce.size()) {
    const ssize_t got = ::read(fd, nonce.data() + read, nonce.size() - read);
    if (got > 0) read += static_cast<std::size_t>(got);
    else if (got == 0 || errno != EINTR) break;
  }
  ::close(fd);
  if (read < nonce.size()) return std::nullopt;
  return nonce;
}

// "tcp:host=...,port=...[,family=ipv4|ipv6]", and "nonce-tcp:" with its
// "noncefile=": each address the host has, in turn, as libdbus tries them.
BusEntryAnswer askTcp(const AddressEntry& entry, bool withNonce, Clock::time_point deadline) {
  const std::optional<std::string> port = entry.value("port");
  const std::optional<std::string> family = entry.value("family");
  if (!port) return BusEntryAnswer::NotThere;
  addrinfo wanted{};
  wanted.ai_socktype = SOCK_STREAM;
  wanted.ai_flags = AI_ADDRCONFIG;
  if (!family)
    wanted.ai_family = AF_UNSPEC;
  else if (*family == "ipv4")
    wanted.ai_family = AF_INET;
  else if (*family == "ipv6")
    wanted.ai_family = AF_INET6;
  else
    return BusEntryAnswer::NotThere;
  std::string words;
  if (withNonce) {
    const std::optional<std::string> file = entry.value("noncefile");
    const std::optional<std::string> nonce = file ? nonceFrom(*file) : std::nullopt;
    if (!nonce) return BusEntryAnswer::NotThere;
    words = *nonce;
  }
  words += authenticationRequest();
  addrinfo* found = nullptr;
  if (::getaddrinfo(entry.value("host").value_or("localhost").c_str(), port->c_str(), &wanted, &found) != 0)
    return BusEntryAnswer::NotThere;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    const OwnSocket bus(at->ai_family, at->ai_protocol);
    if (bus.fd() < 0) continue;
    const BusEntryAnswer answer = askAt(bus.fd(), at->ai_addr, at->ai_addrlen, words, deadline);
    if (answer != BusEntryAnswer::NotThere) return answer;
  }
  return BusEntryAnswer::NotThere;
}

BusEntryAnswer askEntry(const std::string& text, std::chrono::milliseconds wait) {
  const AddressEntry entry = readEntry(text);
  if (!entry.readable) return BusEntryAnswer::NotThere;
  const Clock::time_point deadline = Clock::now() + wait;
  if (entry.kind == "unix") return askUnix(entry, deadline);
  if (entry.kind == "tcp") return askTcp(entry, false, deadline);
  if (entry.kind == "nonce-tcp") return askTcp(entry, true, deadline);
  // libdbus runs a command for "unixexec:" and "autolaunch:" (the latter
  // may start a bus), which the check would have to run a second time; it
  // knows no other kind on this system.
  return BusEntryAnswer::NotChecked;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string whyTakenOut(BusEntryAnswer answer) {
  const std::string within = " within " + std::to_string(kBusAnswerWait.count()) + " s";
  switch (answer) {
    case BusEntryAnswer::NoConnection:
      return "did not take the connection" + within;
    case BusEntryAnswer::Silent:
      return "took the connection but did not answer" + within;
    case BusEntryAnswer::NoWholeLine:
      return "took the connection but sent no whole line" + within;
    case BusEntryAnswer::NotAReply:
      return "took the connection but answered with a line that is no reply of the authentication";
    case BusEntryAnswer::Closed:
      return "took the connection but closed it without an answer";
    default:
      return std::string();
  }
}

}  // namespace

bool takenOut(BusEntryAnswer answer) {
  switch (answer) {
    case BusEntryAnswer::Answered:
    case BusEntryAnswer::NotThere:
    case BusEntryAnswer::NotChecked:
    case BusEntryAnswer::NotAsked:
      return false;
    default:
      return true;
  }
}

std::vector<BusEntryCheck> checkSessionBus(const std::string& address, std::chrono::milliseconds wait) {
  std::vector<BusEntryCheck> checks;
  bool answered = false;
  std::istringstream entries(address);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    if (entry.empty()) continue;
    // libdbus stays with the first bus whose connection is taken.
    const BusEntryAnswer answer = answered ? BusEntryAnswer::NotAsked : askEntry(entry, wait);
    answered = answered || answer == BusEntryAnswer::Answered;
    checks.push_back({entry, answer});
  }
  return checks;
}

void setAsideSilentSessionBus(const std::string& program) {
  const std::optional<std::string> set = environmentText("DBUS_SESSION_BUS_ADDRESS");
  if (!set || set->empty()) return;
  const char* address = set->c_str();
  std::vector<std::string> kept;
  std::vector<std::string> named;
  for (const BusEntryCheck& check : checkSessionBus(address, kBusAnswerWait)) {
    if (takenOut(check.answer))
      named.push_back("the bus at " + check.entry + " (DBUS_SESSION_BUS_ADDRESS) " + whyTakenOut(check.answer));
    else
      kept.push_back(check.entry);
  }
  if (named.empty()) return;
  const std::string rest = joined(kept, ";");
  const std::string reasons = joined(named, "; ");
  const std::string line = rest.empty() ? program + " goes on without the session bus: " + reasons + "."
                                        : program + " goes on with the session bus at " + rest + ": " + reasons + ".";
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  if (rest.empty())
    unsetEnvironment("DBUS_SESSION_BUS_ADDRESS");
  else
    setEnvironment("DBUS_SESSION_BUS_ADDRESS", rest);
}

std::string sessionBusAddressForMessages() {
  const std::optional<std::string> address = environmentText("DBUS_SESSION_BUS_ADDRESS");
  return !address || address->empty() ? std::string("none set") : *address;
}

}  // namespace tes
