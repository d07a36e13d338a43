#include "common/widgets/session_bus_check.h"

#include "common/environment_table.h"
#include "common/widgets/bus_address.h"
#include "common/widgets/bus_conversation.h"

#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tes {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a bus on a loaded machine (one answers in milliseconds),
// short enough that the window still comes soon after.
constexpr std::chrono::seconds kBusAnswerWait(5);

// A Unix bus whose queue of connections is full is asked again this often.
constexpr std::chrono::milliseconds kFullQueueRetry(20);
// Host lookups run on the resolver's own threads and are asked this often.
constexpr std::chrono::milliseconds kLookupTick(10);
// The started bus programs are given this long, all together, to end on
// SIGTERM before their process groups are killed.
constexpr std::chrono::milliseconds kProgramEndGrace(100);
// Descriptors left free while the check runs, for the files and sockets of
// the resolver's lookups: the check's own take the rest of what the
// open-file limit leaves.
constexpr long kDescriptorsLeftFree = 8;

// An address of a kind libdbus knows no bus of: it gives up at once, where
// an unset or empty one sends it to the socket in XDG_RUNTIME_DIR, or to
// starting a bus of its own.
constexpr char kNoBus[] = "disabled:";

// The longest socket name libdbus connects to.
constexpr std::size_t kLongestSocketName = 99;

// The bytes of a "nonce-tcp:" bus's nonce.
constexpr std::size_t kNonceBytes = 16;

std::string systemReason(int error) { return std::strerror(error); }

// The file descriptors the check may hold at once: what the process's
// open-file limit leaves when the check begins. Where they run short, the
// entries wait in the address's order for one an earlier entry gives back,
// and an entry never asked is named for the limit, not for its bus.
class DescriptorRoom {
 public:
  enum class Outcome { Made, NoRoom, Failed };

  DescriptorRoom() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(INT_MAX))
      return;
    limit_ = static_cast<long>(limit.rlim_cur);
    const long free = limit_ - descriptorsBelow(limit_);
    left_ = std::max(free - kDescriptorsLeftFree, std::min(free, 1L));
  }

  bool hasRoom() const { return left_ > 0; }

  // Makes `count` descriptors through `make` (false, with errno, where it
  // fails), counted against the room. Where the system has none to give
  // (EMFILE, ENFILE), the room is taken as full until one is given back.
  template <typename Make>
  Outcome open(long count, Make make) {
    if (left_ < count) return Outcome::NoRoom;
    if (make()) {
      left_ -= count;
      return Outcome::Made;
    }
    if (errno != EMFILE && errno != ENFILE) return Outcome::Failed;
    systemsRefusal_ = errno;
    left_ = 0;
    return Outcome::NoRoom;
  }
  void giveBack() {
    ++left_;
    ++givenBack_;
  }
  // How many were given back so far.
  long givenBack() const { return givenBack_; }

  // Why an entry was not asked.
  std::string lack() const {
    if (systemsRefusal_ == ENFILE) return "the system's limit of open files was reached (" + systemReason(ENFILE) + ")";
    return "no file descriptor was left within the open-file limit (ulimit -n " + std::to_string(limit_) + ")";
  }

 private:
  // The descriptors the process has open below `limit`, the numbers a new
  // one may take; 0 where they cannot be listed.
  static long descriptorsBelow(long limit) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return 0;
    long open = 0;
    while (const dirent* entry = ::readdir(folder)) {
      char* end = nullptr;
      const long number = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && number < limit && number != ::dirfd(folder)) ++open;
    }
    ::closedir(folder);
    return open;
  }

  long limit_ = LONG_MAX;
  long left_ = LONG_MAX;
  long givenBack_ = 0;
  int systemsRefusal_ = 0;
};

