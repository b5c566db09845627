// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/report_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/escape.h"
#include "common/utf8.h"
#include "io/fd_io.h"
#include "records/report_fields.h"

namespace capacity::view {

namespace {

// --- Bytes in pieces -------------------------------------------------------

// The bytes the parser walks through: a descriptor read in chunks, or text in
// memory handed out in pieces. Only the current piece is held.
struct ByteSource {
  int fd = -1;                // read(2) source, or -1 for memory
  std::string_view rest;      // handed out before the descriptor is read, if any
  size_t pieceSize = 65536;   // memory source
  const char* pos = nullptr;  // the current piece
  const char* end = nullptr;
  int readErrno = 0;          // set when a read failed; the input then ends
  bool finished = false;
  char chunk[65536];

  // Makes a new piece current; false at the end of the input.
  bool refill() {
    if (finished) return false;
    if (fd < 0 || !rest.empty()) {
      const size_t n = std::min(pieceSize, rest.size());
      pos = rest.data();
      end = pos + n;
      rest.remove_prefix(n);
      if (n > 0) return true;
      finished = true;
      return false;
    }
    const ssize_t n = io::readSome(fd, chunk, sizeof chunk);
    if (n <= 0) {
      if (n < 0) readErrno = errno;
      finished = true;
      return false;
    }
    pos = chunk;
    end = chunk + n;
    return true;
  }
};

// The input iterator the JSON library reads through. Comparing with the end
// iterator refills the piece when it is used up.
struct SourceIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ByteSource* source = nullptr;  // nullptr: the end

  const char& operator*() const { return *source->pos; }
  SourceIterator& operator++() {
    ++source->pos;
    return *this;
  }
  SourceIterator operator++(int) {
    SourceIterator before = *this;
    ++source->pos;
    return before;
  }
  bool atEnd() const { return source == nullptr || (source->pos == source->end && !source->refill()); }
  bool operator==(const SourceIterator& other) const { return atEnd() == other.atEnd(); }
};

// --- Where each key goes ---------------------------------------------------

// The keys and their members come from records/report_fields.h, the rows the
// writer writes from; here each member only gets the type of JSON value that
// fits it.
using records::AssessResponse;
using records::Overall;
using records::RoleAssessment;
using records::WeekRollup;
using records::Window;

// The list under "assumptions": the report's Assumptions up to the data-issue
// heading, its DataIssues after it.
struct AssumptionTexts {
  AssessResponse* report = nullptr;
};

// Where the next value is stored; its type says which JSON value fits.
using Destination = std::variant<std::monostate, std::string*, int64_t*, double*, Window*,
                                 Overall*, std::vector<RoleAssessment>*,
                                 std::vector<WeekRollup>*, AssumptionTexts>;

template <class Record, class Value>
Destination destinationOf(Record& record, const records::ReportField<Record, Value>& row) {
  return &(record.*row.member);
}

Destination destinationOf(AssessResponse& record, const records::AssumptionTextsField&) {
  return AssumptionTexts{&record};
}

using ObjectRef = std::variant<AssessResponse*, Window*, Overall*, RoleAssessment*, WeekRollup*>;
using ArrayRef =
    std::variant<std::vector<RoleAssessment>*, std::vector<WeekRollup>*, AssumptionTexts>;

// Every row's bit fits in Frame::seen.
static_assert(records::kReportFieldCount<AssessResponse> <= 32 &&
              records::kReportFieldCount<RoleAssessment> <= 32);

// One open object or array of the report.
struct Frame {
  std::variant<ObjectRef, ArrayRef> container;
  std::string_view key;  // object: the key of the value being read
  size_t index = 0;      // array: the element being read
  uint32_t seen = 0;     // object: bit i set once row i was read
};

// What a value of each kind is called in messages.
const char* expectedName(const Destination& d) {
  struct Names {
    const char* operator()(std::monostate) const { return "a value"; }
    const char* operator()(std::string*) const { return "a string"; }
    const char* operator()(int64_t*) const { return "an integer"; }
    const char* operator()(double*) const { return "a number"; }
    const char* operator()(Window*) const { return "an object"; }
    const char* operator()(Overall*) const { return "an object"; }
    const char* operator()(std::vector<RoleAssessment>*) const { return "an array"; }
    const char* operator()(std::vector<WeekRollup>*) const { return "an array"; }
    const char* operator()(AssumptionTexts) const { return "an array"; }
  };
  return std::visit(Names{}, d);
}

// Messages quote bytes from the input; they stay one line of valid UTF-8
// that cannot steer the terminal, and of a readable length.
std::string oneLine(std::string_view text) {
  constexpr size_t kMaxBytes = 200;
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    if (out.size() >= kMaxBytes) {
      out += "...";
      break;
    }
    const DecodedRune d = decodeRune(p, left);
    const size_t width = static_cast<size_t>(d.width);
    appendEscapedUntrusted(out, std::string_view(reinterpret_cast<const char*>(p), width));
    p += width;
    left -= width;
  }
  return out;
}

