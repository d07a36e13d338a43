// A session bus that takes the connection and never answers held every
// program's first window, and libdbus stays with the first entry of the
// address whose connection is taken: the check asks all entries at once,
// within one bound, through the authentication and the reply to Hello, and
// leaves in the address the first entry that answered.
#include "common/testsupport/silent_bus.h"
#include "common/widgets/bus_address.h"
#include "common/widgets/session_bus_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tes::BusEntryAnswer;
using tes::test::BusPlace;
using tes::test::BusScript;
using tes::test::RealBus;
using tes::test::ScriptedBus;

const std::string kGuid = "0123456789abcdef0123456789abcdef";
const std::string kOk = "OK " + kGuid + "\r\n";

std::string nameOf(BusEntryAnswer answer) {
  switch (answer) {
    case BusEntryAnswer::Answered: return "Answered";
    case BusEntryAnswer::AskedForCookie: return "AskedForCookie";
    case BusEntryAnswer::NotThere: return "NotThere";
    case BusEntryAnswer::NotNeeded: return "NotNeeded";
    case BusEntryAnswer::NoConnection: return "NoConnection";
    case BusEntryAnswer::Silent: return "Silent";
    case BusEntryAnswer::NoWholeLine: return "NoWholeLine";
    case BusEntryAnswer::NotAReply: return "NotAReply";
    case BusEntryAnswer::AuthenticationUnfinished: return "AuthenticationUnfinished";
    case BusEntryAnswer::Refused: return "Refused";
    case BusEntryAnswer::OtherBus: return "OtherBus";
    case BusEntryAnswer::NoHelloReply: return "NoHelloReply";
    case BusEntryAnswer::NotAMessage: return "NotAMessage";
    case BusEntryAnswer::HelloRefused: return "HelloRefused";
    case BusEntryAnswer::Closed: return "Closed";
    case BusEntryAnswer::NotStarted: return "NotStarted";
    case BusEntryAnswer::NotLookedUp: return "NotLookedUp";
    case BusEntryAnswer::NotChecked: return "NotChecked";
    case BusEntryAnswer::NoDescriptor: return "NoDescriptor";
  }
  return "?";
}

// An address of entries, each with the answer it should get.
struct Entries {
  std::vector<std::pair<std::string, BusEntryAnswer>> entries;

  std::string address() const {
    std::string text;
    for (const auto& [entry, answer] : entries) text += (text.empty() ? "" : ";") + entry;
    return text;
  }
  std::vector<std::string> expected() const {
    std::vector<std::string> lines;
    for (const auto& [entry, answer] : entries) lines.push_back(entry + ": " + nameOf(answer));
    return lines;
  }
  // `count` more of `entry`, each with `answer`.
  Entries& add(const std::string& entry, BusEntryAnswer answer, int count = 1) {
    for (int i = 0; i < count; ++i) entries.emplace_back(entry, answer);
    return *this;
  }
};

// "entry: Answer" per entry, for comparing a check with what it should be.
std::vector<std::string> shown(const tes::SessionBusCheck& check) {
  std::vector<std::string> lines;
  if (!check.problem.empty()) lines.push_back("unread: " + check.problem);
  for (const tes::BusEntryCheck& entry : check.entries) lines.push_back(entry.entry + ": " + nameOf(entry.answer));
  return lines;
}

// Checks `entries`, waiting `wait`: each answer as expected, and the whole
// check within three times the wait (a loaded machine's share).
void expectAnswers(const Entries& entries, std::chrono::milliseconds wait, const tes::BusHosts& hosts = {}) {
  SCOPED_TRACE(entries.address());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(shown(tes::checkSessionBus(entries.address(), wait, hosts)), entries.expected());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * wait) << "the check is bounded by its wait as a whole";
}

// A TCP port on loopback that refuses connections: bound, never listening,
// held by the test so that no one else takes it meanwhile.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// The children of this process whose program is `name`, still there
// (running, or ended and not reaped).
int childrenRunning(const std::string& name) {
  int found = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t close = line.rfind(')');
    const std::size_t open = line.find('(');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && line.substr(open + 1, close - open - 1) == name) ++found;
  }
  return found;
}

