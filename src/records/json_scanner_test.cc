/*
 * Checks that the scanner's failures carry the right kind, offset and byte, and that keys find
 * their rows. Most failure cases run three times: once over the whole document in memory, and
 * twice streamed in pieces of one and three bytes. The streamed failure must be the same as the
 * in-memory one, so a token cut by a refill changes nothing. Further tests cover offsets counted
 * across chunks, a failing source against a plain end of input, the first failure standing, and
 * key matching through both instantiations of forEachMember.
 */
#include "records/json_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace capacity::json {
namespace {

// Turns each kind into its name, so that failures compare and print as readable text; "?" is
// returned only for a value outside the enumeration.
const char* kindName(ErrorKind k) {
  switch (k) {
    case ErrorKind::None: return "None";
    case ErrorKind::ReadError: return "ReadError";
    case ErrorKind::EndOfInput: return "EndOfInput";
    case ErrorKind::ExpectedValue: return "ExpectedValue";
    case ErrorKind::ExpectedKey: return "ExpectedKey";
    case ErrorKind::ExpectedColon: return "ExpectedColon";
    case ErrorKind::ExpectedCommaOrBrace: return "ExpectedCommaOrBrace";
    case ErrorKind::ExpectedCommaOrBracket: return "ExpectedCommaOrBracket";
    case ErrorKind::BadLiteral: return "BadLiteral";
    case ErrorKind::BadNumber: return "BadNumber";
    case ErrorKind::BadEscape: return "BadEscape";
    case ErrorKind::ControlInString: return "ControlInString";
    case ErrorKind::TooDeep: return "TooDeep";
    case ErrorKind::WrongType: return "WrongType";
    case ErrorKind::NotAnInteger: return "NotAnInteger";
    case ErrorKind::IntegerOutOfRange: return "IntegerOutOfRange";
    case ErrorKind::NumberOutOfRange: return "NumberOutOfRange";
  }
  return "?";
}

// Only the kind and the offset go into the text; callers compare the byte on its own, and never
// compare expected or readErrno.
std::string describe(const Error& e) {
  return std::string(kindName(e.kind)) + " at " + std::to_string(e.offset);
}

// Serves `doc` in pieces of `chunk` bytes, then the end of the input.
ByteSource pieces(std::string doc, size_t chunk) {
  // The lambda is not mutable, so it cannot change a captured size_t; the shared counter lets the
  // read position advance inside a const call.
  auto at = std::make_shared<size_t>(0);
  return [doc = std::move(doc), chunk, at](char* buf, size_t n) -> ssize_t {
    // Gives no more than the piece size, the room the scanner offers, or what is left. A 5-byte
    // document in pieces of 3 is served as 3, 2, then 0, and the 0 is the end of the input.
    const size_t take = std::min({chunk, n, doc.size() - *at});
    std::copy_n(doc.data() + *at, take, buf);
    *at += take;
    return static_cast<ssize_t>(take);
  };
}

// Which read a case runs on the scanner.
enum class Read { AnyValue, Integer, Number };

// Every read starts at a value's first byte, so whitespace is skipped first. Input that is only
// whitespace fails here with EndOfInput at its length: "   " gives offset 3.
bool run(Scanner& s, Read read) {
  if (s.skipSpace() < 0) return s.fail(ErrorKind::EndOfInput);
  int64_t i = 0;
  double d = 0;
  switch (read) {
    case Read::AnyValue: return s.skipValue();
    case Read::Integer: return s.readInteger(i);
    case Read::Number: return s.readDouble(d);
  }
  // Reached only for a value outside Read.
  return false;
}

// The failure of `read` on doc in memory; the same must come out when the
// bytes arrive one at a time and three at a time.
Error failureOf(const std::string& doc, Read read) {
  // The in-memory run sets the expected failure; the streamed runs must match it.
  Scanner s;
  s.startInMemory(doc);
  EXPECT_FALSE(run(s, read)) << doc;
  // Pieces of one byte cut every token at every byte. Pieces of three cut "true" as "tru" and "e",
  // and "[1.]" right after the point.
  for (size_t chunk : {1, 3}) {
    const ByteSource source = pieces(doc, chunk);
    Scanner streamed;
    streamed.startStreaming(source);
    EXPECT_FALSE(run(streamed, read)) << doc;
    // A streamed failure that differs from the in-memory one shows up here, with the piece size in
    // the message.
    EXPECT_EQ(describe(streamed.error()), describe(s.error())) << doc << " in pieces of " << chunk;
    EXPECT_EQ(streamed.error().byte, s.error().byte) << doc << " in pieces of " << chunk;
  }
  return s.error();
}

// Each case names the read it runs, so a failure can be traced to a typed read as well as to
// skipValue.
TEST(JsonScanner, FailuresCarryTheirKindAndTheOffsetOfTheOffendingByte) {
  struct Case {
    const char* what;
    std::string doc;
    Read read;
    ErrorKind kind;
    uint64_t offset;
    int byte;  // the byte at offset, -1 past the end
  } cases[] = {
      {"a member without a comma before it", R"({"a":1 "b":2})", Read::AnyValue,
       ErrorKind::ExpectedCommaOrBrace, 7, '"'},
      {"a key without its colon", R"({"a" 1})", Read::AnyValue, ErrorKind::ExpectedColon, 5, '1'},
      {"a member that starts with a comma", "{,}", Read::AnyValue, ErrorKind::ExpectedKey, 1, ','},
      {"a key in single quotes", "{'a':1}", Read::AnyValue, ErrorKind::ExpectedKey, 1, '\''},
      {"a trailing comma in an object", R"({"a":1,})", Read::AnyValue, ErrorKind::ExpectedKey, 7,
       '}'},
      {"a trailing comma in an array", "[1,]", Read::AnyValue, ErrorKind::ExpectedValue, 3, ']'},
      {"elements without a comma", "[1 2]", Read::AnyValue, ErrorKind::ExpectedCommaOrBracket, 3,
       '2'},
      {"an array closed by a brace", "[1}", Read::AnyValue, ErrorKind::ExpectedCommaOrBracket, 2,
       '}'},
      {"a misspelt literal points at the first wrong byte", R"({"a":tru})", Read::AnyValue,
       ErrorKind::BadLiteral, 8, '}'},
      {"a literal in capitals", "True", Read::AnyValue, ErrorKind::ExpectedValue, 0, 'T'},
      {"a literal cut by the end", R"({"a":nul)", Read::AnyValue, ErrorKind::EndOfInput, 8, -1},
      {"a minus sign alone at the end", "-", Read::AnyValue, ErrorKind::EndOfInput, 1, -1},
      {"a minus sign before a letter", "-x", Read::AnyValue, ErrorKind::BadNumber, 1, 'x'},
      {"a point without digits", "[1.]", Read::AnyValue, ErrorKind::BadNumber, 3, ']'},
      {"an exponent without digits", "[1e+]", Read::AnyValue, ErrorKind::BadNumber, 4, ']'},
      {"a number starting with a point", "[.5]", Read::AnyValue, ErrorKind::ExpectedValue, 1, '.'},
      {"a leading plus sign", "+1", Read::AnyValue, ErrorKind::ExpectedValue, 0, '+'},
      {"an unknown escape points at its letter", R"(["a\x"])", Read::AnyValue,
       ErrorKind::BadEscape, 4, 'x'},
      {"a \\u escape with a bad hex digit", R"(["\u00G1"])", Read::AnyValue, ErrorKind::BadEscape,
       6, 'G'},
      {"a low surrogate escape cut short", R"(["\uD83D\u12"])", Read::AnyValue,
       ErrorKind::BadEscape, 12, '"'},
      {"a raw tab inside a string", "[\"tab\there\"]", Read::AnyValue,
       ErrorKind::ControlInString, 5, '\t'},
      {"a string that never closes", R"(["abc)", Read::AnyValue, ErrorKind::EndOfInput, 5, -1},
      {"an object still open at the end", R"({"payload":{)", Read::AnyValue,
       ErrorKind::EndOfInput, 12, -1},
      {"a byte that starts no value", "x", Read::AnyValue, ErrorKind::ExpectedValue, 0, 'x'},
      {"a byte-order mark", "\xEF\xBB\xBF{}", Read::AnyValue, ErrorKind::ExpectedValue, 0, 0xEF},
      {"one level past the limit points at its bracket",
       std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']'), Read::AnyValue,
       ErrorKind::TooDeep, kMaxDepth, '['},
      {"an integer with a fraction points at the number", "2.0", Read::Integer,
       ErrorKind::NotAnInteger, 0, -1},
      {"an integer with an exponent", "  1e3", Read::Integer, ErrorKind::NotAnInteger, 2, -1},
      {"an integer one above the 64-bit range", "9223372036854775808", Read::Integer,
       ErrorKind::IntegerOutOfRange, 0, -1},
      {"an integer one below the 64-bit range", "-9223372036854775809", Read::Integer,
       ErrorKind::IntegerOutOfRange, 0, -1},
      {"an integer of thirty digits", "123456789012345678901234567890", Read::Integer,
       ErrorKind::IntegerOutOfRange, 0, -1},
      {"a quoted integer", "\"7\"", Read::Integer, ErrorKind::WrongType, 0, '"'},
      {"an integer where a letter stands", "x", Read::Integer, ErrorKind::ExpectedValue, 0, 'x'},
      {"an integer cut after its sign", "-", Read::Integer, ErrorKind::EndOfInput, 1, -1},
      {"a number beyond the double range", "1e400", Read::Number, ErrorKind::NumberOutOfRange, 0,
       -1},
      {"a truth value for a number", "true", Read::Number, ErrorKind::WrongType, 0, 't'},
      {"nothing at all", "   ", Read::AnyValue, ErrorKind::EndOfInput, 3, -1},
  };
  // Worked cases from the table. "[1.]" fails at offset 3, the ']' where a digit after the point
  // should be. The depth case opens kMaxDepth + 1 brackets, and the one that passes the limit sits
  // at offset kMaxDepth, because the top-level array counts as one. Failures of integer and number
  // reads point at the number's first byte, where the table expects byte -1.
  for (const Case& c : cases) {
    const Error e = failureOf(c.doc, c.read);
    EXPECT_EQ(describe(e), std::string(kindName(c.kind)) + " at " + std::to_string(c.offset))
        << c.what;
    EXPECT_EQ(e.byte, c.byte) << c.what;
  }
}

