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
  // Listed in the same order as the rows of kErrors, which rowOf searches by value rather than by
  // position.
  ReadError, EndOfInput, EndInside, ByteOrderMark, BytesBefore, ExpectedValue, ExpectedKey,
  ExpectedColon, ExpectedCommaOrBrace, ExpectedCommaOrBracket, BadLiteral, BadNumber, BadEscape,
  ControlInString, TooDeep, NotAnObject, WrongType, QuotedNumber, NotAnInteger,
  IntegerOutOfRange, NumberOutOfRange, Rejected,
};

// One row per Failure; several rows may share a code, as the syntax-error rows do.
struct ErrorRow {
  Failure failure;
  const char* code;
  // Words with slots (named, so a translation may place them anywhere): {byte} the unexpected byte,
  // {found} and {expected} the types, {token} the number as written, {open} the container still
  // open, {reason} the system's reason.
  std::string_view words;  // English, marked for the catalogue
};

// Rejected must stay the last row, because rowOf falls back to the last entry.
constexpr ErrorRow kErrors[] = {
    {Failure::ReadError, "read-error", i18n::N_("cannot read: {reason}")},
    {Failure::EndOfInput, "end-of-input",
     i18n::N_("the document ends before its value is complete")},
    {Failure::EndInside, "end-of-input", i18n::N_("the document ends early: {open}")},
    {Failure::ByteOrderMark, "byte-order-mark",
     i18n::N_(
         "a byte-order mark (EF BB BF) stands before the document; only spaces, tabs, line feeds "
         "and carriage returns may precede it")},
    {Failure::BytesBefore, "bytes-before-document",
     i18n::N_("unexpected {byte} before the document; it must start with '{' (or be null), after "
              "spaces, tabs, line feeds and carriage returns only")},
    {Failure::ExpectedValue, "syntax-error",
     i18n::N_(
         "unexpected {byte}; a value (object, array, string, number, true, false or null) belongs "
         "here")},
    {Failure::ExpectedKey, "syntax-error",
     i18n::N_("unexpected {byte}; a member starts with its key in double quotes")},
    {Failure::ExpectedColon, "syntax-error",
     i18n::N_("unexpected {byte}; a colon belongs after the key")},
    {Failure::ExpectedCommaOrBrace, "syntax-error",
     i18n::N_("unexpected {byte}; a comma or '}' belongs after a member")},
    {Failure::ExpectedCommaOrBracket, "syntax-error",
     i18n::N_("unexpected {byte}; a comma or ']' belongs after an element")},
    {Failure::BadLiteral, "syntax-error",
     i18n::N_(
         "unexpected {byte} in a literal; the literals are true, false and null, in lowercase")},
    {Failure::BadNumber, "syntax-error",
     i18n::N_("unexpected {byte} in a number; a digit belongs here (numbers look like -12, 0.5 or "
              "1e3)")},
    {Failure::BadEscape, "syntax-error",
     i18n::N_("unexpected {byte} in an escape; the escapes are \\\" \\\\ \\/ \\b \\f \\n \\r \\t "
              "and \\u "
              "with four hex digits")},
    {Failure::ControlInString, "syntax-error",
     i18n::N_(
         "control character {byte} inside a string; write it as an escape (\\n, \\t or \\u00XX)")},
    {Failure::TooDeep, "too-deep",
     i18n::N_("more than 10000 arrays and objects are open here; the tool accepts at most 10000 "
              "levels")},
    {Failure::NotAnObject, "not-an-object",
     i18n::N_("the document is {found}; it must be an object (or "
              "null)")},
    {Failure::WrongType, "wrong-type", i18n::N_("found {found}; expected {expected}")},
    {Failure::QuotedNumber, "wrong-type",
     i18n::N_("found {found}; expected {expected}; quoted numbers are not accepted")},
    {Failure::NotAnInteger, "not-an-integer",
     i18n::N_("{token} is not a whole number; integer fields take digits only, without fraction or "
              "exponent")},
    {Failure::IntegerOutOfRange, "integer-out-of-range",
     i18n::N_("{token} lies outside the signed 64-bit range (-9223372036854775808 to "
              "9223372036854775807)")},
    {Failure::NumberOutOfRange, "number-out-of-range",
     i18n::N_("{token} lies beyond the range of a double (magnitudes up to about 1.8e308)")},
    {Failure::Rejected, "rejected", i18n::N_("the document is not accepted")},
};
// Fails the build when the depth limit changes, until the too-deep words name the new limit.
static_assert(json::kMaxDepth == 10000, "the words of too-deep name the limit");