// A descriptor of the check's, given back to its room when closed.
class OwnFd {
 public:
  OwnFd() = default;
  OwnFd(int fd, DescriptorRoom& room) : fd_(fd), room_(&room) {}
  ~OwnFd() { reset(); }
  OwnFd(OwnFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), room_(other.room_) {}
  OwnFd& operator=(OwnFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
      room_ = other.room_;
    }
    return *this;
  }
  OwnFd(const OwnFd&) = delete;
  OwnFd& operator=(const OwnFd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    room_->giveBack();
  }

 private:
  int fd_ = -1;
  DescriptorRoom* room_ = nullptr;
};

// Where a socket connects to.
struct SocketPlace {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

// One connection libdbus would make for an entry, and the exchange on it.
class Attempt {
 public:
  // NoRoom: waiting for a descriptor to make its socket with.
  enum class State { NoRoom, Connecting, QueueFull, Talking, Refused };

  Attempt(const SocketPlace& place, const BusConversation::Opening& opening, DescriptorRoom& room)
      : place_(place), room_(&room), talk_(opening) {
    open();
  }
  // A connection already made: a started program's end.
  Attempt(OwnFd connected, const BusConversation::Opening& opening) : socket_(std::move(connected)), talk_(opening) {
    state_ = State::Talking;
    send();
  }

  State state() const { return state_; }
  const std::string& refusal() const { return refusal_; }
  Clock::time_point retryAt() const { return retryAt_; }

  // What to wait for on its socket; 0 where nothing.
  short events() const {
    if (state_ == State::Connecting) return POLLOUT;
    if (state_ != State::Talking || talk_.end()) return 0;
    return static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT));
  }
  int fd() const { return socket_.get(); }

  void ready(short happened) {
    if (state_ == State::Connecting) {
      int failure = 0;
      socklen_t size = sizeof failure;
      if (::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
      if (failure != 0) {
        refuse(failure);
        return;
      }
      state_ = State::Talking;
      send();
      return;
    }
    if (state_ != State::Talking) return;
    if ((happened & (POLLIN | POLLHUP | POLLERR)) != 0) receive();
    send();
  }

  // Retries the connection where it is due, and makes the socket where
  // a descriptor is free.
  void advance(Clock::time_point now) {
    if (state_ == State::QueueFull && now >= retryAt_) connectNow();
    if (state_ == State::NoRoom && room_->hasRoom()) open();
  }

  // How its exchange ended; at the end of the wait, how it stands.
  std::optional<BusEntryAnswer> answer(bool waitOver) const {
    switch (state_) {
      case State::NoRoom:
        return waitOver ? std::optional(BusEntryAnswer::NoDescriptor) : std::nullopt;
      case State::Connecting:
      case State::QueueFull:
        return waitOver ? std::optional(BusEntryAnswer::NoConnection) : std::nullopt;
      case State::Talking:
        if (talk_.end()) return talk_.end();
        return waitOver ? std::optional(talk_.cutShort()) : std::nullopt;
      case State::Refused:
        return BusEntryAnswer::NotThere;
    }
    return std::nullopt;
  }

 private:
  void open() {
    int made = -1;
    switch (room_->open(1, [this, &made] {
      made = ::socket(place_.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      return made >= 0;
    })) {
      case DescriptorRoom::Outcome::Made:
        socket_ = OwnFd(made, *room_);
        connectNow();
        return;
      case DescriptorRoom::Outcome::NoRoom:
        state_ = State::NoRoom;
        return;
      case DescriptorRoom::Outcome::Failed:
        refuse(errno);
        return;
    }
  }

  // A Unix bus that no longer takes connections fills its queue, and a
  // connect then waits as long as it stays full (without blocking, it is
  // refused for now); a TCP connection that no one answers waits for the
  // kernel's retries, minutes.
  void connectNow() {
    for (;;) {
      if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&place_.address), place_.length) == 0) {
        state_ = State::Talking;
        send();
        return;
      }
      if (errno == EINTR) continue;
      if (errno == EINPROGRESS || errno == EALREADY) {
        state_ = State::Connecting;
      } else if (errno == EAGAIN) {
        state_ = State::QueueFull;
        retryAt_ = Clock::now() + kFullQueueRetry;
      } else {
        refuse(errno);
      }
      return;
    }
  }

  void refuse(int error) {
    state_ = State::Refused;
    refusal_ = systemReason(error);
    socket_.reset();
  }

  // Sends what the exchange has to say; once it is over, the socket is
  // closed and its descriptor given back.
  void send() {
    sendOutgoing();
    if (talk_.end()) socket_.reset();
  }

  void sendOutgoing() {
    unsent_ += talk_.takeOutgoing();
    while (!unsent_.empty() && !talk_.end()) {
      const ssize_t sent = ::send(socket_.get(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        unsent_.erase(0, static_cast<std::size_t>(sent));
      } else if (sent < 0 && errno == EINTR) {
        continue;
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        talk_.closed();
      }
    }
  }

  void receive() {
    char buffer[4096];
    while (!talk_.end()) {
      const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
      if (got > 0) {
        talk_.heard(std::string_view(buffer, static_cast<std::size_t>(got)));
        unsent_ += talk_.takeOutgoing();
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        talk_.closed();
      }
    }
  }

  SocketPlace place_;
  DescriptorRoom* room_ = nullptr;
  OwnFd socket_;
  BusConversation talk_;
  State state_ = State::Connecting;
  std::string unsent_;
  std::string refusal_;
  Clock::time_point retryAt_;
};

