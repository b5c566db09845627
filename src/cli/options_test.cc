/*
 * Tests the command line of capacity_analysis through parseOptions, usageListing and isOption.
 * Each table lists arguments without the program name, together with the expected status, values
 * or message. Accepted lines start from the defaults: run id "capacity" and reserve 0.1. All
 * tables rest on the same rules: an operand, a lone hyphen or "--" ends the options, and the first
 * fault or help request ends parsing.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace capacity::cli {
namespace {

using Args = std::vector<std::string_view>;

// Names a status in failure output. The final return is reached only for a value outside the three
// enumerators.
const char* statusName(ParseStatus s) {
  switch (s) {
    case ParseStatus::Run: return "Run";
    case ParseStatus::Help: return "Help";
    case ParseStatus::Error: return "Error";
  }
  return "?";
}

// Brackets each argument, so [] shows an empty argument and [-run-id][abc] is told apart from the
// single argument [-run-id abc].
std::string joined(const Args& args) {
  std::string out;
  for (const auto a : args) {
    out += '[';
    out += a;
    out += ']';
  }
  return out;
}

// The expected run id and reserve for an accepted line; the reserve is compared bit for bit.
struct RunCase {
  Args args;
  std::string runId;
  double reserveTarget;
};

// Value forms the parser accepts: 1e-400 underflows to 0 instead of failing, and 0x1p-2 is read as
// a hexadecimal float, 0.25. An underscore between digits is skipped, so 1_0.5 gives 10.5.
TEST(ParseOptions, AcceptedCommandLines) {
  const RunCase cases[] = {
      {{}, "capacity", 0.1},
      // Both options, one or two hyphens, value attached or following.
      {{"-run-id=abc"}, "abc", 0.1},
      {{"--run-id=abc"}, "abc", 0.1},
      {{"-run-id", "abc"}, "abc", 0.1},
      {{"--run-id", "abc"}, "abc", 0.1},
      {{"-run-id="}, "", 0.1},
      {{"-run-id", ""}, "", 0.1},
      {{"-run-id=a=b"}, "a=b", 0.1},
      {{"-run-id", "say \"hi\" \\o/"}, "say \"hi\" \\o/", 0.1},
      {{"-reserve-pct=0.2"}, "capacity", 0.2},
      {{"--reserve-pct", "0.25"}, "capacity", 0.25},
      {{"-reserve-pct=0x1p-2"}, "capacity", 0.25},
      {{"-reserve-pct", "1_0.5"}, "capacity", 10.5},
      {{"-reserve-pct", "1e21"}, "capacity", 1e21},
      {{"-reserve-pct", "1e-400"}, "capacity", 0.0},
      {{"-reserve-pct", "-0"}, "capacity", -0.0},
      // The next argument is the value whatever it looks like.
      {{"-reserve-pct", "-0.5"}, "capacity", -0.5},
      {{"-run-id", "-reserve-pct", "0.3"}, "-reserve-pct", 0.1},
      {{"-run-id", "--"}, "--", 0.1},
      {{"-run-id", "-x"}, "-x", 0.1},
      // Ordinary arguments, a lone hyphen and "--" end the options.
      {{"input.json", "-run-id", "abc"}, "capacity", 0.1},
      {{"", "-run-id=abc"}, "capacity", 0.1},
      {{"-", "-run-id=abc"}, "capacity", 0.1},
      {{"--", "-run-id=abc"}, "capacity", 0.1},
      {{"-run-id=abc", "--", "-x", "-h"}, "abc", 0.1},
      {{"-run-id=abc", "stop", "-reserve-pct=nan"}, "abc", 0.1},
      // The last of repeated options wins.
      {{"-run-id=a", "-reserve-pct", "0.2", "--run-id", "b", "--reserve-pct=0.3"}, "b", 0.3},
  };
  for (const auto& c : cases) {
    const ParseResult r = parseOptions(c.args);
    EXPECT_EQ(r.status, ParseStatus::Run) << joined(c.args) << " -> " << statusName(r.status);
    EXPECT_EQ(r.options.runId, c.runId) << joined(c.args);
    // Bit-for-bit, so -0 is told apart from 0.
    EXPECT_EQ(std::bit_cast<uint64_t>(r.options.reserveTarget),
              std::bit_cast<uint64_t>(c.reserveTarget))
        << joined(c.args) << " -> " << r.options.reserveTarget;
    EXPECT_EQ(r.message, "") << joined(c.args);
  }
}

// Help wins over anything after it, even a bad value, and a value given to -h or -help is ignored.
// A fault before it still wins, as -x -h in the error table shows.
TEST(ParseOptions, HelpRequests) {
  const Args cases[] = {
      {"-h"},      {"--h"},   {"-help"},          {"--help"},
      {"-h=1"},    {"-help="}, {"-run-id=a", "-h"}, {"-h", "-x"},
      {"-help", "-reserve-pct=abc"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(parseOptions(args).status, ParseStatus::Help) << joined(args);
  }
}

// An argument list and the exact message parseOptions must report, without a line feed.
struct ErrorCase {
  Args args;
  std::string message;
};

TEST(ParseOptions, ErrorsStopAtTheFirstFault) {
  const ErrorCase cases[] = {
      // Values for -reserve-pct: the value quoted as given, then the reason.
      {{"-reserve-pct=abc"}, R"(invalid value "abc" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", " 0.1"}, R"(invalid value " 0.1" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct="}, R"(invalid value "" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", "--"}, R"(invalid value "--" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", "a\"b\\c"}, R"(invalid value "a\"b\\c" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", "tab\there\x7f\xff"},
       R"(invalid value "tab\there\x7f\xff" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", "\xC2\xA0" "1"},
       R"(invalid value "\u00a01" for flag -reserve-pct: parse error)"},
      {{"-reserve-pct", "1e400"}, R"(invalid value "1e400" for flag -reserve-pct: value out of range)"},
      {{"--reserve-pct=-1e400"},
       R"(invalid value "-1e400" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct", "0x1p1024"},
       R"(invalid value "0x1p1024" for flag -reserve-pct: value out of range)"},
      // NaN and the infinities cannot be reported, so they are refused too.
      {{"-reserve-pct", "nan"}, R"(invalid value "nan" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct", "NaN"}, R"(invalid value "NaN" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct", "inf"}, R"(invalid value "inf" for flag -reserve-pct: value out of range)"},
      {{"--reserve-pct=+INF"}, R"(invalid value "+INF" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct=-Infinity"},
       R"(invalid value "-Infinity" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct", "-nan"}, R"(invalid value "-nan" for flag -reserve-pct: parse error)"},
      // A later bad value is refused even after a good one.
      {{"-reserve-pct=0.2", "-reserve-pct", "1e400"},
       R"(invalid value "1e400" for flag -reserve-pct: value out of range)"},
      {{"-reserve-pct=abc", "-x"}, R"(invalid value "abc" for flag -reserve-pct: parse error)"},
      // Missing values.
      {{"-reserve-pct"}, "flag needs an argument: -reserve-pct"},
      {{"-run-id"}, "flag needs an argument: -run-id"},
      {{"--run-id"}, "flag needs an argument: -run-id"},
      {{"-run-id=a", "-reserve-pct"}, "flag needs an argument: -reserve-pct"},
      // Unknown names, always shown with one hyphen, letter case kept.
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--x"}, "flag provided but not defined: -x"},
      {{"-x=1"}, "flag provided but not defined: -x"},
      {{"-x", "-run-id"}, "flag provided but not defined: -x"},
      {{"-x", "-h"}, "flag provided but not defined: -x"},
      {{"-run-id=a", "--x=", "b"}, "flag provided but not defined: -x"},
      {{"-Run-id=a"}, "flag provided but not defined: -Run-id"},
      {{"-H"}, "flag provided but not defined: -H"},
      {{"-runid"}, "flag provided but not defined: -runid"},
      {{"-run-id\xff"}, "flag provided but not defined: -run-id\xff"},
      // Bad syntax: the whole argument as it was given.
      {{"-=1"}, "bad flag syntax: -=1"},
      {{"--="}, "bad flag syntax: --="},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"---run-id"}, "bad flag syntax: ---run-id"},
      {{"---"}, "bad flag syntax: ---"},
      {{"-run-id=a", "-="}, "bad flag syntax: -="},
  };
  // Only the first fault is reported, so later faulty arguments in a case leave the message
  // unchanged.
  for (const auto& c : cases) {
    const ParseResult r = parseOptions(c.args);
    EXPECT_EQ(r.status, ParseStatus::Error) << joined(c.args) << " -> " << statusName(r.status);
    EXPECT_EQ(r.message, c.message) << joined(c.args);
  }
}

// The listing sorts options by name, reserve-pct before run-id, whatever the table's order. Each
// name is followed by its type, usage text and default, and the program name is printed as given,
// even when empty.
TEST(UsageListing, NamesTheProgramAndListsBothOptionsInNameOrder) {
  const std::string options =
      "  -reserve-pct float\n"
      "    \ttarget extra buffer (0.10 = 10%) (default 0.1)\n"
      "  -run-id string\n"
      "    \trun id (default \"capacity\")\n";
  EXPECT_EQ(usageListing("capacity_analysis"), "Usage of capacity_analysis:\n" + options);
  EXPECT_EQ(usageListing("./build/capacity_analysis"),
            "Usage of ./build/capacity_analysis:\n" + options);
  EXPECT_EQ(usageListing("my tool"), "Usage of my tool:\n" + options);
  EXPECT_EQ(usageListing(""), "Usage of :\n" + options);
}

// isOption takes bare names, so a hyphenated name is refused. "h" is not in the table, even though
// parsing treats it as help.
TEST(IsOption, NamesTheListedOptionsOnly) {
  const struct {
    const char* what;
    std::string_view name;
    bool known;
  } cases[] = {
      {"the reserve", "reserve-pct", true},
      {"the run id", "run-id", true},
      {"a name is given without hyphens", "-run-id", false},
      {"capacity_assess_many's own option", "jobs", false},
      {"help is no option of the table", "h", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOption(c.name), c.known) << c.what;
}

}  // namespace
}  // namespace capacity::cli