// Linear search; a Failure with no row gets the last row's code and words.
const ErrorRow& rowOf(Failure failure) {
  for (const ErrorRow& row : kErrors) {
    if (row.failure == failure) return row;
  }
  return kErrors[std::size(kErrors) - 1];
}

// Maps the scanner's error to a Failure, using the decode trace to tell where in the document it
// struck.
Failure failureOf(const json::Error& e, const records::DecodeTrace& trace) {
  // At the top means no container is open and nothing has been entered, so the document's value
  // has not begun.
  const bool atTop = trace.track.open.empty() && trace.depth == 0;
  switch (e.kind) {
    case ErrorKind::ReadError: return Failure::ReadError;
    case ErrorKind::EndOfInput:
      // An end with a container still open gets words naming that container, which openWords reads
      // from the open list.
      return trace.track.open.empty() ? Failure::EndOfInput : Failure::EndInside;
    case ErrorKind::ExpectedValue:
      // A 0xEF as the very first byte, where a value was expected, is reported as the start of a
      // byte-order mark.
      if (atTop && e.offset == 0 && e.byte == 0xEF) return Failure::ByteOrderMark;
      // An unexpected byte at the top lies before the document, so it gets the bytes-before words
      // rather than generic syntax words.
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
      // A wrong type where the whole document should be an object or null gets its own code,
      // not-an-object.
      if (e.expected == Expected::ObjectOrNull) return Failure::NotAnObject;
      // A string found where an integer or a number belongs is reported as a quoted number; the
      // found value's type is told by its first byte.
      if (e.byte == '"' && (e.expected == Expected::Integer || e.expected == Expected::Number)) {
        return Failure::QuotedNumber;
      }
      return Failure::WrongType;
    case ErrorKind::NotAnInteger: return Failure::NotAnInteger;
    case ErrorKind::IntegerOutOfRange: return Failure::IntegerOutOfRange;
    case ErrorKind::NumberOutOfRange: return Failure::NumberOutOfRange;
    case ErrorKind::None: break;
  }
  // Reached for ErrorKind::None and for any kind the switch does not name.
  return Failure::Rejected;
}

// A byte as a person reads it in a message: 'x' when printable, else 0xnn
// (the common hex writer's digits).
std::string byteName(int byte, i18n::Language lang) {
  // Only 0x21 to 0x7E are shown quoted; a space, control bytes and bytes of 0x80 and above are
  // named in hex, so a space reads as byte 0x20.
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  std::string hex;
  // The mask keeps two hex digits even when a byte arrives as a negative char value.
  appendHex(hex, static_cast<uint32_t>(byte) & 0xFF, 2);
  // TRANSLATORS: a byte that is no printable character; {0} is two hex digits.
  return i18n::trf(lang, "byte 0x{0}", {hex});
}

// What a value starting with `byte` is.
std::string foundName(int byte, i18n::Language lang) {
  switch (byte) {
    case '"':
      return std::string(i18n::tr(lang, "a string"));
    case 't':
    case 'f':
      return std::string(i18n::tr(lang, "true or false"));
    case 'n': return "null";
    case '[':
      return std::string(i18n::tr(lang, "an array"));
    case '{':
      return std::string(i18n::tr(lang, "an object"));
    // Any other first byte, such as a digit or '-', is taken as the start of a number.
    default:
      return std::string(i18n::tr(lang, "a number"));
  }
}