// The addresses of a "tcp:" entry's host, looked up on the resolver's own
// threads (getaddrinfo_a) so that a host the name service does not answer
// for holds the check no longer than its wait.
class HostLookup {
 public:
  HostLookup(const std::string& host, const std::string& port, const addrinfo& hints)
      : request_(new Request{host, port, hints, {}}) {
    request_->block.ar_name = request_->host.c_str();
    request_->block.ar_service = request_->port.c_str();
    request_->block.ar_request = &request_->hints;
    gaicb* list[] = {&request_->block};
    startFailure_ = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  }
  ~HostLookup() {
    if (startFailure_ == 0 && ::gai_error(&request_->block) == EAI_INPROGRESS &&
        ::gai_cancel(&request_->block) != EAI_CANCELED) {
      // The resolver's thread still writes into it: left to it.
      static_cast<void>(request_.release());
      return;
    }
    if (request_->block.ar_result != nullptr) ::freeaddrinfo(request_->block.ar_result);
  }
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // Why it could not be started; empty where it runs or ran.
  std::string startFailure() const { return startFailure_ == 0 ? std::string() : ::gai_strerror(startFailure_); }
  bool pending() const { return startFailure_ == 0 && ::gai_error(&request_->block) == EAI_INPROGRESS; }
  // Once done: the result's code, and its addresses where it is 0.
  int result() const { return ::gai_error(&request_->block); }
  const addrinfo* found() const { return request_->block.ar_result; }

 private:
  struct Request {
    std::string host;
    std::string port;
    addrinfo hints;
    gaicb block;
  };
  std::unique_ptr<Request> request_;
  int startFailure_ = 0;
};

std::vector<SocketPlace> placesOf(const addrinfo* found) {
  std::vector<SocketPlace> places;
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    SocketPlace place;
    std::memcpy(&place.address, at->ai_addr, std::min<std::size_t>(at->ai_addrlen, sizeof place.address));
    place.length = at->ai_addrlen;
    place.family = at->ai_family;
    places.push_back(place);
  }
  return places;
}

// The programs of "unixexec:" entries, started as libdbus starts them:
// looked up in PATH, with the entry's arguments (no shell reads them),
// standard input and output one end of a socket pair, the other the
// check's. Each leads a process group of its own, so that what it starts is
// ended with it; and while they run the check is the process's child
// subreaper, so that what a program leaves behind when it ends comes to the
// check to be reaped, whatever the system's first process does. All are
// ended together when the check is done, and none outlives it.
class BusPrograms {
 public:
  BusPrograms() = default;
  ~BusPrograms() { endAll(); }
  BusPrograms(const BusPrograms&) = delete;
  BusPrograms& operator=(const BusPrograms&) = delete;

