// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/report_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/escape.h"
#include "common/utf8.h"
#include "i18n/catalogue.h"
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

// What a value of each kind is called in messages (English; the message
// translates it).
std::string_view expectedName(const Destination& d) {
  struct Names {
    std::string_view operator()(std::monostate) const { return i18n::N_("a value"); }
    std::string_view operator()(std::string*) const { return i18n::N_("a string"); }
    std::string_view operator()(int64_t*) const { return i18n::N_("an integer"); }
    std::string_view operator()(double*) const { return i18n::N_("a number"); }
    std::string_view operator()(Window*) const { return i18n::N_("an object"); }
    std::string_view operator()(Overall*) const { return i18n::N_("an object"); }
    std::string_view operator()(std::vector<RoleAssessment>*) const { return i18n::N_("an array"); }
    std::string_view operator()(std::vector<WeekRollup>*) const { return i18n::N_("an array"); }
    std::string_view operator()(AssumptionTexts) const { return i18n::N_("an array"); }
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

// " at line 1, column 12: syntax error ..." as the JSON library writes the
// place of a syntax error: its line, column and the rest; nothing for any
// other text.
struct JsonPlace {
  std::string line, column;
  std::string_view rest;
};
std::optional<JsonPlace> jsonPlace(std::string_view detail) {
  constexpr std::string_view kLine = " at line ", kColumn = ", column ";
  if (!detail.starts_with(kLine)) return std::nullopt;
  detail.remove_prefix(kLine.size());
  const size_t comma = detail.find(kColumn);
  const size_t colon = detail.find(": ");
  if (comma == std::string_view::npos || colon == std::string_view::npos || colon < comma) {
    return std::nullopt;
  }
  const std::string_view line = detail.substr(0, comma);
  const std::string_view column =
      detail.substr(comma + kColumn.size(), colon - comma - kColumn.size());
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(line) || !digits(column)) return std::nullopt;
  return JsonPlace{std::string(line), std::string(column), detail.substr(colon + 2)};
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
  ReadProblem problem;
  // In the assumptions: the data-issue heading was read, so the texts now
  // go to DataIssues, each distinct text once.
  bool inDataIssues = false;
  std::unordered_map<std::string, uint32_t> textIndex;

  // -- Paths ---------------------------------------------------------------

  // ".roles[3].requiredMinutes": the place of the value being read. With
  // withCurrent false, the innermost container itself.
  ProblemArg path(bool withCurrent) const {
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
    if (out.empty()) return {std::string(i18n::N_("the top-level value")), true};
    return {out, false};
  }

  bool fail(std::string_view message, std::vector<ProblemArg> args) {
    problem = {message, std::move(args)};
    return false;
  }

  // `found` and `expected` are kinds of value, "a string", "an object".
  bool wrongType(std::string_view found, std::string_view expected) {
    return fail(i18n::N_("not a report: {0} is {1}, expected {2}"),
                {path(true), {std::string(found), true}, {std::string(expected), true}});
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

  bool scalarOfWrongKind(std::string_view found) {
    if (skippingScalar()) return true;
    if (const ArrayRef* array = currentArray()) {
      return wrongType(found, std::holds_alternative<AssumptionTexts>(*array) ? i18n::N_("a string") : i18n::N_("an object"));
    }
    return wrongType(found, frames.empty() ? i18n::N_("an object") : expectedName(pending));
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
      return fail(i18n::N_("not a report: {0} holds more distinct data-issue texts than a report can"),
                  {path(false)});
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
    return scalarOfWrongKind(i18n::N_("null"));
  }

  bool boolean(bool value) {
    anyEvent = true;
    return scalarOfWrongKind(value ? i18n::N_("true") : i18n::N_("false"));
  }

  bool number_integer(int64_t value) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (int64_t** target = std::get_if<int64_t*>(&pending)) {
      **target = value;
    } else if (double** number = std::get_if<double*>(&pending)) {
      **number = static_cast<double>(value);
    } else {
      return scalarOfWrongKind(i18n::N_("a number"));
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
      return fail(i18n::N_("not a report: {0} is {1}, beyond the range of a 64-bit integer"),
                  {path(true), {std::to_string(value), false}});
    }
    if (double** number = std::get_if<double*>(&pending)) {
      **number = static_cast<double>(value);
      valueDone();
      return true;
    }
    return scalarOfWrongKind(i18n::N_("a number"));
  }

  bool number_float(double value, const std::string& text) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (double** number = std::get_if<double*>(&pending)) {
      if (!std::isfinite(value)) {
        return fail(i18n::N_("not a report: {0} is {1}, beyond the range of a double"),
                    {path(true), {oneLine(text), false}});
      }
      **number = value;
      valueDone();
      return true;
    }
    if (std::holds_alternative<int64_t*>(pending)) {
      return fail(i18n::N_("not a report: {0} is {1}, expected {2}"),
                  {path(true), {oneLine(text), false}, {std::string(i18n::N_("an integer")), true}});
    }
    return scalarOfWrongKind(i18n::N_("a number"));
  }

  bool string(std::string& value) {
    anyEvent = true;
    if (skippingScalar()) return true;
    if (const ArrayRef* array = currentArray()) {
      const AssumptionTexts* texts = std::get_if<AssumptionTexts>(array);
      if (texts == nullptr) return wrongType(i18n::N_("a string"), i18n::N_("an object"));
      if (!addAssumptionText(*texts->report, std::move(value))) return false;
      valueDone();
      return true;
    }
    std::string** text = std::get_if<std::string*>(&pending);
    if (text == nullptr) return scalarOfWrongKind(i18n::N_("a string"));
    **text = std::move(value);
    valueDone();
    return true;
  }

  bool binary(nlohmann::json::binary_t&) { return scalarOfWrongKind(i18n::N_("binary data")); }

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
        return wrongType(i18n::N_("an object"), i18n::N_("a string"));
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
      return wrongType(i18n::N_("an object"), expectedName(pending));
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
      const ProblemArg where = frames.size() == 1
                                   ? ProblemArg{std::string(i18n::N_("the top-level object")), true}
                                   : path(false);
      return fail(i18n::N_("not a report: {0} has no \"{1}\""), {where, {std::string(missing), false}});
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
      return wrongType(i18n::N_("an array"), std::holds_alternative<AssumptionTexts>(*outer)
                                                 ? i18n::N_("a string")
                                                 : i18n::N_("an object"));
    } else if (frames.empty()) {
      return wrongType(i18n::N_("an array"), i18n::N_("an object"));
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
      return wrongType(i18n::N_("an array"), expectedName(pending));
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
      return fail(i18n::N_("not a report: {0} is {1}, beyond the range of a double"),
                  {path(true), {oneLine(lastToken), false}});
    }
    if (!anyEvent && what.find("unexpected end of input") != what.npos) {
      return fail(i18n::N_("the input is empty; expected a report of capacity_analysis"), {});
    }
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    // becomes "not JSON at line 1, column 2: ...".
    std::string_view detail = what;
    if (const size_t at = detail.find("parse error"); at != detail.npos) {
      detail.remove_prefix(at + std::strlen("parse error"));
    } else if (const size_t close = detail.find("] "); close != detail.npos) {
      detail.remove_prefix(close + 1);
    }
    // The place in the reader's words; what the JSON library says of the
    // fault stays its own English.
    if (const std::optional<JsonPlace> place = jsonPlace(detail)) {
      return fail(i18n::N_("not JSON at line {0}, column {1}: {2}"),
                  {{place->line, false}, {place->column, false}, {oneLine(place->rest), false}});
    }
    return fail(i18n::N_("not JSON{0}"), {{oneLine(detail), false}});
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
    result.why = {i18n::N_("cannot read: {0}"), {{std::strerror(source.readErrno), false}}};
    result.problem = problemText(result.why, i18n::Language::English);
    return result;
  }
  if (!parsed) {
    result.why = builder.problem.message.empty() ? ReadProblem{i18n::N_("not JSON"), {}}
                                                 : std::move(builder.problem);
    result.problem = problemText(result.why, i18n::Language::English);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

std::string problemText(const ReadProblem& problem, i18n::Language lang) {
  std::vector<std::string> texts;
  for (const ProblemArg& a : problem.args) {
    texts.push_back(a.ours ? std::string(i18n::tr(lang, a.text)) : a.text);
  }
  // A problem has at most three arguments.
  const auto at = [&texts](size_t i) { return i < texts.size() ? std::string_view(texts[i]) : ""; };
  return i18n::fill(i18n::tr(lang, problem.message), {at(0), at(1), at(2)});
}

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