std::string_view expectedName(Expected expected, i18n::Language lang) {
  switch (expected) {
    case Expected::Integer:
      return i18n::tr(lang, "an integer (digits without quotes, fraction or exponent)");
    case Expected::Number:
      return i18n::tr(lang, "a number (without quotes)");
    case Expected::Text:
      return i18n::tr(lang, "a string in double quotes");
    case Expected::Bool:
      return i18n::tr(lang, "true or false");
    case Expected::Array:
      return i18n::tr(lang, "an array (or null)");
    case Expected::Object:
    case Expected::ObjectOrNull:
      return i18n::tr(lang, "an object (or null)");
    case Expected::None: break;
  }
  return i18n::tr(lang, "a value");
}

std::string openWords(const records::DecodeTrace& trace, i18n::Language lang) {
  // Called only for EndInside, which failureOf chooses only when the open list is not empty, so
  // back() has an element.
  const json::OpenContainer& open = trace.track.open.back();
  // TRANSLATORS: {0} is LINE:COLUMN.
  std::string out =
      open.bracket == '{'
          ? i18n::trf(lang, "the object opened at {0} is not closed", {placeText(open.at)})
          : i18n::trf(lang, "the array opened at {0} is not closed", {placeText(open.at)});
  // With three containers open the words gain " (3 are still open)"; with one the suffix is left
  // out.
  if (trace.track.open.size() > 1) {
    const size_t n = trace.track.open.size();
    out +=
        i18n::trnf(lang, " ({0} is still open)", " ({0} are still open)", n, {std::to_string(n)});
  }
  return out;
}

// The words of a row with its slots filled.
std::string fill(std::string_view words, const json::Error& e, const records::DecodeTrace& trace,
                 i18n::Language lang) {
  // Copies the words byte by byte; a brace that opens a known slot name is replaced by that slot's
  // value.
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    // A '{' with no later '}', such as the quoted '{' in the bytes-before words, yields an empty
    // slot and is copied as it stands.
    const size_t close = words[i] == '{' ? words.find('}', i) : std::string_view::npos;
    const std::string_view slot =
        close == std::string_view::npos ? std::string_view() : words.substr(i + 1, close - i - 1);
    std::string value;
    if (slot == "byte") {
      value = byteName(e.byte, lang);
    } else if (slot == "found") {
      value = foundName(e.byte, lang);
    } else if (slot == "expected") {
      value = expectedName(e.expected, lang);
    } else if (slot == "token") {
      // An empty token, when the trace kept no text for the number, gives the words "the number".
      value =
          trace.track.token.empty() ? std::string(i18n::tr(lang, "the number")) : trace.track.token;
    } else if (slot == "open") {
      value = openWords(trace, lang);
    } else if (slot == "reason") {
      value = std::strerror(e.readErrno);
    } else {
      // Unknown slot names and all other bytes are copied unchanged, so a literal '}' in the words
      // stays too.
      out += words[i];
      continue;
    }
    out += value;
    // Jumps to the closing brace; the loop's increment then steps past it.
    i = close;
  }
  return out;
}

}  // namespace

Finding errorFinding(const json::Error& e, const records::DecodeTrace& trace, i18n::Language lang) {
  // The words are translated before the slots are filled, so a translation may place the slots
  // anywhere.
  const ErrorRow& row = rowOf(failureOf(e, trace));
  Finding f;
  f.severity = Severity::Error;
  // The place comes from the trace's failure point, not from the error's own offset.
  f.line = trace.failedAt.line;
  f.column = trace.failedAt.column;
  f.offset = trace.failedAt.offset;
  f.pointer = records::currentPointer(trace);
  f.code = row.code;
  f.message = fill(i18n::tr(lang, row.words), e, trace, lang);
  return f;
}

}  // namespace capacity::check