  struct Started {
    OwnFd end;            // the check's end of the program's standard input and output
    int failure = 0;      // the system's reason where it could not be started
    bool noRoom = false;  // no descriptors were free for its socket pair
  };

  Started start(const std::string& path, const std::vector<std::string>& arguments, DescriptorRoom& room) {
    Started started;
    int ends[2];
    switch (room.open(2, [&ends] { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0; })) {
      case DescriptorRoom::Outcome::Made:
        break;
      case DescriptorRoom::Outcome::NoRoom:
        started.noRoom = true;
        return started;
      case DescriptorRoom::Outcome::Failed:
        started.failure = errno;
        return started;
    }
    const OwnFd programEnd(ends[1], room);
    started.end = OwnFd(ends[0], room);
    becomeSubreaper();
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, programEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, programEnd.get(), STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    started.failure = ::posix_spawnp(&pid, path.c_str(), &actions, &attributes, argv.data(),
                                     const_cast<char* const*>(environmentForPrograms()));
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started.failure != 0) {
      started.end.reset();
      return started;
    }
    groups_.push_back(pid);
    ::fcntl(started.end.get(), F_SETFL, ::fcntl(started.end.get(), F_GETFL) | O_NONBLOCK);
    return started;
  }

  // Ends every program's group at once: SIGTERM, one short grace for all,
  // SIGKILL to the groups still there; returns once every process of them
  // is reaped.
  void endAll() {
    for (const pid_t group : groups_) ::kill(-group, SIGTERM);
    const Clock::time_point giveUp = Clock::now() + kProgramEndGrace;
    for (;;) {
      groups_.erase(std::remove_if(groups_.begin(), groups_.end(), reapedWhole), groups_.end());
      if (groups_.empty() || Clock::now() >= giveUp) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const pid_t group : groups_) ::kill(-group, SIGKILL);
    for (const pid_t group : groups_) {
      while (::waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
      }
    }
    groups_.clear();
    if (subreaperBefore_ == 0) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    subreaperBefore_.reset();
  }

 private:
  void becomeSubreaper() {
    if (subreaperBefore_) return;
    int before = 0;
    if (::prctl(PR_GET_CHILD_SUBREAPER, &before) == 0 && ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0)
      subreaperBefore_ = before;
  }

  // Reaps what of the group has ended; whether nothing of it is left.
  static bool reapedWhole(pid_t group) {
    for (;;) {
      const pid_t reaped = ::waitpid(-group, nullptr, WNOHANG);
      if (reaped <= 0 && !(reaped < 0 && errno == EINTR)) break;
    }
    return ::kill(-group, 0) != 0 && errno == ESRCH;
  }

  std::vector<pid_t> groups_;
  // Whether the process was a subreaper before the first program started.
  std::optional<int> subreaperBefore_;
};

// One entry of the address: how libdbus would connect for it, the
// connections made so, and how it answered.
class EntryProbe {
 public:
  EntryProbe(const BusAddressEntry& entry, const BusHosts& hosts, DescriptorRoom& room, BusPrograms& programs)
      : entry_(entry), hosts_(hosts), room_(room), programs_(programs) {
    opening_.guid = entry.value("guid");
    start();
  }

  // Adds the sockets to wait on to `watched` (each with its attempt), and
  // brings `wake` forward to the next retry or look at the lookup.
  void watch(std::vector<pollfd>& watched, std::vector<Attempt*>& owners, Clock::time_point& wake) const {
    if (lookup_) wake = std::min(wake, Clock::now() + kLookupTick);
    for (const std::unique_ptr<Attempt>& attempt : attempts_) {
      if (attempt->state() == Attempt::State::QueueFull) wake = std::min(wake, attempt->retryAt());
      if (const short events = attempt->events(); events != 0) {
        watched.push_back({attempt->fd(), events, 0});
        owners.push_back(attempt.get());
      }
    }
  }