// libdbus itself, from the library Qt's bus module uses: its reader of
// addresses, and its connection to a bus as Qt's first call for the bus
// makes it.
class Libdbus {
 public:
  Libdbus() : library_(::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) return;
    find(parse_, "dbus_parse_address");
    find(method_, "dbus_address_entry_get_method");
    find(value_, "dbus_address_entry_get_value");
    find(freeEntries_, "dbus_address_entries_free");
    find(open_, "dbus_connection_open_private");
    find(register_, "dbus_bus_register");
    find(close_, "dbus_connection_close");
    find(unref_, "dbus_connection_unref");
    find(initError_, "dbus_error_init");
    find(freeError_, "dbus_error_free");
  }
  ~Libdbus() {
    if (library_ != nullptr) ::dlclose(library_);
  }
  Libdbus(const Libdbus&) = delete;
  Libdbus& operator=(const Libdbus&) = delete;

  bool loaded() const { return found_ == 10; }

  // Each entry's kind and the values of `keys` ("-" where none), as
  // "kind|key=value|..."; none where libdbus refuses the address.
  std::optional<std::vector<std::string>> read(const std::string& address, const std::vector<std::string>& keys) {
    Error error;
    initError_(&error);
    void** entries = nullptr;
    int count = 0;
    if (!parse_(address.c_str(), &entries, &count, &error)) {
      freeError_(&error);
      return std::nullopt;
    }
    std::vector<std::string> read;
    for (int i = 0; i < count; ++i) {
      std::string entry = method_(entries[i]);
      for (const std::string& key : keys) {
        const char* value = value_(entries[i], key.c_str());
        entry += "|" + key + "=" + (value ? value : "-");
      }
      read.push_back(entry);
    }
    freeEntries_(entries);
    return read;
  }

  // Whether it connects to the bus of `address` and registers with it (the
  // Hello call).
  bool registers(const std::string& address) {
    Error error;
    initError_(&error);
    void* connection = open_(address.c_str(), &error);
    const bool registered = connection != nullptr && register_(connection, &error);
    if (connection != nullptr) {
      close_(connection);
      unref_(connection);
    }
    freeError_(&error);
    return registered;
  }

 private:
  // libdbus's DBusError, as its header lays it out.
  struct Error {
    const char* name;
    const char* message;
    unsigned int dummy1 : 1, dummy2 : 1, dummy3 : 1, dummy4 : 1, dummy5 : 1;
    void* padding1;
  };

  template <typename Function>
  void find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library_, name));
    if (function != nullptr) ++found_;
  }

  void* library_;
  int found_ = 0;
  int (*parse_)(const char*, void***, int*, Error*) = nullptr;
  const char* (*method_)(void*) = nullptr;
  const char* (*value_)(void*, const char*) = nullptr;
  void (*freeEntries_)(void**) = nullptr;
  void* (*open_)(const char*, Error*) = nullptr;
  unsigned int (*register_)(void*, Error*) = nullptr;
  void (*close_)(void*) = nullptr;
  void (*unref_)(void*) = nullptr;
  void (*initError_)(Error*) = nullptr;
  void (*freeError_)(Error*) = nullptr;
};

// Blanks beside ';' and inside entries, empty entries, escapes: the check
// reads an address as libdbus reads it, entry by entry, key by key, and
// refuses it whole where libdbus does (libdbus then connects to nothing).
TEST(SessionBusAddress, IsReadAsLibdbusReadsIt) {
  Libdbus libdbus;
  ASSERT_TRUE(libdbus.loaded()) << "test machinery: libdbus-1.so.3, which Qt's bus module uses, was not loaded";
  const std::vector<std::string> keys{"path", "abstract", "host", "port", "guid", "argv1", "tmpdir"};
  const char* const addresses[] = {
      "unix:path=/a;unix:path=/b", "unix:path=/a ;unix:path=/b", "unix:path=/a; unix:path=/b",
      "unix:path=/a ; unix:path=/b", " unix:path=/a", "\tunix:path=/a", "unix:path=/a\t;unix:path=/b",
      "unix:path=/a;", "unix:path=/a; ", ";unix:path=/a", "unix:path=/a;;unix:path=/b", ";", " ", "unix:",
      "unix:path=", "unix:path=/a,path=/b", "unix:path=/a,", "unix:,path=/a", "unix :path=/a", "unix:path =/a",
      "unix: path=/a", "unix:pa th=/a", "unix:path=/a%20b", "unix:path=/a%2", "unix:path=/a%zz", "unix:path=/\xc3\xa9",
      "unix:path=/a~b", "unix:path=/a\\b*c-d_e.f", "unix:path=/a%00b", "unix:path=%2Fa%2fb", "tcp:host=::1,port=1",
      "tcp:host=%3a%3a1,port=1", ":path=/a", "unix:=x", "unix:a=b,,c=d", "unix:a=b, c=d", "unix:a=b ,c=d",
      "unixexec:path=sleep,argv1=60", "autolaunch:", "unix:guid=0123,path=/a"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    const tes::BusAddress ours = tes::readBusAddress(address);
    const std::optional<std::vector<std::string>> theirs = libdbus.read(address, keys);
    EXPECT_EQ(ours.problem.empty(), theirs.has_value()) << ours.problem;
    if (!theirs || !ours.problem.empty()) continue;
    std::vector<std::string> read;
    for (const tes::BusAddressEntry& entry : ours.entries) {
      std::string text = entry.kind;
      for (const std::string& key : keys) text += "|" + key + "=" + entry.value(key).value_or("-");
      read.push_back(text);
    }
    EXPECT_EQ(read, *theirs);
  }
  // Why an address is refused, as the line names it.
  const struct {
    const char* address;
    const char* problem;
  } refused[] = {
      {"unix:path=/a ;unix:path=/b", "the value \"/a \" of \"unix:path=/a \" holds a blank unescaped"},
      {"unix:path=/a;;unix:path=/b", "the entry \"\" has no ':' after a kind"},
      {"unix:path=/a; ", "the entry \" \" has no ':' after a kind"},
      {"unix:path=/\xc3\xa9", "the value \"/\xc3\xa9\" of \"unix:path=/\xc3\xa9\" holds the byte 0xC3 unescaped"},
      {"unix:path=/a%2", "the value \"/a%2\" of \"unix:path=/a%2\" has a '%' without two hex digits after it"},
      {"unix:path=", "the entry \"unix:path=\" has a pair without a key, '=' or a value (\"path=\")"},
  };
  for (const auto& c : refused) EXPECT_EQ(tes::readBusAddress(c.address).problem, c.problem) << c.address;
}

