#include "io/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace capacity::io {

namespace {

bool notReadyYet(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Blocks until fd reports `events` (or hang-up or an error, which the next
// read or write then reports itself). False when poll itself fails; errno is
// then poll's.
bool waitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    if (::poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

ssize_t readSome(int fd, char* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (!notReadyYet(errno) || !waitFor(fd, POLLIN)) return -1;
  }
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put >= 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      continue;
    }
    if (errno == EINTR) continue;
    if (!notReadyYet(errno) || !waitFor(fd, POLLOUT)) return errno;
  }
  return 0;
}

}  // namespace capacity::io