  // Starts where a descriptor came free, retries the connections due, and
  // connects where the lookup is done.
  void advance(Clock::time_point now) {
    if (waitsToStart_ && room_.hasRoom()) start();
    for (const std::unique_ptr<Attempt>& attempt : attempts_) attempt->advance(now);
    if (!lookup_ || lookup_->pending()) return;
    if (lookup_->result() == 0)
      connectTo(placesOf(lookup_->found()));
    else
      settle(BusEntryAnswer::NotThere,
             "names a host with no address (" + std::string(::gai_strerror(lookup_->result())) + ")");
    lookup_.reset();
  }

  // How it answered; none while that is open and the wait is not over.
  // libdbus connects to the addresses of a host in turn, and stays with
  // the first that takes the connection.
  std::optional<BusEntryCheck> verdict(bool waitOver) const {
    if (settled_) return settled_;
    if (lookup_) return waitOver ? std::optional(check(BusEntryAnswer::NotLookedUp)) : std::nullopt;
    if (waitsToStart_)
      return waitOver ? std::optional(check(BusEntryAnswer::NoDescriptor, room_.lack())) : std::nullopt;
    std::string refusal;
    for (const std::unique_ptr<Attempt>& attempt : attempts_) {
      if (attempt->state() == Attempt::State::Refused) {
        refusal = attempt->refusal();
        continue;
      }
      const std::optional<BusEntryAnswer> answer = attempt->answer(waitOver);
      if (!answer) return std::nullopt;
      return check(*answer, *answer == BusEntryAnswer::NoDescriptor ? room_.lack() : std::string());
    }
    return check(BusEntryAnswer::NotThere, "has no bus that takes the connection (" + refusal + ")");
  }

  const std::string& text() const { return entry_.text; }

 private:
  BusEntryCheck check(BusEntryAnswer answer, const std::string& detail = std::string()) const {
    return {entry_.text, answer, detail};
  }
  void settle(BusEntryAnswer answer, const std::string& detail = std::string()) { settled_ = check(answer, detail); }

  // Begins as libdbus would connect for the entry; where that takes a
  // descriptor and none is free, it is begun again once one is.
  void start() {
    waitsToStart_ = false;
    const BusAddressEntry& entry = entry_;
    if (entry.kind == "unix")
      startUnix(entry);
    else if (entry.kind == "tcp" || entry.kind == "nonce-tcp")
      startTcp(entry, hosts_);
    else if (entry.kind == "unixexec")
      startProgram(entry);
    else if (entry.kind == "autolaunch")
      settle(BusEntryAnswer::NotChecked);
    else
      settle(BusEntryAnswer::NotThere, "is of no kind libdbus connects to (\"" + entry.kind + "\")");
  }

  void connectTo(const std::vector<SocketPlace>& places) {
    for (const SocketPlace& place : places) attempts_.push_back(std::make_unique<Attempt>(place, opening_, room_));
  }