// kChunkSize 'a's three times over put the failure beyond the first refills. The expected offset,
// doc.size() - 1, is the closing brace that follows the trailing comma.
TEST(JsonScanner, OffsetsCountEveryByteAcrossChunks) {
  // The failure lies well past the first chunk; the offset still counts from
  // the first byte of the input.
  const std::string doc = "{\"x\":\"" + std::string(3 * kChunkSize, 'a') + "\",}";
  const Error e = failureOf(doc, Read::AnyValue);
  EXPECT_EQ(e.kind, ErrorKind::ExpectedKey);
  EXPECT_EQ(e.offset, doc.size() - 1);
}

TEST(JsonScanner, ReadErrorsAreToldApartFromTheEnd) {
  // The source serves "[1," once and then fails. After the comma the scanner needs more bytes, so
  // it gets ReadError at offset 3 (the length read so far) rather than EndOfInput.
  const ByteSource failing = [served = false](char* buf, size_t) mutable -> ssize_t {
    if (served) return -1;
    served = true;
    std::copy_n("[1,", 3, buf);
    return 3;
  };
  Scanner s;
  s.startStreaming(failing);
  EXPECT_FALSE(run(s, Read::AnyValue));
  EXPECT_EQ(describe(s.error()), "ReadError at 3");
}