// --- The event handler ---------------------------------------------------

// Receives the JSON library's events and fills the report. Returning false
// from an event ends the parse; `problem` then says why.
struct ReportBuilder {
  AssessResponse* report = nullptr;
  std::vector<Frame> frames;
  Destination pending;      // object frames: where the value of the last key goes
  size_t skipDepth = 0;     // > 0 inside the value of an unknown key
  bool skipNext = false;    // the last key was unknown: its value is skipped
  bool anyEvent = false;
  std::string problem;
  // In the assumptions: the data-issue heading was read, so the texts now
  // go to DataIssues, each distinct text once.
  bool inDataIssues = false;
  std::unordered_map<std::string, uint32_t> textIndex;

  // -- Paths ---------------------------------------------------------------

  // ".roles[3].requiredMinutes": the place of the value being read. With
  // withCurrent false, the innermost container itself.
  std::string path(bool withCurrent) const {
    std::string out;
    const size_t n = withCurrent ? frames.size() : (frames.empty() ? 0 : frames.size() - 1);
    for (size_t i = 0; i < n; ++i) {
      const Frame& f = frames[i];
      if (std::holds_alternative<ObjectRef>(f.container)) {
        out += '.';
        out += f.key;
      } else {
        out += '[';
        out += std::to_string(f.index);
        out += ']';
      }
    }
    return out.empty() ? "the top-level value" : out;
  }

  bool fail(std::string what) {
    problem = "not a report: " + std::move(what);
    return false;
  }

  bool wrongType(const char* found, const char* expected) {
    return fail(path(true) + " is " + found + ", expected " + expected);
  }

  // -- Where the value that starts now belongs -------------------------------

  // An element of an array of records or texts, when the innermost frame is
  // such an array.
  const ArrayRef* currentArray() const {
    if (frames.empty()) return nullptr;
    return std::get_if<ArrayRef>(&frames.back().container);
  }

  // Called after each complete value: the enclosing array moves on to its
  // next element, the enclosing object waits for its next key.
  void valueDone() {
    if (frames.empty()) return;
    if (std::holds_alternative<ArrayRef>(frames.back().container)) {
      ++frames.back().index;
    } else {
      pending = std::monostate{};
    }
  }

  // Events inside a skipped value only keep count of its nesting.
  bool skippingScalar() {
    if (skipDepth > 0) return true;
    if (skipNext) {
      skipNext = false;
      return true;
    }
    return false;
  }

  // An object or array that is a skipped value or lies inside one.
  bool enteringSkipped() {
    if (skipDepth == 0 && !skipNext) return false;
    skipNext = false;
    ++skipDepth;
    return true;
  }

  // The end of an object or array entered by enteringSkipped; the end of
  // the skipped value itself completes it as a value.
  bool leavingSkipped() {
    if (skipDepth == 0) return false;
    if (--skipDepth == 0) valueDone();
    return true;
  }

  bool scalarOfWrongKind(const char* found) {
    if (skippingScalar()) return true;
    if (const ArrayRef* array = currentArray()) {
      return wrongType(found, std::holds_alternative<AssumptionTexts>(*array) ? "a string" : "an object");
    }
    return wrongType(found, frames.empty() ? "an object" : expectedName(pending));
  }