// Every kind of entry and every way a bus can fail the exchange, asked in
// one address at once: each entry is told by how it failed, or passed over
// where libdbus connects to nothing at it, up to the reference bus daemon
// at its end, which answers. The whole check stays within its one wait.
TEST(SessionBusCheck, EachEntryIsToldByHowItMetTheExchangeWithinOneWait) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  const std::string abstractName = "tes-bus-" + std::to_string(::getpid());
  const std::string nonce = "0123456789abcdef";
  const std::string otherNonceFile = at("other-nonce");
  {
    QFile written(QString::fromStdString(otherNonceFile));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(std::string(16, 'x').data(), 16) == 16)
        << "test machinery: no nonce file";
  }
  const tes::test::SilentBus silent(folder.path(), QStringLiteral("silent"));
  tes::test::SilentBus full(folder.path(), QStringLiteral("full"), 0);
  const ScriptedBus stuckAbstract(BusPlace::UnixAbstract, abstractName + "-stuck", {});
  const ScriptedBus tcpStuck(BusPlace::Tcp, "", {});
  const ScriptedBus noHello(BusPlace::UnixPath, at("no-hello"), {kOk});
  const ScriptedBus tcpNoHello(BusPlace::Tcp, "", {kOk});
  const ScriptedBus helloError(BusPlace::UnixPath, at("hello-error"), {kOk, tes::test::helloReply(true)});
  const ScriptedBus helloGarbage(BusPlace::UnixPath, at("hello-garbage"), {kOk, "HELLO THERE, HELLO THERE\r\n"});
  const ScriptedBus helloClosed(BusPlace::UnixPath, at("hello-closed"), {kOk, "", true});
  const ScriptedBus rejected(BusPlace::UnixPath, at("rejected"), {"REJECTED EXTERNAL\r\n"});
  const ScriptedBus rejectedUnknown(BusPlace::UnixPath, at("rejected-unknown"), {"REJECTED EXTERNAL KERBEROS_V4\r\n"});
  const ScriptedBus error(BusPlace::UnixPath, at("error"), {"ERROR \"unknown command\"\r\n"});
  const ScriptedBus data(BusPlace::UnixPath, at("data"), {"DATA\r\n"});
  const ScriptedBus garbage(BusPlace::UnixPath, at("garbage"), {"HELLO THERE\r\n"});
  const ScriptedBus okWithoutGuid(BusPlace::UnixPath, at("ok-without-guid"), {"OK\r\n"});
  const ScriptedBus okBadGuid(BusPlace::UnixPath, at("ok-bad-guid"), {"OK 0123 not hex\r\n"});
  const ScriptedBus notAscii(BusPlace::UnixPath, at("not-ascii"), {"REJECTED \xc3\xa9\r\n"});
  const ScriptedBus noLineEnd(BusPlace::UnixPath, at("no-line-end"), {kGuid});
  const ScriptedBus newlineOnly(BusPlace::UnixPath, at("newline-only"), {"REJECTED EXTERNAL\n"});
  const ScriptedBus endless(BusPlace::UnixPath, at("endless"), {std::string(20000, 'O')});
  const ScriptedBus closing(BusPlace::UnixPath, at("closing"), {"", "", true});
  const ScriptedBus otherBus(BusPlace::UnixPath, at("other-bus"), tes::test::workingBus());
  BusScript withNonce = tes::test::workingBus();
  withNonce.nonce = nonce;
  const ScriptedBus nonceBus(BusPlace::Tcp, "", withNonce);
  for (const ScriptedBus* bus : {&stuckAbstract, &tcpStuck, &noHello, &tcpNoHello, &helloError, &helloGarbage,
                                 &helloClosed, &rejected, &rejectedUnknown, &error, &data, &garbage, &okWithoutGuid,
                                 &okBadGuid, &notAscii, &noLineEnd, &newlineOnly, &endless, &closing, &otherBus,
                                 &nonceBus})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  ASSERT_TRUE(silent.listening() && full.listening() && full.fillQueue()) << "test machinery: no silent bus";
  const RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0) << "test machinery: no port on loopback";
  const std::string nonceAddress = "nonce-tcp:" + nonceBus.address().substr(std::strlen("tcp:"));
  const std::string marker = at("run-by-a-shell");
  const std::string otherPath = otherBus.address().substr(std::strlen("unix:path="));
  const Entries entries{{
      // Nothing answers.
      {silent.address().toStdString(), BusEntryAnswer::Silent},
      {stuckAbstract.address(), BusEntryAnswer::Silent},
      {tcpStuck.address(), BusEntryAnswer::Silent},
      {"unixexec:path=sleep,argv1=600", BusEntryAnswer::Silent},
      {full.address().toStdString(), BusEntryAnswer::NoConnection},
      // The authentication taken, Hello not replied to as libdbus goes on from.
      {noHello.address(), BusEntryAnswer::NoHelloReply},
      {tcpNoHello.address(), BusEntryAnswer::NoHelloReply},
      {helloError.address(), BusEntryAnswer::HelloRefused},
      {helloGarbage.address(), BusEntryAnswer::NotAMessage},
      {helloClosed.address(), BusEntryAnswer::Closed},
      {"unix:guid=fedcba9876543210fedcba9876543210,path=" + otherPath, BusEntryAnswer::OtherBus},
      // The authentication not ended as libdbus goes on from.
      {rejected.address(), BusEntryAnswer::Refused},
      {rejectedUnknown.address(), BusEntryAnswer::Refused},
      {error.address(), BusEntryAnswer::Refused},
      {data.address(), BusEntryAnswer::AuthenticationUnfinished},
      {garbage.address(), BusEntryAnswer::NotAReply},
      {okWithoutGuid.address(), BusEntryAnswer::NotAReply},
      {okBadGuid.address(), BusEntryAnswer::NotAReply},
      {notAscii.address(), BusEntryAnswer::NotAReply},
      {endless.address(), BusEntryAnswer::NotAReply},
      {noLineEnd.address(), BusEntryAnswer::NoWholeLine},
      {newlineOnly.address(), BusEntryAnswer::NoWholeLine},
      {closing.address(), BusEntryAnswer::Closed},
      // The bus closes a connection whose nonce is not its own.
      {nonceAddress + ",noncefile=" + otherNonceFile, BusEntryAnswer::Closed},
      // A program that ends at once; its arguments are no shell's.
      {"unixexec:path=true,argv1=" + tes::escapedBusValue("; touch " + marker), BusEntryAnswer::Closed},
      // Programs and buses libdbus would start, which are not waited for.
      {"unixexec:path=" + at("no-such-program"), BusEntryAnswer::NotStarted},
      {"autolaunch:", BusEntryAnswer::NotChecked},
      // Entries libdbus connects to nothing at, and passes over at once.
      {"unix:path=" + at("missing"), BusEntryAnswer::NotThere},
      {"unix:tmpdir=" + folder.path().toStdString(), BusEntryAnswer::NotThere},
      {"unix:path=" + otherPath + ",abstract=" + abstractName, BusEntryAnswer::NotThere},
      {"tcp:host=127.0.0.1,port=" + std::to_string(refusing.port()), BusEntryAnswer::NotThere},
      {tcpStuck.address() + ",family=ipv6", BusEntryAnswer::NotThere},
      {tcpStuck.address() + ",noncefile=" + otherNonceFile, BusEntryAnswer::NotThere},
      {nonceAddress, BusEntryAnswer::NotThere},
      {nonceAddress + ",noncefile=" + at("no-nonce"), BusEntryAnswer::NotThere},
      {"unixexec:argv1=600", BusEntryAnswer::NotThere},
      {" " + otherBus.address(), BusEntryAnswer::NotThere},
      {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", BusEntryAnswer::NotThere},
      // The bus used, and one after it.
      {daemon.address(), BusEntryAnswer::Answered},
      {noHello.address(), BusEntryAnswer::NotNeeded},
  }};
  expectAnswers(entries, 3s);
  EXPECT_EQ(childrenRunning("sleep"), 0) << "the program of a \"unixexec:\" entry was left running";
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker))) << "a shell read the arguments of a \"unixexec:\" entry";
}