// Both calls return false, but the second finds a failure already recorded and leaves it. The
// error stays at 'x', offset 0.
TEST(JsonScanner, TheFirstFailureStands) {
  Scanner s;
  s.startInMemory("x");
  EXPECT_FALSE(s.fail(ErrorKind::BadLiteral));
  EXPECT_FALSE(s.fail(ErrorKind::TooDeep));
  EXPECT_EQ(describe(s.error()), "BadLiteral at 0");
}

TEST(JsonScanner, KeysMatchTheirRowByteForByteOrAfterCaseFolding) {
  struct Row {
    KeyName key;
  };
  // Three rows, so a guess of 3 after "ask" lies past the last row, and readKey skips its in-place
  // comparison.
  static constexpr Row rows[] = {{keyName("year")}, {keyName("month")}, {keyName("ask")}};
  struct Case {
    const char* what;
    std::string key;  // without the opening quote
    int row;
  } cases[] = {
      {"exact", "month\"", 1},
      {"capitals", "YEAR\"", 0},
      {"an escaped letter", "mon\\u0074h\"", 1},
      {"the long s folds onto s", "a\xC5\xBFk\"", 2},
      {"the Kelvin sign folds onto k", "as\xE2\x84\xAA\"", 2},
      {"another non-ASCII letter matches nothing", "y\xC3\xA9\x61r\"", kNoKey},
      {"a prefix matches nothing", "yea\"", kNoKey},
      {"a longer key matches nothing", std::string(40, 'y') + "\"", kNoKey},
      {"a key that never closes", "year", kBadKey},
  };
  // A member before the key makes the scanner guess the row after it first:
  // none (row 0), "year" (row 1), "ask" (past the last row).
  for (const Case& c : cases) {
    for (const std::string before : {"", "\"year\":0,", "\"ask\":0,"}) {
      // The case "month" after "year" builds {"year":0,"month":0}, in which "month" is exactly the
      // guessed row 1.
      const std::string doc = "{" + before + "\"" + c.key + ":0}";
      Scanner s;
      s.startInMemory(doc);
      ASSERT_EQ(s.skipSpace(), '{');
      // Holds the row of the last member seen. A walk that fails counts as kBadKey whatever this
      // holds.
      int last = kBadKey;
      const bool ok = s.forEachMember(rows, [&](int row) {
        last = row;
        return s.skipValue();
      });
      // The unclosed key builds {"year:0}. No closing quote is in the buffer, so the key goes to
      // the string lexer, which reaches the end of the input and fails.
      EXPECT_EQ(ok ? last : kBadKey, c.row) << c.what << ", after " << before;
      // The key as written, kept by the other instantiation, names the same row.
      Scanner kept;
      kept.startInMemory(doc);
      ASSERT_EQ(kept.skipSpace(), '{');
      MemberKey key;
      int keptRow = kBadKey;
      const bool keptOk = kept.forEachMember<true>(
          rows,
          [&](int row) {
            keptRow = row;
            return kept.skipValue();
          },
          &key);
      EXPECT_EQ(keptOk ? keptRow : kBadKey, c.row) << c.what << ", keys kept, after " << before;
    }
  }
}

}  // namespace
}  // namespace capacity::json
