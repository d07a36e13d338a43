// A session bus that takes the connection and never answers held every
// program's first window for ever: the check asks the bus itself, with a
// bound on the wait, before Qt does.
#include "common/testsupport/silent_bus.h"
#include "common/widgets/session_bus_check.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A bus that answers the first line it is sent, as the daemon does (here
// with a refusal of the mechanism, which ends libdbus's wait as fast).
class AnsweringBus {
 public:
  explicit AnsweringBus(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0) return;
    server_ = std::thread([this] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char heard[256];
      if (::read(client, heard, sizeof heard) > 0) {
        const char answer[] = "REJECTED EXTERNAL\r\n";
        const ssize_t written = ::write(client, answer, sizeof answer - 1);
        static_cast<void>(written);
      }
      ::close(client);
    });
  }
  ~AnsweringBus() {
    ::shutdown(fd_, SHUT_RDWR);
    if (server_.joinable()) server_.join();
    ::close(fd_);
  }
  AnsweringBus(const AnsweringBus&) = delete;
  AnsweringBus& operator=(const AnsweringBus&) = delete;

 private:
  int fd_ = -1;
  std::thread server_;
};

TEST(SessionBusCheck, ASilentBusIsToldFromOneThatAnswersOrIsNotThereWithinTheWait) {
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const tes::test::SilentBus silent(folder.path());
  ASSERT_TRUE(silent.listening()) << "test machinery: no socket for the silent bus";
  const std::string answering = folder.filePath(QStringLiteral("answering")).toStdString();
  const AnsweringBus bus(answering);
  const std::string missing = folder.filePath(QStringLiteral("missing")).toStdString();
  const std::string silentAddress = silent.address().toStdString();
  // The silent socket's path with its letters escaped as an address may
  // hold them.
  std::string escaped = "unix:path=";
  for (const char letter : silentAddress.substr(std::strlen("unix:path=")))
    escaped += letter == '/' ? std::string("%2f") : std::string(1, letter);
  struct Case {
    std::string address;
    tes::SessionBusAnswer answer;
  };
  const Case cases[] = {
      {silentAddress, tes::SessionBusAnswer::Silent},
      {escaped, tes::SessionBusAnswer::Silent},
      {"unix:guid=0123,path=" + silentAddress.substr(std::strlen("unix:path=")), tes::SessionBusAnswer::Silent},
      {"unix:path=" + answering, tes::SessionBusAnswer::Answered},
      // Nothing there: libdbus fails at once, and tries the next address, as the check does.
      {"unix:path=" + missing, tes::SessionBusAnswer::Answered},
      {"unix:path=" + missing + ";" + silentAddress, tes::SessionBusAnswer::Silent},
      {"tcp:host=localhost,port=1", tes::SessionBusAnswer::NotChecked},
      {"unix:path=" + missing + ";autolaunch:", tes::SessionBusAnswer::NotChecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(tes::askSessionBus(c.address, 300ms), c.answer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the wait is bounded";
  }
}

}  // namespace
