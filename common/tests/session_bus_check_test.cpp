// A session bus that takes the connection and never answers held every
// program's first window for ever, and libdbus stays with the first entry
// of the address whose connection is taken: the check asks each entry
// itself, with a bound on the wait, before Qt does, and keeps only the
// buses that answer the authentication.
#include "common/testsupport/silent_bus.h"
#include "common/widgets/session_bus_check.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tes::BusEntryAnswer;
using tes::test::BusPlace;
using tes::test::BusScript;
using tes::test::ScriptedBus;

const char kRejects[] = "REJECTED EXTERNAL\r\n";

std::string nameOf(BusEntryAnswer answer) {
  switch (answer) {
    case BusEntryAnswer::Answered: return "Answered";
    case BusEntryAnswer::NotThere: return "NotThere";
    case BusEntryAnswer::NotChecked: return "NotChecked";
    case BusEntryAnswer::NotAsked: return "NotAsked";
    case BusEntryAnswer::NoConnection: return "NoConnection";
    case BusEntryAnswer::Silent: return "Silent";
    case BusEntryAnswer::NoWholeLine: return "NoWholeLine";
    case BusEntryAnswer::NotAReply: return "NotAReply";
    case BusEntryAnswer::Closed: return "Closed";
  }
  return "?";
}

