// Reading and writing whole streams on file descriptors that a parent process
// handed over as they are.
//
// A caller may give us standard input or standard output with O_NONBLOCK set
// (event-loop runtimes do); the flag belongs to the open file that we share
// with that caller, so we never change it. Instead, EAGAIN means "not yet":
// we wait with poll(2) until the descriptor is ready and try again. EINTR is
// retried as well. Only a real error ends a read or a write.
//
//   stdin non-blocking, document arrives 0.3 s late: readSome waits, then reads it
//   stdout non-blocking, reader drains 64 KiB every 10 ms: writeAll waits, then writes the rest
//   stdout a pipe whose reader is gone: the write raises SIGPIPE, as with a blocking pipe
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace capacity::io {

// Reads up to n bytes: returns the count, 0 at the end of the input, or -1
// after a read error (errno tells which).
ssize_t readSome(int fd, char* buf, size_t n);

// Writes all of bytes: returns 0, or the errno of the write that failed (the
// bytes before it may have gone out).
int writeAll(int fd, std::string_view bytes);

}  // namespace capacity::io
