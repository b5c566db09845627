#include "checker/places.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "records/json_scanner.h"

namespace capacity::check {

namespace {

// The document from `at` on, as the scanner pulls it; `at` moves along.
// The scanner asks for a whole chunk (64 KiB) at a time, but what is looked
// for is usually within a few hundred bytes, and a month may have thousands
// of places to find: the pieces start small and grow fourfold.
records::ByteSource sourceFrom(const ReadAt& doc, uint64_t& at, size_t& step) {
  return [&doc, &at, &step](char* buf, size_t n) -> ssize_t {
    const size_t got = doc(at, buf, std::min(n, step));
    at += got;
    step = std::min<size_t>(step * 4, json::kChunkSize);
    return static_cast<ssize_t>(got);
  };
}

constexpr size_t kFirstPiece = 256;

// A scanner over the document from `offset` on; offsets it gives count from
// there.
struct ScannerAt {
  ScannerAt(const ReadAt& doc, uint64_t offset) : at(offset), source(sourceFrom(doc, at, step)) {
    s.startStreaming(source);
  }
  uint64_t at;
  size_t step = kFirstPiece;
  records::ByteSource source;
  json::Scanner s;
};

// A key table of one row, for the scanner's member walk.
struct OneRow {
  json::KeyName key;
};

}  // namespace

ReadAt readAtMemory(std::string_view bytes) {
  return [bytes](uint64_t offset, char* buf, size_t n) -> size_t {
    if (offset >= bytes.size()) return 0;
    const size_t take = std::min<uint64_t>(n, bytes.size() - offset);
    std::memcpy(buf, bytes.data() + offset, take);
    return take;
  };
}

std::optional<Located> locateMember(const ReadAt& doc, uint64_t object, records::RecordKind record,
                                    std::string_view field) {
  const int row = records::fieldRow(record, field);
  if (row < 0) return std::nullopt;
  const OneRow rows[1] = {{records::fieldKeys(record)[static_cast<size_t>(row)]}};
  ScannerAt from(doc, object);
  json::Scanner& s = from.s;
  if (s.skipSpace() != '{') return std::nullopt;
  json::MemberKey key;
  std::optional<Located> found;
  const bool keepsOnNull = records::fieldShape(record, row) == records::FieldShape::Scalar;
  // Keys match as the decoder matches them (the same walk, the same folding),
  // and a later member wins as it does there.
  const bool walked = s.forEachMember<true>(
      rows,
      [&](int index) {
        if (index == 0 && !(keepsOnNull && s.atNull())) found = Located{object + s.offset(), key.text};
        return s.skipValue();
      },
      &key);
  return walked ? found : std::nullopt;
}

std::optional<uint64_t> locateElement(const ReadAt& doc, uint64_t array, size_t index) {
  ScannerAt from(doc, array);
  json::Scanner& s = from.s;
  if (s.skipSpace() != '[') return std::nullopt;
  std::optional<uint64_t> found;
  size_t i = 0;
  // The walk stops at the element: what follows it is not needed.
  (void)s.forEachItem<'['>([&] {
    if (i++ == index) {
      found = array + s.offset();
      return false;
    }
    return s.skipValue();
  });
  return found;
}

std::string numberAt(const ReadAt& doc, uint64_t offset) {
  char buf[kLongestNumberShown + 1];
  const size_t got = doc(offset, buf, sizeof buf);
  size_t n = 0;
  while (n < got && std::strchr("+-0123456789.eE", buf[n]) != nullptr && buf[n] != '\0') ++n;
  if (n > kLongestNumberShown) return std::string(buf, kLongestNumberShown) + "...";
  return std::string(buf, n);
}

std::string valueAt(const ReadAt& doc, uint64_t offset) {
  char buf[kLongestNumberShown + 1];
  const size_t got = doc(offset, buf, sizeof buf);
  if (got == 0) return "";
  size_t n = 1;
  if (buf[0] == '"') {
    while (n < got && buf[n] != '"') n += buf[n] == '\\' ? 2 : 1;
    n = std::min(n + 1, got);
  } else {
    while (n < got && std::strchr(",}] \t\r\n", buf[n]) == nullptr) ++n;
  }
  if (n > kLongestNumberShown) return std::string(buf, kLongestNumberShown) + "...";
  return std::string(buf, n);
}

void resolvePlaces(const ReadAt& doc, std::vector<Finding>& findings) {
  PlaceResolver places(doc);
  for (Finding& f : findings) places.resolve(f);
}

void PlaceResolver::resolve(Finding& f) {
  // Counts the newlines up to the finding, a block of the document at a time.
  while (countedTo_ < f.offset) {
    if (countedTo_ >= blockStart_ + blockSize_) {
      if (!block_) block_ = std::make_unique<char[]>(kBlock);
      blockStart_ = countedTo_;
      blockSize_ = doc_(blockStart_, block_.get(), kBlock);
      if (blockSize_ == 0) break;  // the document cannot be read there
    }
    const uint64_t to = std::min<uint64_t>(blockStart_ + blockSize_, f.offset);
    json::countLineFeeds(block_.get() + (countedTo_ - blockStart_),
                         block_.get() + (to - blockStart_), countedTo_, line_, lineStart_);
    countedTo_ = to;
  }
  if (countedTo_ < f.offset) {
    f.line = 0;  // unknown: the document could not be read up to it
    f.column = 0;
    return;
  }
  f.line = line_;
  f.column = f.offset - lineStart_ + 1;
}

}  // namespace capacity::check