// "entry: Answer" per entry, for comparing a check with what it should be.
std::vector<std::string> shown(const std::vector<tes::BusEntryCheck>& checks) {
  std::vector<std::string> lines;
  for (const tes::BusEntryCheck& check : checks) lines.push_back(check.entry + ": " + nameOf(check.answer));
  return lines;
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

TEST(SessionBusCheck, ASilentBusIsToldFromOneThatAnswersOrIsNotThereWithinTheWait) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const tes::test::SilentBus silent(folder.path());
  ASSERT_TRUE(silent.listening()) << "test machinery: no socket for the silent bus";
  const ScriptedBus bus(BusPlace::UnixPath, folder.filePath(QStringLiteral("answering")).toStdString(), {kRejects});
  ASSERT_TRUE(bus.listening()) << "test machinery: no socket for the answering bus";
  const RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0) << "test machinery: no port on loopback";
  const std::string missing = "unix:path=" + folder.filePath(QStringLiteral("missing")).toStdString();
  const std::string silentAddress = silent.address().toStdString();
  // The silent socket's path with its letters escaped as an address may
  // hold them.
  std::string escaped = "unix:path=";
  for (const char letter : silentAddress.substr(std::strlen("unix:path=")))
    escaped += letter == '/' ? std::string("%2f") : std::string(1, letter);
  const std::string withGuid = "unix:guid=0123,path=" + silentAddress.substr(std::strlen("unix:path="));
  const std::string refused = "tcp:host=localhost,port=" + std::to_string(refusing.port());
  struct Case {
    std::string address;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {silentAddress, {silentAddress + ": Silent"}},
      {escaped, {escaped + ": Silent"}},
      {withGuid, {withGuid + ": Silent"}},
      {bus.address(), {bus.address() + ": Answered"}},
      // Nothing there: libdbus fails at once, and tries the next entry, as the check does.
      {missing, {missing + ": NotThere"}},
      {missing + ";" + silentAddress, {missing + ": NotThere", silentAddress + ": Silent"}},
      {refused, {refused + ": NotThere"}},
      {missing + ";autolaunch:", {missing + ": NotThere", "autolaunch:: NotChecked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(shown(tes::checkSessionBus(c.address, 300ms)), c.answers);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the wait is bounded";
  }
}

// Only a whole reply line of the authentication is an answer, over every
// kind of connection libdbus makes; each entry that gives none is told by
// how it failed, and the entries are asked in turn up to the first bus that
// answered, which libdbus then stays with.
TEST(SessionBusCheck, EachEntryIsAskedUntilOneBusCompletesTheFirstExchange) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const std::string abstractName = "tes-bus-" + std::to_string(::getpid());
  const std::string nonce = "0123456789abcdef";
  const std::string nonceFile = at("nonce");
  const std::string otherNonceFile = at("other-nonce");
  for (const auto& [file, text] : {std::pair{nonceFile, nonce}, std::pair{otherNonceFile, std::string(16, 'x')}}) {
    QFile written(QString::fromStdString(file));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(text.data(), 16) == 16)
        << "test machinery: no nonce file";
  }
  const ScriptedBus good(BusPlace::UnixPath, at("good"), {kRejects});
  const ScriptedBus accepted(BusPlace::UnixAbstract, abstractName, {"OK 0123456789abcdef0123456789abcdef\r\n"});
  const ScriptedBus data(BusPlace::UnixPath, at("data"), {"DATA\r\n"});
  const ScriptedBus error(BusPlace::UnixPath, at("error"), {"ERROR \"unknown command\"\r\n"});
  const ScriptedBus garbage(BusPlace::UnixPath, at("garbage"), {"HELLO THERE\r\n"});
  const ScriptedBus unasked(BusPlace::UnixPath, at("unasked"), {"OK 0123456789abcdef\r\n", true});
  const ScriptedBus okWithoutGuid(BusPlace::UnixPath, at("ok-without-guid"), {"OK\r\n"});
  const ScriptedBus okBadGuid(BusPlace::UnixPath, at("ok-bad-guid"), {"OK 0123 not hex\r\n"});
  const ScriptedBus notAscii(BusPlace::UnixPath, at("not-ascii"), {"REJECTED \xc3\xa9\r\n"});
  const ScriptedBus noLineEnd(BusPlace::UnixPath, at("no-line-end"), {"OK 0123456789abcdef0123456789abcdef"});
  const ScriptedBus newlineOnly(BusPlace::UnixPath, at("newline-only"), {"REJECTED EXTERNAL\n"});
  const ScriptedBus endless(BusPlace::UnixPath, at("endless"), {std::string(20000, 'O')});
  const ScriptedBus closing(BusPlace::UnixPath, at("closing"), {"", true});
  const ScriptedBus stuck(BusPlace::UnixPath, at("stuck"), {});
  const ScriptedBus stuckAbstract(BusPlace::UnixAbstract, abstractName + "-stuck", {});
  const ScriptedBus tcpGood(BusPlace::Tcp, "", {kRejects});
  const ScriptedBus tcpStuck(BusPlace::Tcp, "", {});
  const ScriptedBus nonceBus(BusPlace::Tcp, "", {kRejects, false, nonce});
  tes::test::SilentBus full(folder.path(), QStringLiteral("full"), 0);
  for (const ScriptedBus* bus : {&good, &accepted, &data, &error, &garbage, &unasked, &okWithoutGuid, &okBadGuid,
                                 &notAscii, &noLineEnd, &newlineOnly, &endless, &closing, &stuck, &stuckAbstract,
                                 &tcpGood, &tcpStuck, &nonceBus})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  ASSERT_TRUE(full.listening() && full.fillQueue()) << "test machinery: no bus with a full queue";
  const std::string nonceAddress = "nonce-tcp:" + nonceBus.address().substr(std::strlen("tcp:"));
  const std::string withNonce = nonceAddress + ",noncefile=" + nonceFile;
  const std::string withOtherNonce = nonceAddress + ",noncefile=" + otherNonceFile;
  const std::string withoutNonce = nonceAddress + ",noncefile=" + at("no-nonce");
  const std::string listenOnly = "unix:tmpdir=" + folder.path().toStdString();
  const std::string pathAndAbstract = good.address() + ",abstract=" + abstractName;
  const std::string command = "unixexec:path=/bin/false";
  struct Case {
    std::vector<std::string> entries;
    std::vector<BusEntryAnswer> answers;
  };
  const Case cases[] = {
      // Answers, one of each reply.
      {{good.address()}, {BusEntryAnswer::Answered}},
      {{accepted.address()}, {BusEntryAnswer::Answered}},
      {{data.address()}, {BusEntryAnswer::Answered}},
      {{error.address()}, {BusEntryAnswer::Answered}},
      {{tcpGood.address()}, {BusEntryAnswer::Answered}},
      {{withNonce}, {BusEntryAnswer::Answered}},
      // A connection taken, and then no answer.
      {{stuck.address()}, {BusEntryAnswer::Silent}},
      {{stuckAbstract.address()}, {BusEntryAnswer::Silent}},
      {{tcpStuck.address()}, {BusEntryAnswer::Silent}},
      {{full.address().toStdString()}, {BusEntryAnswer::NoConnection}},
      {{garbage.address()}, {BusEntryAnswer::NotAReply}},
      {{okWithoutGuid.address()}, {BusEntryAnswer::NotAReply}},
      {{okBadGuid.address()}, {BusEntryAnswer::NotAReply}},
      {{notAscii.address()}, {BusEntryAnswer::NotAReply}},
      {{endless.address()}, {BusEntryAnswer::NotAReply}},
      {{noLineEnd.address()}, {BusEntryAnswer::NoWholeLine}},
      {{newlineOnly.address()}, {BusEntryAnswer::NoWholeLine}},
      {{closing.address()}, {BusEntryAnswer::Closed}},
      // The bus closes a connection whose nonce is not its own.
      {{withOtherNonce}, {BusEntryAnswer::Closed}},
      // Entries libdbus connects to no bus at, or does not let the check ask.
      {{withoutNonce}, {BusEntryAnswer::NotThere}},
      {{listenOnly}, {BusEntryAnswer::NotThere}},
      {{pathAndAbstract}, {BusEntryAnswer::NotThere}},
      {{tcpGood.address() + ",family=ipv6"}, {BusEntryAnswer::NotThere}},
      {{command}, {BusEntryAnswer::NotChecked}},
      // Addresses of several entries: asked in turn, up to the first that answered.
      {{stuck.address(), good.address()}, {BusEntryAnswer::Silent, BusEntryAnswer::Answered}},
      {{good.address(), stuck.address()}, {BusEntryAnswer::Answered, BusEntryAnswer::NotAsked}},
      {{garbage.address(), listenOnly, closing.address(), tcpStuck.address(), tcpGood.address(), unasked.address()},
       {BusEntryAnswer::NotAReply, BusEntryAnswer::NotThere, BusEntryAnswer::Closed, BusEntryAnswer::Silent,
        BusEntryAnswer::Answered, BusEntryAnswer::NotAsked}},
      {{command, noLineEnd.address(), accepted.address()},
       {BusEntryAnswer::NotChecked, BusEntryAnswer::NoWholeLine, BusEntryAnswer::Answered}},
  };
  for (const Case& c : cases) {
    std::string address;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      address += (i == 0 ? "" : ";") + c.entries[i];
      expected.push_back(c.entries[i] + ": " + nameOf(c.answers[i]));
    }
    SCOPED_TRACE(address);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(shown(tes::checkSessionBus(address, 300ms)), expected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.entries.size() * 300ms + 3s) << "the wait is bounded";
  }
  EXPECT_EQ(unasked.connections(), 0) << "an entry after the bus that answered was asked";
}