  // "path=" or "abstract="; "tmpdir=" names where a server is to listen.
  void startUnix(const BusAddressEntry& entry) {
    const std::optional<std::string> path = entry.value("path");
    const std::optional<std::string> abstract = entry.value("abstract");
    if (entry.value("tmpdir") || path.has_value() == abstract.has_value()) {
      settle(BusEntryAnswer::NotThere, "names no socket to connect to (path= or abstract=)");
      return;
    }
    const std::string& name = path ? *path : *abstract;
    const std::size_t offset = abstract ? 1 : 0;
    if (name.size() + offset > kLongestSocketName) {
      settle(BusEntryAnswer::NotThere, "names a socket longer than libdbus connects to");
      return;
    }
    SocketPlace place;
    auto& address = reinterpret_cast<sockaddr_un&>(place.address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    place.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    place.family = AF_UNIX;
    opening_.passesDescriptors = true;
    connectTo({place});
  }

  // "tcp:host=...,port=...[,family=ipv4|ipv6]", and "nonce-tcp:" with its
  // "noncefile=", whose nonce goes first.
  void startTcp(const BusAddressEntry& entry, const BusHosts& hosts) {
    const bool withNonce = entry.kind == "nonce-tcp";
    const std::optional<std::string> port = entry.value("port");
    const std::optional<std::string> family = entry.value("family");
    const std::optional<std::string> nonceFile = entry.value("noncefile");
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = !family ? AF_UNSPEC : *family == "ipv4" ? AF_INET : *family == "ipv6" ? AF_INET6 : -1;
    if (!port || hints.ai_family == -1 || withNonce != nonceFile.has_value()) {
      settle(BusEntryAnswer::NotThere, "names no port, family or nonce file as libdbus connects to");
      return;
    }
    if (withNonce) {
      const std::optional<std::string> nonce = nonceFrom(*nonceFile);
      if (!nonce) return;
      opening_.nonce = *nonce;
    }
    const std::string host = entry.value("host").value_or("localhost");
    if (const auto known = hosts.find(host); known != hosts.end()) {
      for (const std::string& number : known->second) connectTo(numericPlaces(number, *port, hints));
      return;
    }
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), port->c_str(), &numeric, &found);
    if (result == 0) {
      connectTo(placesOf(found));
      ::freeaddrinfo(found);
      return;
    }
    if (result != EAI_NONAME) {
      settle(BusEntryAnswer::NotThere, "names a host with no address (" + std::string(::gai_strerror(result)) + ")");
      return;
    }
    lookup_ = std::make_unique<HostLookup>(host, *port, hints);
    if (const std::string failure = lookup_->startFailure(); !failure.empty()) {
      lookup_.reset();
      settle(BusEntryAnswer::NotLookedUp, failure);
    }
  }

  static std::vector<SocketPlace> numericPlaces(const std::string& number, const std::string& port, addrinfo hints) {
    hints.ai_flags |= AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(number.c_str(), port.c_str(), &hints, &found) != 0) return {};
    std::vector<SocketPlace> places = placesOf(found);
    ::freeaddrinfo(found);
    return places;
  }

  // The nonce libdbus sends first: the file's first 16 bytes; none, and the
  // entry settled, where it has none, or waiting where no descriptor is free
  // to read it with.
  std::optional<std::string> nonceFrom(const std::string& file) {
    int opened = -1;
    const DescriptorRoom::Outcome outcome = room_.open(1, [&file, &opened] {
      opened = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      return opened >= 0;
    });
    if (outcome == DescriptorRoom::Outcome::NoRoom) {
      waitsToStart_ = true;
      return std::nullopt;
    }
    const OwnFd fd = outcome == DescriptorRoom::Outcome::Made ? OwnFd(opened, room_) : OwnFd();
    std::string nonce(kNonceBytes, '\0');
    std::size_t read = 0;
    while (fd.get() >= 0 && read < nonce.size()) {
      const ssize_t got = ::read(fd.get(), nonce.data() + read, nonce.size() - read);
      if (got > 0)
        read += static_cast<std::size_t>(got);
      else if (got == 0 || errno != EINTR)
        break;
    }
    if (read == 0) {
      settle(BusEntryAnswer::NotThere, "has no nonce in its nonce file");
      return std::nullopt;
    }
    return nonce.substr(0, read);
  }

  // "unixexec:path=...,argv0=...,argv1=...": the arguments from 1 up to
  // the first missing, the first the program's path where none is given.
  void startProgram(const BusAddressEntry& entry) {
    const std::optional<std::string> path = entry.value("path");
    if (!path) {
      settle(BusEntryAnswer::NotThere, "names no program to start (path=)");
      return;
    }
    std::vector<std::string> arguments{entry.value("argv0").value_or(*path)};
    for (int i = 1;; ++i) {
      const std::optional<std::string> argument = entry.value("argv" + std::to_string(i));
      if (!argument) break;
      arguments.push_back(*argument);
    }
    BusPrograms::Started started = programs_.start(*path, arguments, room_);
    if (started.noRoom) {
      waitsToStart_ = true;
      return;
    }
    if (started.failure != 0) {
      settle(BusEntryAnswer::NotStarted, systemReason(started.failure));
      return;
    }
    opening_.passesDescriptors = true;
    attempts_.push_back(std::make_unique<Attempt>(std::move(started.end), opening_));
  }

  BusAddressEntry entry_;
  const BusHosts& hosts_;
  DescriptorRoom& room_;
  BusPrograms& programs_;
  BusConversation::Opening opening_;
  std::optional<BusEntryCheck> settled_;
  std::unique_ptr<HostLookup> lookup_;
  // Begun again once a descriptor is free.
  bool waitsToStart_ = false;
  std::vector<std::unique_ptr<Attempt>> attempts_;
};

