// Places in a checked document, found after its one decoding pass.
//
// The pass keeps byte offsets only: where each user, template and holiday
// starts and where the template's and holiday's fields do. A large month has
// 500,000 users, and a line and a column for each would cost capacity_check
// more memory than the records themselves. The few places the findings name
// are made exact afterwards, on the document read again:
//
//   locateMember(doc, <offset of a user's {>, RecordKind::User,
//                "required_hours_per_week")     the offset of its value and
//                                               the key as written
//   locateElement(doc, <offset of a list's [>, 2)   the offset of element 2
//   resolvePlaces(doc, findings)    each finding's line and column from its
//                                   offset, in one pass over the document
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"
#include "records/fields.h"
#include "records/json_input.h"

namespace capacity::check {

// The document held in memory, read through a ReadAt; the bytes must outlive it.
ReadAt readAtMemory(std::string_view bytes);

// The value of the member that sets `field` of the object whose '{' is at
// `object`: the last member whose key names the field, as the decoder takes
// it (a null does not override a number or a text: the decoder keeps the
// earlier value), with that key as written. Nothing when no member names
// it, or when the document cannot be read there.
struct Located {
  uint64_t offset = 0;
  std::string key;
};
std::optional<Located> locateMember(const ReadAt& doc, uint64_t object, records::RecordKind record,
                                    std::string_view field);

// The first byte of element `index` of the array whose '[' is at `array`.
std::optional<uint64_t> locateElement(const ReadAt& doc, uint64_t array, size_t index);

// The number that starts at `offset`, as written ("2e17", "-0.0"); a number
// longer than kLongestNumberShown bytes is cut, with "..." after it.
inline constexpr size_t kLongestNumberShown = 40;
std::string numberAt(const ReadAt& doc, uint64_t offset);

// The JSON value that starts at `offset` as written ("20:00" with its
// quotes, 2, true), cut after kLongestNumberShown bytes with "..."; empty
// when it cannot be read.
std::string valueAt(const ReadAt& doc, uint64_t offset);

// A place as "LINE:COLUMN", the form the findings' words use.
inline std::string placeText(const json::Position& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Fills in each finding's line and column from its offset (columns count
// bytes, from 1). The findings must be in offset order.
void resolvePlaces(const ReadAt& doc, std::vector<Finding>& findings);

// The same one finding at a time, in offset order, for findings that are
// not held together (FindingRuns).
class PlaceResolver {
 public:
  explicit PlaceResolver(const ReadAt& doc) : doc_(doc) {}
  void resolve(Finding& f);

 private:
  static constexpr size_t kBlock = 256 * 1024;
  const ReadAt& doc_;
  std::unique_ptr<char[]> block_;
  uint64_t blockStart_ = 0;
  size_t blockSize_ = 0;
  uint64_t countedTo_ = 0;  // newlines before this offset are counted
  uint64_t line_ = 1;
  uint64_t lineStart_ = 0;
};

}  // namespace capacity::check
