// A bus reached through a program, as a "unixexec:" entry names one: the
// bytes of standard input go to the Unix socket named by the last
// argument, and the socket's to standard output, until either side ends.
// The arguments before it are left alone: an entry whose arguments do not
// all reach the program names no bus.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// Writes all of `bytes` to `fd`; false where it could not.
bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const char* socket = argv[argc - 1];
  if (std::strlen(socket) >= sizeof address.sun_path) return 2;
  std::strcpy(address.sun_path, socket);
  const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bus < 0 || ::connect(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;
  pollfd ends[2] = {{STDIN_FILENO, POLLIN, 0}, {bus, POLLIN, 0}};
  const int to[2] = {bus, STDOUT_FILENO};
  for (;;) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    for (int side = 0; side < 2; ++side) {
      if (ends[side].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(ends[side].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || !writeAll(to[side], buffer, static_cast<std::size_t>(got))) return 0;
    }
  }
}