bool isUsed(BusEntryAnswer answer) {
  return answer == BusEntryAnswer::Answered || answer == BusEntryAnswer::AskedForCookie;
}

// Whether every entry up to the first that answered has its answer.
bool settled(const std::vector<std::unique_ptr<EntryProbe>>& probes) {
  for (const std::unique_ptr<EntryProbe>& probe : probes) {
    const std::optional<BusEntryCheck> verdict = probe->verdict(false);
    if (!verdict) return false;
    if (isUsed(verdict->answer)) return true;
  }
  return true;
}

int millisecondsUntil(Clock::time_point moment) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string whyLeftOut(const BusEntryCheck& check) {
  const std::string within = " within " + std::to_string(kBusAnswerWait.count()) + " s";
  switch (check.answer) {
    case BusEntryAnswer::NotThere:
      return check.detail;
    case BusEntryAnswer::NoConnection:
      return "did not take the connection" + within;
    case BusEntryAnswer::Silent:
      return "took the connection but did not answer" + within;
    case BusEntryAnswer::NoWholeLine:
      return "took the connection but sent no whole line" + within;
    case BusEntryAnswer::NotAReply:
      return "took the connection but answered with a line that is no reply of the authentication";
    case BusEntryAnswer::AuthenticationUnfinished:
      return "took the connection but did not end the authentication" + within;
    case BusEntryAnswer::Refused:
      return "refused the authentication";
    case BusEntryAnswer::OtherBus:
      return "authenticated as another bus than its guid names";
    case BusEntryAnswer::NoHelloReply:
      return "took the authentication but did not reply to Hello" + within;
    case BusEntryAnswer::NotAMessage:
      return "took the authentication but then sent bytes that are no message";
    case BusEntryAnswer::HelloRefused:
      return "replied to Hello with an error";
    case BusEntryAnswer::Closed:
      return "took the connection but closed it without an answer";
    case BusEntryAnswer::NotStarted:
      return "could not start its program (" + check.detail + ")";
    case BusEntryAnswer::NotLookedUp:
      return "names a host that was not looked up" + within + (check.detail.empty() ? "" : " (" + check.detail + ")");
    case BusEntryAnswer::NotChecked:
      return "would start a bus daemon of its own, which cannot be asked before it runs";
    case BusEntryAnswer::NoDescriptor:
      return "was not asked: " + check.detail;
    case BusEntryAnswer::Answered:
    case BusEntryAnswer::AskedForCookie:
    case BusEntryAnswer::NotNeeded:
      break;
  }
  return std::string();
}

// Where libdbus looks for the session bus when no address is set: the
// socket "bus" in XDG_RUNTIME_DIR, where it is the user's.
std::optional<std::string> defaultBusAddress() {
  const std::optional<std::string> folder = environmentText("XDG_RUNTIME_DIR");
  if (!folder || folder->empty()) return std::nullopt;
  const std::string socket = *folder + "/bus";
  struct stat status {};
  if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::getuid())
    return std::nullopt;
  return "unix:path=" + escapedBusValue(socket);
}

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

bool takenOut(BusEntryAnswer answer) {
  switch (answer) {
    case BusEntryAnswer::Answered:
    case BusEntryAnswer::AskedForCookie:
    case BusEntryAnswer::NotThere:
    case BusEntryAnswer::NotNeeded:
      return false;
    default:
      return true;
  }
}