  // The texts up to the data-issue heading are the report's own; each one
  // after it is a data issue, stored once however often it is listed.
  bool addAssumptionText(AssessResponse& report, std::string&& text) {
    if (!inDataIssues) {
      inDataIssues = text == records::kDataIssuesHeading;
      report.Assumptions.push_back(std::move(text));
      return true;
    }
    records::RepeatedTexts& issues = report.DataIssues;
    // References are 32 bits wide, as the writer's; no report of the tool
    // comes near this many distinct texts.
    if (issues.distinct.size() == std::numeric_limits<uint32_t>::max()) {
      return fail(path(false) + " holds more distinct data-issue texts than a report can");
    }
    const auto [it, inserted] =
        textIndex.try_emplace(std::move(text), static_cast<uint32_t>(issues.distinct.size()));
    if (inserted) issues.distinct.push_back(it->first);
    issues.order.push_back(it->second);
    return true;
  }

  // -- Scalars -------------------------------------------------------------

  bool null() {
    anyEvent = true;
    return scalarOfWrongKind("null");
  }

  bool boolean(bool value) {
    anyEvent = true;
    return scalarOfWrongKind(value ? "true" : "false");
  }

  bool number_integer(int64_t value) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (int64_t** target = std::get_if<int64_t*>(&pending)) {
      **target = value;
    } else if (double** number = std::get_if<double*>(&pending)) {
      **number = static_cast<double>(value);
    } else {
      return scalarOfWrongKind("a number");
    }
    valueDone();
    return true;
  }

  bool number_unsigned(uint64_t value) {
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return number_integer(static_cast<int64_t>(value));
    }
    anyEvent = true;
    if (skippingScalar()) return true;
    if (std::holds_alternative<int64_t*>(pending)) {
      return fail(path(true) + " is " + std::to_string(value) +
                  ", beyond the range of a 64-bit integer");
    }
    if (double** number = std::get_if<double*>(&pending)) {
      **number = static_cast<double>(value);
      valueDone();
      return true;
    }
    return scalarOfWrongKind("a number");
  }

  bool number_float(double value, const std::string& text) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (double** number = std::get_if<double*>(&pending)) {
      if (!std::isfinite(value)) {
        return fail(path(true) + " is " + oneLine(text) + ", beyond the range of a double");
      }
      **number = value;
      valueDone();
      return true;
    }
    if (std::holds_alternative<int64_t*>(pending)) {
      return fail(path(true) + " is " + oneLine(text) + ", expected an integer");
    }
    return scalarOfWrongKind("a number");
  }

  bool string(std::string& value) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (const ArrayRef* array = currentArray()) {
      const AssumptionTexts* texts = std::get_if<AssumptionTexts>(array);
      if (texts == nullptr) return wrongType("a string", "an object");
      if (!addAssumptionText(*texts->report, std::move(value))) return false;
      valueDone();
      return true;
    }
    std::string** text = std::get_if<std::string*>(&pending);
    if (text == nullptr) return scalarOfWrongKind("a string");
    **text = std::move(value);
    valueDone();
    return true;
  }

  bool binary(nlohmann::json::binary_t&) { return scalarOfWrongKind("binary data"); }

  // -- Objects -------------------------------------------------------------

  bool start_object(size_t) {
    anyEvent = true;
    if (enteringSkipped()) return true;
    ObjectRef object;
    if (const ArrayRef* array = currentArray()) {
      if (auto* roles = std::get_if<std::vector<RoleAssessment>*>(array)) {
        object = &(*roles)->emplace_back();
      } else if (auto* weeks = std::get_if<std::vector<WeekRollup>*>(array)) {
        object = &(*weeks)->emplace_back();
      } else {
        return wrongType("an object", "a string");
      }
    } else if (frames.empty()) {
      object = report;
    } else if (Window** window = std::get_if<Window*>(&pending)) {
      **window = Window{};
      object = *window;
    } else if (Overall** overall = std::get_if<Overall*>(&pending)) {
      **overall = Overall{};
      object = *overall;
    } else {
      return wrongType("an object", expectedName(pending));
    }
    frames.push_back(Frame{object, {}, 0, 0});
    pending = std::monostate{};
    return true;
  }

  bool key(std::string& name) {
    if (skipDepth > 0) return true;
    Frame& frame = frames.back();
    const ObjectRef& object = std::get<ObjectRef>(frame.container);
    skipNext = true;
    pending = std::monostate{};
    std::visit(
        [&](auto* record) {
          using Record = std::remove_pointer_t<decltype(record)>;
          records::forEachReportField<Record>([&](const auto& row, size_t i) {
            if (row.key != name) return true;
            frame.key = row.key;
            frame.seen |= uint32_t{1} << i;
            pending = destinationOf(*record, row);
            skipNext = false;
            return false;
          });
        },
        object);
    return true;
  }

  bool end_object() {
    if (leavingSkipped()) return true;
    const Frame& frame = frames.back();
    const ObjectRef& object = std::get<ObjectRef>(frame.container);
    std::string_view missing;
    std::visit(
        [&](auto* record) {
          using Record = std::remove_pointer_t<decltype(record)>;
          records::forEachReportField<Record>([&](const auto& row, size_t i) {
            if (!(frame.seen & (uint32_t{1} << i))) missing = row.key;
            return missing.empty();
          });
        },
        object);
    if (!missing.empty()) {
      const std::string where = frames.size() == 1 ? "the top-level object" : path(false);
      return fail(where + " has no \"" + std::string(missing) + "\"");
    }
    frames.pop_back();
    valueDone();
    return true;
  }

  // -- Arrays --------------------------------------------------------------

  bool start_array(size_t) {
    anyEvent = true;
    if (enteringSkipped()) return true;
    ArrayRef array;
    if (const ArrayRef* outer = currentArray()) {
      return wrongType("an array",
                       std::holds_alternative<AssumptionTexts>(*outer) ? "a string" : "an object");
    } else if (frames.empty()) {
      return wrongType("an array", "an object");
    } else if (auto* roles = std::get_if<std::vector<RoleAssessment>*>(&pending)) {
      (*roles)->clear();
      array = *roles;
    } else if (auto* weeks = std::get_if<std::vector<WeekRollup>*>(&pending)) {
      (*weeks)->clear();
      array = *weeks;
    } else if (const AssumptionTexts* texts = std::get_if<AssumptionTexts>(&pending)) {
      texts->report->Assumptions.clear();
      texts->report->DataIssues = {};
      inDataIssues = false;
      textIndex.clear();
      array = *texts;
    } else {
      return wrongType("an array", expectedName(pending));
    }
    frames.push_back(Frame{array, {}, 0, 0});
    pending = std::monostate{};
    return true;
  }

  bool end_array() {
    if (leavingSkipped()) return true;
    frames.pop_back();
    valueDone();
    return true;
  }

  // -- Syntax errors -------------------------------------------------------

  bool parse_error(size_t, const std::string& lastToken, const nlohmann::detail::exception& e) {
    // Only an input without any value ends before the first event.
    const std::string_view what = e.what();
    // A number that no double holds is the one fault the library reports
    // as out of range rather than as a syntax error.
    if (e.id == 406 && skipDepth == 0 && !skipNext) {
      problem = "not a report: " + path(true) + " is " + oneLine(lastToken) +
                ", beyond the range of a double";
      return false;
    }
    if (!anyEvent && what.find("unexpected end of input") != what.npos) {
      problem = "the input is empty; expected a report of capacity_analysis";
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    // becomes "not JSON at line 1, column 2: ...".
    std::string_view detail = what;
    if (const size_t at = detail.find("parse error"); at != detail.npos) {
      detail.remove_prefix(at + std::strlen("parse error"));
    } else if (const size_t close = detail.find("] "); close != detail.npos) {
      detail.remove_prefix(close + 1);
    }
    problem = "not JSON" + oneLine(detail);
    return false;
  }
};

ReadResult readFrom(ByteSource& source) {
  ReadResult result;
  ReportBuilder builder;
  builder.report = &result.report;
  // Not strict: the parse ends with the first value and reads nothing after it.
  const bool parsed = nlohmann::json::sax_parse(SourceIterator{&source}, SourceIterator{},
                                                &builder, nlohmann::json::input_format_t::json,
                                                false);
  if (source.readErrno != 0) {
    result.problem = std::string("cannot read: ") + std::strerror(source.readErrno);
    return result;
  }
  if (!parsed) {
    result.problem = builder.problem.empty() ? "not JSON" : std::move(builder.problem);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

ReadResult readReportFromFd(int fd, std::string_view alreadyRead) {
  auto source = std::make_unique<ByteSource>();
  source->fd = fd;
  source->rest = alreadyRead;
  return readFrom(*source);
}

ReadResult readReportFromText(std::string_view bytes, size_t pieceSize) {
  auto source = std::make_unique<ByteSource>();
  source->rest = bytes;
  source->pieceSize = pieceSize == 0 ? 1 : pieceSize;
  return readFrom(*source);
}

}  // namespace capacity::view