// Each kind of entry libdbus connects to, where the bus works: the
// reference bus daemon (at its path, and at the address it prints, with its
// guid), one at an abstract name, over TCP, over TCP with a nonce, and
// behind a program started with the entry's arguments, none read by a
// shell; a bus that rejects EXTERNAL and takes ANONYMOUS, and one that goes
// on with the user's cookie, which the check leaves to libdbus.
TEST(SessionBusCheck, EachKindOfEntryOfAWorkingBusIsUsed) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  const std::string nonce = "0123456789abcdef";
  const std::string nonceFile = at("nonce");
  {
    QFile written(QString::fromStdString(nonceFile));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(nonce.data(), 16) == 16)
        << "test machinery: no nonce file";
  }
  BusScript withNonce = tes::test::workingBus();
  withNonce.nonce = nonce;
  BusScript anonymous{"REJECTED EXTERNAL ANONYMOUS\r\n", tes::test::helloReply()};
  anonymous.toAnonymous = kOk;
  const ScriptedBus abstractBus(BusPlace::UnixAbstract, "tes-bus-" + std::to_string(::getpid()),
                                tes::test::workingBus());
  const ScriptedBus tcpBus(BusPlace::Tcp, "", tes::test::workingBus());
  const ScriptedBus nonceBus(BusPlace::Tcp, "", withNonce);
  const ScriptedBus anonymousBus(BusPlace::UnixPath, at("anonymous"), anonymous);
  const ScriptedBus cookieBus(BusPlace::UnixPath, at("cookie"), {"REJECTED EXTERNAL DBUS_COOKIE_SHA1 ANONYMOUS\r\n"});
  for (const ScriptedBus* bus : {&abstractBus, &tcpBus, &nonceBus, &anonymousBus, &cookieBus})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  const std::string marker = at("run-by-a-shell");
  // The bridge takes its last argument for the bus's socket.
  const std::string bridge = "unixexec:path=" + tes::escapedBusValue(TES_BUS_BRIDGE);
  const std::string daemonSocket = tes::escapedBusValue(at("daemon"));
  const struct {
    std::string entry;
    BusEntryAnswer answer;
  } cases[] = {
      {daemon.address(), BusEntryAnswer::Answered},
      {daemon.printedAddress(), BusEntryAnswer::Answered},
      {abstractBus.address(), BusEntryAnswer::Answered},
      {tcpBus.address(), BusEntryAnswer::Answered},
      {"nonce-tcp:" + nonceBus.address().substr(std::strlen("tcp:")) + ",noncefile=" + nonceFile,
       BusEntryAnswer::Answered},
      {bridge + ",argv1=" + daemonSocket, BusEntryAnswer::Answered},
      // Every argument reaches the program as it is written.
      {bridge + ",argv0=bus-bridge,argv1=" + tes::escapedBusValue("; touch " + marker) +
           ",argv2=" + tes::escapedBusValue("$(touch " + marker + ") *") + ",argv3=" + daemonSocket,
       BusEntryAnswer::Answered},
      {anonymousBus.address(), BusEntryAnswer::Answered},
      {cookieBus.address(), BusEntryAnswer::AskedForCookie},
  };
  for (const auto& c : cases) expectAnswers({{{c.entry, c.answer}}}, 20s);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker))) << "a shell read the arguments of a \"unixexec:\" entry";
  EXPECT_EQ(childrenRunning("bus_bridge"), 0) << "the program of a \"unixexec:\" entry was left running";
}

