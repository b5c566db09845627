// A document read from a descriptor: once as it streams into the decoder,
// in chunks, and again where the findings are (their places, their lines).
// A regular file is read again where it lies; input that cannot be read
// twice (a pipe, a terminal) is copied to an unnamed temporary file as it
// streams past, so the document is never held in memory whole.
//
//   DocumentOnFd doc(fd, head);       // head: bytes already taken from fd
//   checkDocument(doc.source(), doc.readAt(), zone, now);
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "checker/check.h"
#include "records/json_reader.h"

namespace capacity::check {

class DocumentOnFd {
 public:
  // `fd` stays the caller's to close. `head` holds the bytes the caller has
  // already read from it (to tell what the input is): they are the
  // document's first bytes.
  DocumentOnFd(int fd, std::string head = {});
  ~DocumentOnFd();
  DocumentOnFd(const DocumentOnFd&) = delete;
  DocumentOnFd& operator=(const DocumentOnFd&) = delete;

  // The bytes in order, head first; valid while this object lives.
  records::ByteSource source();
  ReadAt readAt();

 private:
  int fd_;
  std::string head_;
  size_t headSent_ = 0;
  off_t start_ = -1;         // the file offset of the document's first byte; -1: not a file
  std::FILE* copy_ = nullptr;  // the bytes so far, when the input cannot be read again
};

}  // namespace capacity::check
