// The string writer and the string reader against each other.
//
// 1. Any bytes written with appendJsonString must come out exactly as an
//    independent encoder of the writer rules writes them, and read back by
//    our reader (as a zst_name inside a small document) give the same text
//    with each byte that is not part of valid UTF-8 replaced by U+FFFD.
// 2. The same bytes put raw into a document (only '"', '\' and control
//    bytes escaped) read back the same way: the reader does the replacing.
// 3. The bytes taken as 16-bit units written as \uXXXX escapes: pairs join,
//    every unpaired surrogate reads as one U+FFFD.
// Documents are read both from memory and in pieces of 1 to 3 bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/records.h"
#include "report_json.h"

namespace {

namespace records = capacity::records;

const char kFffd[] = "\xEF\xBF\xBD";
constexpr char kHex[] = "0123456789abcdef";

using capacity::e2e::appendUtf8CodePoint;
using capacity::e2e::validUtf8SequenceLength;

std::string replaceInvalid(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = validUtf8SequenceLength(s, i);
    if (n == 0) {
      out += kFffd;
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The writer rules, written out once more without sharing any code.
std::string referenceJsonString(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const size_t n = validUtf8SequenceLength(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const std::string_view seq = s.substr(i, n);
    i += n;
    if (seq == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (seq == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else if (n > 1) {
      out.append(seq);
    } else {
      const auto c = static_cast<unsigned char>(seq[0]);
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
    }
  }
  return out + "\"";
}

std::string documentWithName(std::string_view jsonString) {
  return "{\"payload\":{\"shift_templates\":[{\"zst_name\":" + std::string(jsonString) + "}]}}";
}

// Reads the document both ways; both must decode to one template whose name
// is `want`.
void expectName(const std::string& doc, const std::string& want) {
  records::InputEnvelope whole;
  FUZZ_CHECK(records::decodeEnvelopeFromBytes(doc, whole) == records::DecodeOutcome::Decoded);
  FUZZ_CHECK(whole.Payload.ShiftTemplates.size() == 1);
  FUZZ_CHECK(whole.Payload.ShiftTemplates[0].ZstName == want);

  size_t fed = 0;
  const records::ByteSource source = [&](char* buf, size_t n) -> ssize_t {
    const size_t piece = std::min<size_t>({n, doc.size() - fed, 1 + fed % 3});
    std::memcpy(buf, doc.data() + fed, piece);
    fed += piece;
    return static_cast<ssize_t>(piece);
  };
  records::InputEnvelope pieces;
  FUZZ_CHECK(records::decodeEnvelope(source, pieces) == records::DecodeOutcome::Decoded);
  FUZZ_CHECK(pieces.Payload.ShiftTemplates.size() == 1);
  FUZZ_CHECK(pieces.Payload.ShiftTemplates[0].ZstName == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string expected = replaceInvalid(bytes);

  // 1. Writer, then reader.
  std::string written;
  records::appendJsonString(written, bytes);
  FUZZ_CHECK(written == referenceJsonString(bytes));
  const auto independent = capacity::e2e::parseJson(written);
  FUZZ_CHECK(independent && independent->kind == capacity::e2e::JsonValue::String);
  FUZZ_CHECK(independent->text == expected);
  expectName(documentWithName(written), expected);

  // 2. Raw bytes straight into the reader.
  std::string raw = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      raw.push_back('\\');
      raw.push_back(ch);
    } else if (c < 0x20) {
      raw += "\\u00";
      raw.push_back(kHex[c >> 4]);
      raw.push_back(kHex[c & 0xF]);
    } else {
      raw.push_back(ch);
    }
  }
  raw += "\"";
  expectName(documentWithName(raw), expected);

  // 3. 16-bit units as escapes.
  std::string escaped = "\"";
  std::vector<uint32_t> u;
  for (size_t i = 0; i + 1 < size; i += 2) u.push_back((uint32_t{data[i]} << 8) | data[i + 1]);
  for (uint32_t v : u) {
    escaped += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) escaped.push_back(kHex[(v >> shift) & 0xF]);
  }
  escaped += "\"";
  std::string want;
  for (size_t i = 0; i < u.size(); ++i) {
    const uint32_t v = u[i];
    if (v >= 0xD800 && v <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
        u[i + 1] <= 0xDFFF) {
      appendUtf8CodePoint(want, 0x10000 + ((v - 0xD800) << 10) + (u[i + 1] - 0xDC00));
      ++i;
    } else if (v >= 0xD800 && v <= 0xDFFF) {
      want += kFffd;
    } else {
      appendUtf8CodePoint(want, v);
    }
  }
  expectName(documentWithName(escaped), want);
  return 0;
}