// Silent entries, stuck ones and programs that never answer are waited for
// all at once: ten or fifty take the one wait, not one each.
TEST(SessionBusCheck, ManyEntriesThatNeverAnswerTakeOneWaitInAll) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  std::vector<std::unique_ptr<tes::test::SilentBus>> silent;
  for (int i = 0; i < 50; ++i) {
    silent.push_back(std::make_unique<tes::test::SilentBus>(folder.path(), QStringLiteral("silent-%1").arg(i)));
    ASSERT_TRUE(silent.back()->listening()) << "test machinery: no socket for a silent bus";
  }
  const ScriptedBus noHello(BusPlace::UnixPath, folder.filePath(QStringLiteral("no-hello")).toStdString(), {kOk});
  ASSERT_TRUE(noHello.listening()) << "test machinery: no socket for the bus";
  const auto silentEntries = [&silent](int count) {
    Entries entries;
    for (int i = 0; i < count; ++i)
      entries.entries.emplace_back(silent[static_cast<std::size_t>(i)]->address().toStdString(),
                                   BusEntryAnswer::Silent);
    return entries;
  };
  Entries beforeTheDaemon = silentEntries(50);
  beforeTheDaemon.add(daemon.address(), BusEntryAnswer::Answered);
  const Entries cases[] = {
      silentEntries(10),
      silentEntries(50),
      Entries().add(noHello.address(), BusEntryAnswer::NoHelloReply, 10),
      Entries().add("unixexec:path=sleep,argv1=600", BusEntryAnswer::Silent, 10),
      beforeTheDaemon,
  };
  for (const Entries& c : cases) expectAnswers(c, 1s);
  EXPECT_EQ(childrenRunning("sleep"), 0) << "the program of a \"unixexec:\" entry was left running";
}

// A bus program's children were left running after every check, and
// programs that ignore SIGTERM were ended one after another, 200 ms each,
// then left running too. Each program now leads a process group of its
// own, all groups are ended together, and everything in them is reaped
// before the check returns: it keeps to its wait with a small margin, and
// no process it started is left, running or unreaped.
TEST(SessionBusCheck, ItsProgramsAndAllTheyStartEndWithItWithinItsWait) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  const std::string mark = tes::test::processMark();
  // A program that starts children and ends at once, leaving them the
  // connection; one that starts children and runs on; one that with its
  // children ignores SIGTERM.
  const std::string leaving =
      "unixexec:path=sh,argv1=-c,argv2=" + tes::escapedBusValue("sleep " + mark + " & sleep " + mark + " &");
  const std::string withChildren = tes::test::busProgramWithChildren(mark, false);
  const std::string ignoringTerm = tes::test::busProgramWithChildren(mark, true);
  const std::chrono::milliseconds wait = 2s;
  const Entries cases[] = {
      Entries()
          .add(leaving, BusEntryAnswer::Silent)
          .add(withChildren, BusEntryAnswer::Silent)
          .add(ignoringTerm, BusEntryAnswer::Silent),
      Entries().add(ignoringTerm, BusEntryAnswer::Silent, 20),
      Entries().add(ignoringTerm, BusEntryAnswer::Silent, 20).add(daemon.address(), BusEntryAnswer::Answered),
      Entries().add(daemon.address(), BusEntryAnswer::Answered).add(ignoringTerm, BusEntryAnswer::NotNeeded, 20),
  };
  for (const Entries& c : cases) {
    SCOPED_TRACE(c.address());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(shown(tes::checkSessionBus(c.address(), wait)), c.expected());
    EXPECT_LT(std::chrono::steady_clock::now() - started, wait + 1s) << "the check keeps to its wait";
    EXPECT_EQ(tes::test::processesWithArgument(mark), 0) << "processes of the bus programs were left running";
    EXPECT_EQ(childrenRunning("sh") + childrenRunning("sleep"), 0) << "processes of the bus programs were not reaped";
  }
}