// The entries that gave no answer leave the address and are named in one
// line, each with how it failed; the rest stays as written, in its order;
// where none is left, so is the address.
TEST(SessionBusCheck, TheEntriesThatDoNotAnswerLeaveTheAddressAndAreNamedInOneLine) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const auto at = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
  const ScriptedBus good(BusPlace::UnixPath, at("good"), {kRejects});
  const ScriptedBus garbage(BusPlace::UnixPath, at("garbage"), {"HELLO THERE\r\n"});
  const ScriptedBus closing(BusPlace::UnixPath, at("closing"), {"", true});
  for (const ScriptedBus* bus : {&good, &garbage, &closing})
    ASSERT_TRUE(bus->listening()) << "test machinery: a test bus could not be made";
  const std::string missing = "unix:path=" + at("missing");
  const std::string garbageNamed = "the bus at " + garbage.address() +
                                   " (DBUS_SESSION_BUS_ADDRESS) took the connection but answered with a line that is "
                                   "no reply of the authentication";
  const std::string closingNamed =
      "the bus at " + closing.address() + " (DBUS_SESSION_BUS_ADDRESS) took the connection but closed it without an answer";
  struct Case {
    std::string address;
    std::optional<std::string> left;  // none: taken out of the environment
    std::string line;                 // on standard error; empty: nothing
  };
  const Case cases[] = {
      {good.address(), good.address(), ""},
      {missing, missing, ""},
      {closing.address(), std::nullopt, "Netwright goes on without the session bus: " + closingNamed + ".\n"},
      {garbage.address() + ";" + closing.address(), std::nullopt,
       "Netwright goes on without the session bus: " + garbageNamed + "; " + closingNamed + ".\n"},
      {garbage.address() + ";" + missing + ";;" + good.address() + ";" + closing.address(),
       missing + ";" + good.address() + ";" + closing.address(),
       "Netwright goes on with the session bus at " + missing + ";" + good.address() + ";" + closing.address() + ": " +
           garbageNamed + ".\n"},
  };
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address.c_str(), 1);
    testing::internal::CaptureStderr();
    tes::setAsideSilentSessionBus("Netwright");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    const char* left = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(left ? std::optional<std::string>(left) : std::nullopt, c.left);
  }
  if (kept)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kept->c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
