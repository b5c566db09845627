// The one error of a rejected document: which kind of failure it is, then
// its code and words from one table (capacity_check(1) lists the same rows
// under ERRORS).
#include <cstring>
#include <string>
#include <string_view>

#include "checker/findings.h"
#include "common/escape.h"

namespace capacity::check {

namespace {

using json::ErrorKind;
using json::Expected;

// The kinds of failure as a person tells them apart: the scanner's kinds,
// with a failure before the document and a wrong type told apart further.
enum class Failure {
  ReadError, EndOfInput, EndInside, ByteOrderMark, BytesBefore, ExpectedValue, ExpectedKey,
  ExpectedColon, ExpectedCommaOrBrace, ExpectedCommaOrBracket, BadLiteral, BadNumber, BadEscape,
  ControlInString, TooDeep, NotAnObject, WrongType, QuotedNumber, NotAnInteger,
  IntegerOutOfRange, NumberOutOfRange, Rejected,
};

struct ErrorRow {
  Failure failure;
  const char* code;
  // Words with slots: {byte} the unexpected byte, {found} and {expected} the
  // types, {token} the number as written, {open} the container still open,
  // {reason} the system's reason.
  const char* words;
};

constexpr ErrorRow kErrors[] = {
    {Failure::ReadError, "read-error", "cannot read: {reason}"},
    {Failure::EndOfInput, "end-of-input", "the document ends before its value is complete"},
    {Failure::EndInside, "end-of-input", "the document ends early: {open}"},
    {Failure::ByteOrderMark, "byte-order-mark",
     "a byte-order mark (EF BB BF) stands before the document; only spaces, tabs, line feeds "
     "and carriage returns may precede it"},
    {Failure::BytesBefore, "bytes-before-document",
     "unexpected {byte} before the document; it must start with '{' (or be null), after "
     "spaces, tabs, line feeds and carriage returns only"},
    {Failure::ExpectedValue, "syntax-error",
     "unexpected {byte}; a value (object, array, string, number, true, false or null) belongs "
     "here"},
    {Failure::ExpectedKey, "syntax-error",
     "unexpected {byte}; a member starts with its key in double quotes"},
    {Failure::ExpectedColon, "syntax-error", "unexpected {byte}; a colon belongs after the key"},
    {Failure::ExpectedCommaOrBrace, "syntax-error",
     "unexpected {byte}; a comma or '}' belongs after a member"},
    {Failure::ExpectedCommaOrBracket, "syntax-error",
     "unexpected {byte}; a comma or ']' belongs after an element"},
    {Failure::BadLiteral, "syntax-error",
     "unexpected {byte} in a literal; the literals are true, false and null, in lowercase"},
    {Failure::BadNumber, "syntax-error",
     "unexpected {byte} in a number; a digit belongs here (numbers look like -12, 0.5 or 1e3)"},
    {Failure::BadEscape, "syntax-error",
     "unexpected {byte} in an escape; the escapes are \\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\u "
     "with four hex digits"},
    {Failure::ControlInString, "syntax-error",
     "control character {byte} inside a string; write it as an escape (\\n, \\t or \\u00XX)"},
    {Failure::TooDeep, "too-deep",
     "more than 10000 arrays and objects are open here; the tool accepts at most 10000 levels"},
    {Failure::NotAnObject, "not-an-object", "the document is {found}; it must be an object (or "
                                            "null)"},
    {Failure::WrongType, "wrong-type", "found {found}; expected {expected}"},
    {Failure::QuotedNumber, "wrong-type",
     "found {found}; expected {expected}; quoted numbers are not accepted"},
    {Failure::NotAnInteger, "not-an-integer",
     "{token} is not a whole number; integer fields take digits only, without fraction or "
     "exponent"},
    {Failure::IntegerOutOfRange, "integer-out-of-range",
     "{token} lies outside the signed 64-bit range (-9223372036854775808 to "
     "9223372036854775807)"},
    {Failure::NumberOutOfRange, "number-out-of-range",
     "{token} lies beyond the range of a double (magnitudes up to about 1.8e308)"},
    {Failure::Rejected, "rejected", "the document is not accepted"},
};
static_assert(json::kMaxDepth == 10000, "the words of too-deep name the limit");

const ErrorRow& rowOf(Failure failure) {
  for (const ErrorRow& row : kErrors) {
    if (row.failure == failure) return row;
  }
  return kErrors[std::size(kErrors) - 1];
}

Failure failureOf(const json::Error& e, const records::DecodeTrace& trace) {
  const bool atTop = trace.track.open.empty() && trace.depth == 0;
  switch (e.kind) {
    case ErrorKind::ReadError: return Failure::ReadError;
    case ErrorKind::EndOfInput:
      return trace.track.open.empty() ? Failure::EndOfInput : Failure::EndInside;
    case ErrorKind::ExpectedValue:
      if (atTop && e.offset == 0 && e.byte == 0xEF) return Failure::ByteOrderMark;
      return atTop ? Failure::BytesBefore : Failure::ExpectedValue;
    case ErrorKind::ExpectedKey: return Failure::ExpectedKey;
    case ErrorKind::ExpectedColon: return Failure::ExpectedColon;
    case ErrorKind::ExpectedCommaOrBrace: return Failure::ExpectedCommaOrBrace;
    case ErrorKind::ExpectedCommaOrBracket: return Failure::ExpectedCommaOrBracket;
    case ErrorKind::BadLiteral: return Failure::BadLiteral;
    case ErrorKind::BadNumber: return Failure::BadNumber;
    case ErrorKind::BadEscape: return Failure::BadEscape;
    case ErrorKind::ControlInString: return Failure::ControlInString;
    case ErrorKind::TooDeep: return Failure::TooDeep;
    case ErrorKind::WrongType:
      if (e.expected == Expected::ObjectOrNull) return Failure::NotAnObject;
      if (e.byte == '"' && (e.expected == Expected::Integer || e.expected == Expected::Number)) {
        return Failure::QuotedNumber;
      }
      return Failure::WrongType;
    case ErrorKind::NotAnInteger: return Failure::NotAnInteger;
    case ErrorKind::IntegerOutOfRange: return Failure::IntegerOutOfRange;
    case ErrorKind::NumberOutOfRange: return Failure::NumberOutOfRange;
    case ErrorKind::None: break;
  }
  return Failure::Rejected;
}

// A byte as a person reads it in a message: 'x' when printable, else 0xnn
// (the common hex writer's digits).
std::string byteName(int byte) {
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  std::string out = "byte 0x";
  appendHex(out, static_cast<uint32_t>(byte) & 0xFF, 2);
  return out;
}

// What a value starting with `byte` is.
std::string foundName(int byte) {
  switch (byte) {
    case '"': return "a string";
    case 't':
    case 'f': return "true or false";
    case 'n': return "null";
    case '[': return "an array";
    case '{': return "an object";
    default: return "a number";
  }
}

std::string expectedName(Expected expected) {
  switch (expected) {
    case Expected::Integer: return "an integer (digits without quotes, fraction or exponent)";
    case Expected::Number: return "a number (without quotes)";
    case Expected::Text: return "a string in double quotes";
    case Expected::Bool: return "true or false";
    case Expected::Array: return "an array (or null)";
    case Expected::Object:
    case Expected::ObjectOrNull: return "an object (or null)";
    case Expected::None: break;
  }
  return "a value";
}

std::string place(const json::Position& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::string openWords(const records::DecodeTrace& trace) {
  const json::OpenContainer& open = trace.track.open.back();
  std::string out = std::string("the ") + (open.bracket == '{' ? "object" : "array") +
                    " opened at " + place(open.at) + " is not closed";
  if (trace.track.open.size() > 1) {
    out += " (" + std::to_string(trace.track.open.size()) + " are still open)";
  }
  return out;
}

// The words of a row with its slots filled.
std::string fill(std::string_view words, const json::Error& e, const records::DecodeTrace& trace) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t close = words[i] == '{' ? words.find('}', i) : std::string_view::npos;
    const std::string_view slot =
        close == std::string_view::npos ? std::string_view() : words.substr(i + 1, close - i - 1);
    std::string value;
    if (slot == "byte") {
      value = byteName(e.byte);
    } else if (slot == "found") {
      value = foundName(e.byte);
    } else if (slot == "expected") {
      value = expectedName(e.expected);
    } else if (slot == "token") {
      value = trace.track.token.empty() ? std::string("the number") : trace.track.token;
    } else if (slot == "open") {
      value = openWords(trace);
    } else if (slot == "reason") {
      value = std::strerror(e.readErrno);
    } else {
      out += words[i];
      continue;
    }
    out += value;
    i = close;
  }
  return out;
}

}  // namespace

Finding errorFinding(const json::Error& e, const records::DecodeTrace& trace) {
  const ErrorRow& row = rowOf(failureOf(e, trace));
  Finding f;
  f.severity = Severity::Error;
  f.line = trace.failedAt.line;
  f.column = trace.failedAt.column;
  f.offset = trace.failedAt.offset;
  f.pointer = records::currentPointer(trace);
  f.code = row.code;
  f.message = fill(row.words, e, trace);
  return f;
}

}  // namespace capacity::check