// libdbus stays with the first entry whose connection is taken, and with
// the first address of a host that takes it: the check leaves the first
// entry in the address's order that answered, not the quickest, and where
// a host has several addresses, goes on past those that refuse.
TEST(SessionBusCheck, TheFirstEntryInTheAddressThatAnswersIsTheOneUsed) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  BusScript slowly = tes::test::workingBus();
  slowly.helloDelay = 500ms;
  const ScriptedBus slow(BusPlace::UnixPath, at("slow"), slowly);
  const ScriptedBus quick(BusPlace::UnixPath, at("quick"), tes::test::workingBus());
  const ScriptedBus noHello(BusPlace::UnixPath, at("no-hello"), {kOk});
  const tes::test::SilentBus silent(folder.path(), QStringLiteral("silent"));
  // One port on three loopback addresses: refused on the first, a stuck
  // bus on the third, a working one on the second.
  const RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0) << "test machinery: no port on loopback";
  const std::string port = std::to_string(refusing.port());
  const ScriptedBus tcpGood(BusPlace::Tcp, "127.0.0.2:" + port, tes::test::workingBus());
  const ScriptedBus tcpStuck(BusPlace::Tcp, "127.0.0.3:" + port, {});
  for (const ScriptedBus* bus : {&slow, &quick, &noHello, &tcpGood, &tcpStuck})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  ASSERT_TRUE(silent.listening()) << "test machinery: no socket for the silent bus";
  const std::string tcpRefused = "tcp:host=127.0.0.1,port=" + port;
  const tes::BusHosts hosts{
      {"refusing-then-good", {"127.0.0.1", "127.0.0.2"}},
      {"stuck-then-good", {"127.0.0.3", "127.0.0.2"}},
      {"good-then-stuck", {"127.0.0.2", "127.0.0.3"}},
      {"refusing-then-stuck", {"127.0.0.1", "127.0.0.3"}},
      {"refusing", {"127.0.0.1"}},
  };
  const auto host = [&port](const char* name) { return "tcp:host=" + std::string(name) + ",port=" + port; };
  const Entries cases[] = {
      {{{slow.address(), BusEntryAnswer::Answered}, {quick.address(), BusEntryAnswer::NotNeeded}}},
      {{{noHello.address(), BusEntryAnswer::NoHelloReply}, {quick.address(), BusEntryAnswer::Answered}}},
      {{{quick.address(), BusEntryAnswer::Answered}, {silent.address().toStdString(), BusEntryAnswer::NotNeeded}}},
      // Several TCP entries.
      {{{tcpRefused, BusEntryAnswer::NotThere},
        {tcpStuck.address(), BusEntryAnswer::Silent},
        {tcpGood.address(), BusEntryAnswer::Answered}}},
      {{{tcpRefused, BusEntryAnswer::NotThere},
        {tcpGood.address(), BusEntryAnswer::Answered},
        {tcpStuck.address(), BusEntryAnswer::NotNeeded}}},
      // Hosts of several addresses.
      {{{host("refusing-then-good"), BusEntryAnswer::Answered}}},
      {{{host("stuck-then-good"), BusEntryAnswer::Silent}}},
      {{{host("good-then-stuck"), BusEntryAnswer::Answered}}},
      {{{host("refusing-then-stuck"), BusEntryAnswer::Silent}}},
      {{{host("refusing"), BusEntryAnswer::NotThere}, {host("refusing-then-good"), BusEntryAnswer::Answered}}},
  };
  for (const Entries& c : cases) expectAnswers(c, 2s, hosts);
}

// The check speaks as libdbus does: of the buses that answer at once, it
// uses those libdbus registers with, and takes out those libdbus gives up
// on (a bus that answers with a line of no meaning it takes out too, where
// libdbus answers with an error and waits); in an address of several,
// libdbus stays with the first it connects to.
TEST(SessionBusCheck, UsesTheBusesLibdbusRegistersWithAndNoOther) {
  Libdbus libdbus;
  ASSERT_TRUE(libdbus.loaded()) << "test machinery: libdbus-1.so.3, which Qt's bus module uses, was not loaded";
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  BusScript anonymous{"REJECTED EXTERNAL ANONYMOUS\r\n", tes::test::helloReply()};
  anonymous.toAnonymous = kOk;
  const ScriptedBus working(BusPlace::UnixPath, at("working"), tes::test::workingBus());
  const ScriptedBus tcpWorking(BusPlace::Tcp, "", tes::test::workingBus());
  const ScriptedBus anonymousBus(BusPlace::UnixPath, at("anonymous"), anonymous);
  const ScriptedBus rejected(BusPlace::UnixPath, at("rejected"), {"REJECTED EXTERNAL\r\n"});
  const ScriptedBus error(BusPlace::UnixPath, at("error"), {"ERROR \"unknown command\"\r\n"});
  const ScriptedBus okBadGuid(BusPlace::UnixPath, at("ok-bad-guid"), {"OK 0123 not hex\r\n"});
  const ScriptedBus closing(BusPlace::UnixPath, at("closing"), {"", "", true});
  const ScriptedBus helloError(BusPlace::UnixPath, at("hello-error"), {kOk, tes::test::helloReply(true)});
  const ScriptedBus helloGarbage(BusPlace::UnixPath, at("hello-garbage"), {kOk, "HELLO THERE, HELLO THERE\r\n"});
  const ScriptedBus helloClosed(BusPlace::UnixPath, at("hello-closed"), {kOk, "", true});
  for (const ScriptedBus* bus : {&working, &tcpWorking, &anonymousBus, &rejected, &error, &okBadGuid,
                                 &closing, &helloError, &helloGarbage, &helloClosed})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  const std::string otherGuid =
      "unix:guid=fedcba9876543210fedcba9876543210,path=" + working.address().substr(std::strlen("unix:path="));
  const std::vector<std::string> entries{
      daemon.address(),     daemon.printedAddress(), working.address(),    tcpWorking.address(),
      anonymousBus.address(), rejected.address(),    error.address(),      okBadGuid.address(),
      closing.address(),    helloError.address(),    helloGarbage.address(), helloClosed.address(),
      otherGuid,            "unix:path=" + at("missing"),
  };
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    const tes::SessionBusCheck check = tes::checkSessionBus(entry, 20s);
    ASSERT_EQ(check.entries.size(), 1u);
    const BusEntryAnswer answer = check.entries.front().answer;
    EXPECT_EQ(answer == BusEntryAnswer::Answered, libdbus.registers(entry)) << nameOf(answer);
  }
  // Several entries: libdbus stays with the first it connects to.
  EXPECT_FALSE(libdbus.registers(rejected.address() + ";" + working.address()));
  EXPECT_TRUE(libdbus.registers("unix:path=" + at("missing") + ";" + working.address()));
}

// The environment of a test, put back at its end.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i], values_[i]);
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  static std::optional<std::string> get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

