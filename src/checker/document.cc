/*
 * Feeds the document to the decoder once through source(), head first, and serves later reads by
 * offset through readAt(). A regular file whose current offset is at least the head's length is
 * reread where it lies, at start_ plus the offset. Any other input is copied into an unnamed
 * temporary file as source() streams it past, and readAt() reads that copy, so readAt() sees only
 * bytes that source() has already handed out.
 */
#include "checker/document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "io/fd_io.h"

namespace capacity::check {

DocumentOnFd::DocumentOnFd(int fd, std::string head) : fd_(fd), head_(std::move(head)) {
  struct stat st {};
  const off_t at = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  // The head was read before the current position, so the document begins head_.size() bytes
  // earlier: position 5 with a 2-byte head puts its first byte at file offset 3.
  if (at >= 0 && static_cast<uint64_t>(at) >= head_.size()) {
    start_ = at - static_cast<off_t>(head_.size());
    return;
  }
  copy_ = std::tmpfile();
  if (copy_ != nullptr && !head_.empty()) std::fwrite(head_.data(), 1, head_.size(), copy_);
}

DocumentOnFd::~DocumentOnFd() {
  if (copy_ != nullptr) std::fclose(copy_);
}

records::ByteSource DocumentOnFd::source() {
  return [this](char* buf, size_t n) -> ssize_t {
    if (headSent_ < head_.size()) {
      const size_t take = std::min(n, head_.size() - headSent_);
      std::memcpy(buf, head_.data() + headSent_, take);
      headSent_ += take;
      return static_cast<ssize_t>(take);
    }
    const ssize_t got = io::readSome(fd_, buf, n);
    // Only bytes read from fd_ are appended here; the head went into the copy when it was created.
    if (copy_ != nullptr && got > 0) std::fwrite(buf, 1, static_cast<size_t>(got), copy_);
    return got;
  };
}

ReadAt DocumentOnFd::readAt() {
  return [this](uint64_t offset, char* buf, size_t n) -> size_t {
    int from = fd_;
    uint64_t at = offset;
    if (copy_ != nullptr) {
      // The copy is written through stdio, so its buffer is flushed before pread reads the
      // descriptor beneath it.
      std::fflush(copy_);
      from = ::fileno(copy_);
    } else if (start_ >= 0) {
      at += static_cast<uint64_t>(start_);
    } else {
      return 0;  // no temporary file could be made: the places stay unknown
    }
    const ssize_t got = ::pread(from, buf, n, static_cast<off_t>(at));
    return got < 0 ? 0 : static_cast<size_t>(got);
  };
}

}  // namespace capacity::check
