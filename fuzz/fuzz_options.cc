// The option parser from an argument vector: the bytes split at NUL bytes
// are the arguments after the program name.
//
// Checked against a small model of the option rules written here from the
// rules alone (outcome, run id, message prefix), the number reader against
// the C library's strtod, and the message quoting by undoing it: unquoting
// the quoted text must give back the original bytes.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "flags/float_text.h"
#include "flags/quote.h"
#include "fuzz_check.h"
#include "report_json.h"

namespace {

namespace cli = capacity::cli;
namespace flags = capacity::flags;
using capacity::e2e::appendUtf8CodePoint;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // the quoting writes lowercase only
}

// Undoes quoteText; checks on the way that only its escapes occur and that
// nothing raw in it is a control byte.
std::string unquote(std::string_view q) {
  FUZZ_CHECK(q.size() >= 2 && q.front() == '"' && q.back() == '"');
  std::string out;
  for (size_t i = 1; i + 1 < q.size();) {
    const auto c = static_cast<unsigned char>(q[i]);
    FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != '"');
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    FUZZ_CHECK(i + 2 < q.size());
    const char e = q[i + 1];
    i += 2;
    auto hex = [&](int digits) {
      FUZZ_CHECK(i + static_cast<size_t>(digits) < q.size());
      uint32_t v = 0;
      for (int k = 0; k < digits; ++k) {
        const int d = hexDigit(q[i++]);
        FUZZ_CHECK(d >= 0);
        v = v * 16 + static_cast<uint32_t>(d);
      }
      return v;
    };
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case 'a': out.push_back('\a'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'v': out.push_back('\v'); break;
      case 'x': out.push_back(static_cast<char>(hex(2))); break;
      case 'u': {
        const uint32_t cp = hex(4);
        FUZZ_CHECK(cp >= 0x80 && !(cp >= 0xD800 && cp <= 0xDFFF));
        FUZZ_CHECK(!flags::isPrintableRune(cp));
        appendUtf8CodePoint(out, cp);
        break;
      }
      case 'U': {
        const uint32_t cp = hex(8);
        FUZZ_CHECK(cp >= 0x10000 && cp <= 0x10FFFF);
        FUZZ_CHECK(!flags::isPrintableRune(cp));
        appendUtf8CodePoint(out, cp);
        break;
      }
      default:
        FUZZ_CHECK(false);
    }
  }
  return out;
}

bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// parseFloatText against strtod: what one accepts the other reads to the
// same double (strtod knows no underscores, so they are dropped first).
void checkNumber(std::string_view text) {
  const flags::FloatResult r = flags::parseFloatText(text);
  std::string plain;
  for (char c : text) {
    if (c != '_') plain.push_back(c);
  }
  if (r.status != flags::FloatStatus::ParseError) {
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    errno = 0;
    char* end = nullptr;
    const double ref = std::strtod(plain.c_str(), &end);
    FUZZ_CHECK(end == plain.c_str() + plain.size());
    if (r.status == flags::FloatStatus::Ok) {
      FUZZ_CHECK(sameDouble(r.value, ref));
    } else {
      FUZZ_CHECK(std::isinf(ref) && errno == ERANGE);
    }
  }
  // Plain decimal numbers are always numbers.
  static const std::regex decimal("[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?");
  if (text.size() < 64 && std::regex_match(std::string(text), decimal)) {
    FUZZ_CHECK(r.status != flags::FloatStatus::ParseError);
  }
}

struct Expected {
  cli::ParseStatus status = cli::ParseStatus::Run;
  std::string runId = "capacity";
  std::string messagePrefix;  // Error only; the value part of a number error is checked apart
  std::string badNumber;      // Error on a -reserve-pct value: the value as given
};

Expected model(const std::vector<std::string_view>& args) {
  Expected x;
  auto fail = [&](std::string msg) {
    x.status = cli::ParseStatus::Error;
    x.messagePrefix = std::move(msg);
    return x;
  };
  for (size_t i = 0; i < args.size();) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    ++i;
    if (arg == "--") break;
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return fail("bad flag syntax: " + std::string(arg));
    }
    std::string_view value;
    bool hasValue = false;
    if (const size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1), name = name.substr(0, eq), hasValue = true;
    }
    if (name == "h" || name == "help") {
      x.status = cli::ParseStatus::Help;
      return x;
    }
    if (name != "run-id" && name != "reserve-pct") {
      return fail("flag provided but not defined: -" + std::string(name));
    }
    if (!hasValue) {
      if (i == args.size()) return fail("flag needs an argument: -" + std::string(name));
      value = args[i++];
    }
    if (name == "run-id") {
      x.runId = std::string(value);
    } else {
      const flags::FloatResult r = flags::parseFloatText(value);
      if (r.status != flags::FloatStatus::Ok || !std::isfinite(r.value)) {
        x.badNumber = std::string(value);
        return fail("invalid value ");
      }
    }
  }
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (size_t start = 0;;) {
    const size_t nul = bytes.find('\0', start);
    args.push_back(bytes.substr(start, nul == std::string_view::npos ? nul : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }

  const cli::ParseResult got = cli::parseOptions(args);
  const Expected want = model(args);
  FUZZ_CHECK(got.status == want.status);
  if (got.status == cli::ParseStatus::Run) {
    FUZZ_CHECK(got.options.runId == want.runId);
    FUZZ_CHECK(std::isfinite(got.options.reserveTarget));
  }
  if (got.status == cli::ParseStatus::Error) {
    FUZZ_CHECK(got.message.rfind(want.messagePrefix, 0) == 0);
    if (!want.badNumber.empty() || want.messagePrefix == "invalid value ") {
      // invalid value "<quoted>" for flag -reserve-pct: <reason>
      const std::string_view m = got.message;
      const size_t tail = m.rfind(" for flag -reserve-pct: ");
      FUZZ_CHECK(tail != std::string_view::npos);
      FUZZ_CHECK(unquote(m.substr(14, tail - 14)) == want.badNumber);
      const std::string_view reason = m.substr(tail + 24);
      FUZZ_CHECK(reason == "parse error" || reason == "value out of range");
    }
  }

  // Every argument as a number and as quoted text; the first one as the
  // program name of the usage listing.
  for (std::string_view a : args) {
    checkNumber(a);
    FUZZ_CHECK(unquote(flags::quoteText(a)) == a);
  }
  const std::string usage = cli::usageListing(args[0]);
  FUZZ_CHECK(usage == "Usage of " + std::string(args[0]) +
                          ":\n  -reserve-pct float\n    \ttarget extra buffer (0.10 = 10%) "
                          "(default 0.1)\n  -run-id string\n    \trun id (default \"capacity\")\n");
  return 0;
}