// The entries left out are named in one line, each with how it failed, and
// the address keeps the entry used and those after it; where none answered
// it is "disabled:", on which libdbus gives up at once (unset, it would go
// to the socket in XDG_RUNTIME_DIR, often the same stuck bus). Where no
// address is set, the bus libdbus finds in XDG_RUNTIME_DIR is asked. An
// address libdbus reads no entry of is named and left as it is.
TEST(SessionBusCheck, TheEntriesLeftOutAreNamedInOneLineAndTheAddressKeepsTheOneUsed) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  ASSERT_TRUE(QDir().mkdir(folder.filePath(QStringLiteral("runtime"))));
  const ScriptedBus rejected(BusPlace::UnixPath, at("rejected"), {"REJECTED EXTERNAL\r\n"});
  const ScriptedBus closing(BusPlace::UnixPath, at("closing"), {"", "", true});
  const ScriptedBus noHello(BusPlace::UnixPath, at("no-hello"), {kOk});
  const ScriptedBus runtimeBus(BusPlace::UnixPath, at("runtime") + "/bus", {"", "", true});
  ASSERT_TRUE(QDir().mkdir(folder.filePath(QStringLiteral("good-runtime"))));
  const ScriptedBus goodRuntimeBus(BusPlace::UnixPath, at("good-runtime") + "/bus", tes::test::workingBus());
  for (const ScriptedBus* bus : {&rejected, &closing, &noHello, &runtimeBus, &goodRuntimeBus})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  const std::string good = daemon.address();
  // The system names a missing file in the words of the user's language.
  const std::string noSuchFile = std::strerror(ENOENT);
  const std::string missing = "unix:path=" + at("missing");
  const std::string program = "unixexec:path=" + at("no-such-program");
  const auto named = [](const std::string& entry, const std::string& why) {
    return "the bus at " + entry + " (DBUS_SESSION_BUS_ADDRESS) " + why;
  };
  const std::string closed = "took the connection but closed it without an answer";
  struct Case {
    std::optional<std::string> address;
    std::optional<std::string> runtime;  // XDG_RUNTIME_DIR
    std::optional<std::string> left;     // none: unset
    std::string line;                    // on standard error; empty: nothing
  };
  const Case cases[] = {
      {good, std::nullopt, good, ""},
      {missing, std::nullopt, missing, ""},
      {missing + ";" + good, std::nullopt, missing + ";" + good, ""},
      {closing.address(), std::nullopt, "disabled:",
       "Netwright goes on without the session bus: " + named(closing.address(), closed) + ".\n"},
      {rejected.address() + ";" + missing + ";" + good + ";" + closing.address(), std::nullopt,
       good + ";" + closing.address(),
       "Netwright goes on with the session bus at " + good + ": " +
           named(rejected.address(), "refused the authentication") + "; " +
           named(missing, "has no bus that takes the connection (" + noSuchFile + ")") + ".\n"},
      {noHello.address() + ";" + good, std::nullopt, good,
       "Netwright goes on with the session bus at " + good + ": " +
           named(noHello.address(), "took the authentication but did not reply to Hello within 5 s") + ".\n"},
      {"autolaunch:;" + good, std::nullopt, good,
       "Netwright goes on with the session bus at " + good + ": " +
           named("autolaunch:", "would start a bus daemon of its own, which cannot be asked before it runs") + ".\n"},
      {program + ";" + good, std::nullopt, good,
       "Netwright goes on with the session bus at " + good + ": " +
           named(program, "could not start its program (" + noSuchFile + ")") + ".\n"},
      // A blank after ';' is part of the next entry's kind, which libdbus
      // knows none of: the good bus behind it is not reached.
      {closing.address() + "; " + good, std::nullopt, "disabled:",
       "Netwright goes on without the session bus: " + named(closing.address(), closed) + "; " +
           named(" " + good, "is of no kind libdbus connects to (\" unix\")") + ".\n"},
      // A blank before ';' is part of a value, which libdbus refuses whole.
      {good + " ;" + closing.address(), std::nullopt, good + " ;" + closing.address(),
       "Netwright goes on without the session bus: libdbus reads no bus from its address \"" + good + " ;" +
           closing.address() + "\" (DBUS_SESSION_BUS_ADDRESS): the value \"" + at("daemon") + " \" of \"" + good +
           " \" holds a blank unescaped.\n"},
      {closing.address() + ";;" + good, std::nullopt, closing.address() + ";;" + good,
       "Netwright goes on without the session bus: libdbus reads no bus from its address \"" + closing.address() +
           ";;" + good + "\" (DBUS_SESSION_BUS_ADDRESS): the entry \"\" has no ':' after a kind.\n"},
      // No address: the bus in XDG_RUNTIME_DIR, as libdbus finds it.
      {std::nullopt, at("runtime"), "disabled:",
       "Netwright goes on without the session bus: the bus at " + runtimeBus.address() + " (XDG_RUNTIME_DIR) " +
           closed + ".\n"},
      {"", at("runtime"), "disabled:",
       "Netwright goes on without the session bus: the bus at " + runtimeBus.address() + " (XDG_RUNTIME_DIR) " +
           closed + ".\n"},
      {std::nullopt, at("good-runtime"), std::nullopt, ""},
      {std::nullopt, folder.path().toStdString(), std::nullopt, ""},
  };
  const SavedEnvironment saved({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.value_or("(unset)") + " beside " + c.runtime.value_or("(unset)"));
    SavedEnvironment::set("DBUS_SESSION_BUS_ADDRESS", c.address);
    SavedEnvironment::set("XDG_RUNTIME_DIR", c.runtime);
    testing::internal::CaptureStderr();
    tes::setAsideSilentSessionBus("Netwright");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(SavedEnvironment::get("DBUS_SESSION_BUS_ADDRESS"), c.left);
  }
}