SessionBusCheck checkSessionBus(const std::string& address, std::chrono::milliseconds wait, const BusHosts& hosts) {
  SessionBusCheck check;
  const BusAddress read = readBusAddress(address);
  if (!read.problem.empty()) {
    check.problem = read.problem;
    return check;
  }
  const Clock::time_point deadline = Clock::now() + wait;
  DescriptorRoom room;
  BusPrograms programs;
  std::vector<std::unique_ptr<EntryProbe>> probes;
  long givenBackBeforeAdvance = room.givenBack();
  for (const BusAddressEntry& entry : read.entries)
    probes.push_back(std::make_unique<EntryProbe>(entry, hosts, room, programs));
  // One wait for all: every entry's connections go on at once.
  while (!settled(probes) && Clock::now() < deadline) {
    std::vector<pollfd> watched;
    std::vector<Attempt*> owners;
    Clock::time_point wake = deadline;
    for (const std::unique_ptr<EntryProbe>& probe : probes) probe->watch(watched, owners, wake);
    // A descriptor given back by a later entry as the entries went on is
    // there for the earlier ones that wait, at once.
    if (room.givenBack() != givenBackBeforeAdvance) wake = Clock::now();
    const int ready = ::poll(watched.data(), watched.size(), millisecondsUntil(wake));
    if (ready < 0 && errno != EINTR) break;
    for (std::size_t i = 0; ready > 0 && i < watched.size(); ++i)
      if (watched[i].revents != 0) owners[i]->ready(watched[i].revents);
    givenBackBeforeAdvance = room.givenBack();
    for (const std::unique_ptr<EntryProbe>& probe : probes) probe->advance(Clock::now());
  }
  bool used = false;
  for (const std::unique_ptr<EntryProbe>& probe : probes) {
    if (used) {
      check.entries.push_back({probe->text(), BusEntryAnswer::NotNeeded, std::string()});
      continue;
    }
    check.entries.push_back(*probe->verdict(true));
    used = isUsed(check.entries.back().answer);
  }
  // The programs see their connections closed, then are ended.
  probes.clear();
  programs.endAll();
  return check;
}

void setAsideSilentSessionBus(const std::string& program) {
  std::string address;
  std::string from = "DBUS_SESSION_BUS_ADDRESS";
  if (const std::optional<std::string> set = environmentText("DBUS_SESSION_BUS_ADDRESS"); set && !set->empty()) {
    address = *set;
  } else if (const std::optional<std::string> found = defaultBusAddress()) {
    address = *found;
    from = "XDG_RUNTIME_DIR";
  } else {
    return;
  }
  const SessionBusCheck check = checkSessionBus(address, kBusAnswerWait);
  if (!check.problem.empty()) {
    // libdbus gives up on it at once.
    say(program + " goes on without the session bus: libdbus reads no bus from its address \"" + address +
        "\" (DBUS_SESSION_BUS_ADDRESS): " + check.problem + ".");
    return;
  }
  const auto used = std::find_if(check.entries.begin(), check.entries.end(),
                                 [](const BusEntryCheck& entry) { return isUsed(entry.answer); });
  if (std::none_of(check.entries.begin(), used, [](const BusEntryCheck& entry) { return takenOut(entry.answer); }))
    return;
  std::vector<std::string> named;
  for (auto entry = check.entries.begin(); entry != used; ++entry)
    named.push_back("the bus at " + entry->entry + " (" + from + ") " + whyLeftOut(*entry));
  if (used == check.entries.end()) {
    say(program + " goes on without the session bus: " + joined(named, "; ") + ".");
    setEnvironment("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    return;
  }
  std::vector<std::string> kept;
  for (auto entry = used; entry != check.entries.end(); ++entry) kept.push_back(entry->entry);
  say(program + " goes on with the session bus at " + used->entry + ": " + joined(named, "; ") + ".");
  setEnvironment("DBUS_SESSION_BUS_ADDRESS", joined(kept, ";"));
}

std::string sessionBusAddressForMessages() {
  const std::optional<std::string> address = environmentText("DBUS_SESSION_BUS_ADDRESS");
  return !address || address->empty() ? std::string("none set") : *address;
}

}  // namespace tes