// The descriptors this process has open below `limit`, the numbers a new
// one may take.
long descriptorsBelow(long limit) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return 0;
  long open = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && std::stol(name) < limit && std::stol(name) != ::dirfd(folder)) ++open;
  }
  ::closedir(folder);
  return open;
}

// The process's open-file limit (ulimit -n) set so that `free` descriptors
// are left below it, and put back at the end.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(long free) {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    limit_ = free;
    for (long open; (open = descriptorsBelow(limit_)) != limit_ - free;) limit_ = free + open;
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(limit_);
    held_ = lowered.rlim_cur <= saved_.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~OpenFileLimit() {
    if (held_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  OpenFileLimit(const OpenFileLimit&) = delete;
  OpenFileLimit& operator=(const OpenFileLimit&) = delete;

  // Where it could not be set, the test machinery failed.
  bool held() const { return held_; }
  long limit() const { return limit_; }

 private:
  rlimit saved_{};
  long limit_ = 0;
  bool held_ = false;
};

// With many entries near the open-file limit, every socket was opened at
// once and held to the end: those past the limit were refused, a working
// bus among them was not used, and "Too many open files" was named as its
// bus's fault. Sockets are now opened within the descriptors the limit
// leaves, earlier entries first, each closed once its entry has its answer;
// an entry never asked for want of one is named for the limit.
TEST(SessionBusCheck, NearTheOpenFileLimitTheEntriesAreAskedWithinTheDescriptorsLeft) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const RealBus daemon(folder.filePath(QStringLiteral("daemon")));
  ASSERT_TRUE(daemon.failure().isEmpty()) << "test machinery: " << daemon.failure().toStdString();
  // Buses that need no descriptor of this process's: a queue, a port.
  const tes::test::SilentBus silent(folder.path(), QStringLiteral("silent"));
  ASSERT_TRUE(silent.listening()) << "test machinery: no socket for the silent bus";
  const RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0) << "test machinery: no port on loopback";
  const std::string silentBus = silent.address().toStdString();
  const std::string mark = tes::test::processMark();
  Entries manyBeforeTheDaemon;
  manyBeforeTheDaemon.add(silentBus, BusEntryAnswer::Silent, 8)
      .add("unixexec:path=sleep,argv1=" + mark, BusEntryAnswer::Silent, 2);
  for (int i = 0; i < 300; ++i)
    manyBeforeTheDaemon.add("unix:path=" + folder.filePath(QStringLiteral("missing-%1").arg(i)).toStdString(),
                            BusEntryAnswer::NotThere);
  manyBeforeTheDaemon.add("tcp:host=127.0.0.1,port=" + std::to_string(refusing.port()), BusEntryAnswer::NotThere, 20)
      .add("unixexec:path=true", BusEntryAnswer::Closed, 5)
      .add(daemon.address(), BusEntryAnswer::Answered);
  {
    const OpenFileLimit limit(24);
    ASSERT_TRUE(limit.held()) << "test machinery: the open-file limit could not be lowered";
    expectAnswers(manyBeforeTheDaemon, 1s);
  }
  // More silent entries than descriptors: those asked are silent, and from
  // the first that found none free on, the rest are named for the limit.
  const std::string fortySilent = Entries().add(silentBus, BusEntryAnswer::Silent, 40).address();
  {
    const OpenFileLimit limit(24);
    ASSERT_TRUE(limit.held()) << "test machinery: the open-file limit could not be lowered";
    const tes::SessionBusCheck check = tes::checkSessionBus(fortySilent + ";" + daemon.address(), 1s);
    ASSERT_EQ(check.entries.size(), 41u);
    std::size_t asked = 0;
    while (asked < check.entries.size() && check.entries[asked].answer == BusEntryAnswer::Silent) ++asked;
    EXPECT_GE(asked, 1u);
    EXPECT_LT(asked, 40u);
    const std::string lack =
        "no file descriptor was left within the open-file limit (ulimit -n " + std::to_string(limit.limit()) + ")";
    for (std::size_t i = asked; i < check.entries.size(); ++i) {
      EXPECT_EQ(nameOf(check.entries[i].answer), "NoDescriptor") << "entry " << i;
      EXPECT_EQ(check.entries[i].detail, lack) << "entry " << i;
    }
  }
  // The line names the limit, and the program goes on without a bus.
  const SavedEnvironment saved({"DBUS_SESSION_BUS_ADDRESS"});
  SavedEnvironment::set("DBUS_SESSION_BUS_ADDRESS", silentBus + ";" + daemon.address());
  long limitMet = 0;
  testing::internal::CaptureStderr();
  {
    const OpenFileLimit limit(1);
    if (limit.held()) tes::setAsideSilentSessionBus("Netwright");
    limitMet = limit.held() ? limit.limit() : 0;
  }
  const std::string line = testing::internal::GetCapturedStderr();
  ASSERT_NE(limitMet, 0) << "test machinery: the open-file limit could not be lowered";
  EXPECT_EQ(line, "Netwright goes on without the session bus: the bus at " + silentBus +
                      " (DBUS_SESSION_BUS_ADDRESS) took the connection but did not answer within 5 s; the bus at " +
                      daemon.address() +
                      " (DBUS_SESSION_BUS_ADDRESS) was not asked: no file descriptor was left within the open-file "
                      "limit (ulimit -n " + std::to_string(limitMet) + ").\n");
  EXPECT_EQ(SavedEnvironment::get("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
  EXPECT_EQ(tes::test::processesWithArgument(mark), 0) << "processes of the bus programs were left running";
}

}  // namespace
