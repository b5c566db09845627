/*
 * Tests parseFlags, usageListing and the helpers that wrap them. Each parse case builds a fresh
 * Values, binds a table of Flag rows to its fields, and parses an argument list. It then checks
 * the outcome, the values written through the rows, and the index of the first operand. The usage
 * tests compare the whole listing text. The CommandLine tests use a table built by a function of
 * the values struct, the form that readCommandLine and usageOf take.
 */
#include "flags/flags.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace capacity::flags {
namespace {

using Args = std::vector<std::string_view>;

// A program with one option of each kind, and a one-letter switch.
struct Values {
  // These defaults feed the usage listing: the text and 0.5 appear as "(default ...)", while a
  // false switch shows no default.
  std::string name = "none";
  double share = 0.5;
  bool text = false;
  bool quiet = false;
};

// Wrapping the array lets tableFor return the rows by value. Each row holds a pointer into the
// Values it was built from, so that Values must outlive the table.
struct Table {
  Flag rows[4];
};

// The rows are not in name order ("q" comes last), so the listing test shows that usageListing
// sorts them: name, q, share, text.
Table tableFor(Values& v) {
  return {{
      {"name", "a text", &v.name},
      {"share", "a number", &v.share},
      {"text", "a switch", &v.text},
      {"q", "a one-letter switch", &v.quiet},
  }};
}

// Brackets make empty arguments visible in failure output, e.g. {"", "-text"} prints "[][-text]".
std::string joined(const Args& args) {
  std::string out;
  for (const auto a : args) out += "[" + std::string(a) + "]";
  return out;
}

struct RunCase {
  const char* what;
  Args args;
  std::string name;
  double share;
  bool text;
  // The index into args where operands begin, or args.size() when all were options. For {"-text",
  // "--", "-name=x"} it is 2, because "--" is consumed.
  size_t firstOperand;
};

TEST(ParseFlags, AcceptedCommandLinesSetTheTargetsAndFindTheOperands) {
  const RunCase cases[] = {
      {"nothing given keeps the defaults", {}, "none", 0.5, false, 0},
      {"a switch alone turns it on", {"-text"}, "none", 0.5, true, 1},
      {"two hyphens mean the same", {"--text"}, "none", 0.5, true, 1},
      {"a switch does not take the next argument", {"-text", "false"}, "none", 0.5, true, 1},
      {"a switch turned off with '='", {"-text", "-text=false"}, "none", 0.5, false, 2},
      {"every spelling of true", {"-text=1", "-text=t", "-text=T", "-text=TRUE", "-text=True"},
       "none", 0.5, true, 5},
      {"every spelling of false", {"-text", "-text=0", "-text=f", "-text=F", "-text=FALSE",
       "-text=False"}, "none", 0.5, false, 6},
      {"values after '=' or in the next argument", {"-name=a", "--share", "0.25"}, "a", 0.25,
       false, 3},
      {"the next argument is a value whatever it looks like", {"-name", "-text"}, "-text", 0.5,
       false, 2},
      {"an empty text after '='", {"-name="}, "", 0.5, false, 1},
      {"the last of repeated options wins", {"-share=1", "-share=2"}, "none", 2, false, 2},
      {"an operand ends the options and stays", {"month.json", "-text"}, "none", 0.5, false, 0},
      {"a lone hyphen is an operand", {"-text", "-", "-name=x"}, "none", 0.5, true, 1},
      {"'--' is taken and ends the options", {"-text", "--", "-name=x"}, "none", 0.5, true, 2},
      {"an empty argument is an operand", {"", "-text"}, "none", 0.5, false, 0},
  };
  for (const RunCase& c : cases) {
    // A new Values per case keeps one case's writes from leaking into the next one's expectations.
    Values v;
    const Table table = tableFor(v);
    const ParseResult r = parseFlags(table.rows, c.args);
    EXPECT_EQ(r.outcome, Outcome::Run) << c.what << " " << joined(c.args) << ": " << r.message;
    EXPECT_EQ(v.name, c.name) << c.what;
    EXPECT_EQ(v.share, c.share) << c.what;
    EXPECT_EQ(v.text, c.text) << c.what;
    EXPECT_EQ(r.firstOperand, c.firstOperand) << c.what;
  }
}

TEST(ParseFlags, HelpWhenNoOptionHasTheName) {
  // "-help=x" still asks for help even though it carries a value. In {"-text", "-h", "-x"} help
  // wins because -h comes before the unknown -x, the reverse of the error case {"-x", "-h"}.
  for (const Args& args : {Args{"-h"}, Args{"--help"}, Args{"-help=x"}, Args{"-text", "-h", "-x"}}) {
    Values v;
    const Table table = tableFor(v);
    EXPECT_EQ(parseFlags(table.rows, args).outcome, Outcome::Help) << joined(args);
  }
}

struct ErrorCase {
  const char* what;
  Args args;
  std::string message;
  // Left empty by the cases whose fault is not an unknown name.
  std::string unknownName = "";  // the name of an option no row names
};

// Only the first fault is reported: in {"-share=x", "-y"} the message names -share, and the
// unknown -y is never reached.
TEST(ParseFlags, TheFirstFaultIsTheMessage) {
  const ErrorCase cases[] = {
      {"a switch value that is no truth value", {"-text=yes"},
       R"(invalid boolean value "yes" for -text: parse error)"},
      {"an empty switch value", {"--text="}, R"(invalid boolean value "" for -text: parse error)"},
      {"switch values are quoted like other values", {"-text=\x1b[1m"},
       R"(invalid boolean value "\x1b[1m" for -text: parse error)"},
      {"a number that is not one", {"-share=x", "-y"},
       R"(invalid value "x" for flag -share: parse error)"},
      {"a number beyond the double range", {"-share", "1e999"},
       R"(invalid value "1e999" for flag -share: value out of range)"},
      {"not a number at all is refused as out of range", {"-share=nan"},
       R"(invalid value "nan" for flag -share: value out of range)"},
      {"a missing value", {"-name"}, "flag needs an argument: -name"},
      {"an unknown name, shown with one hyphen", {"--texts"}, "flag provided but not defined: -texts",
       "texts"},
      {"an unknown name before a help request", {"-x", "-h"}, "flag provided but not defined: -x", "x"},
      {"an unknown name with its value: the name alone is kept", {"-reserve-pct=0.2"},
       "flag provided but not defined: -reserve-pct", "reserve-pct"},
      {"three hyphens", {"---text"}, "bad flag syntax: ---text"},
      {"a hyphen and '='", {"-=1"}, "bad flag syntax: -=1"},
  };
  for (const ErrorCase& c : cases) {
    Values v;
    const Table table = tableFor(v);
    const ParseResult r = parseFlags(table.rows, c.args);
    EXPECT_EQ(r.outcome, Outcome::Error) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(r.unknownName, c.unknownName) << c.what;
  }
}

// A one-letter name such as -q puts its usage on the same line after a tab, while longer names put
// it on an indented next line.
TEST(UsageListing, SortsByNameAndShowsOnlyDefaultsThatAreSet) {
  Values v;
  const Table table = tableFor(v);
  EXPECT_EQ(usageListing("prog", table.rows),
            "Usage of prog:\n"
            "  -name string\n    \ta text (default \"none\")\n"
            "  -q\ta one-letter switch\n"
            "  -share float\n    \ta number (default 0.5)\n"
            "  -text\n    \ta switch\n");
  // Empty text, zero and false are treated as unset and print no default, while a true switch
  // prints "(default true)".
  Values changed;
  changed.name = "";
  changed.share = 0;
  changed.text = true;
  const Table other = tableFor(changed);
  EXPECT_EQ(usageListing("prog", other.rows),
            "Usage of prog:\n"
            "  -name string\n    \ta text\n"
            "  -q\ta one-letter switch\n"
            "  -share float\n    \ta number\n"
            "  -text\n    \ta switch (default true)\n");
}

// A word of the usage in back quotes names the value in the listing.
TEST(UsageListing, ABackQuotedWordNamesTheValue) {
  Values v;
  // For text and number rows the back-quoted word replaces the type name ("string", "float") and
  // loses its quotes. A switch row shows no value name and keeps the quotes in its usage.
  const Flag rows[] = {{"jobs", "`n` months at a time", &v.name},
                       {"share", "a `fraction` of the demand", &v.share},
                       {"text", "a `switch` keeps its quotes", &v.text}};
  EXPECT_EQ(usageListing("prog", rows),
            "Usage of prog:\n"
            "  -jobs n\n    \tn months at a time (default \"none\")\n"
            "  -share fraction\n    \ta fraction of the demand (default 0.5)\n"
            "  -text\n    \ta `switch` keeps its quotes\n");
}

// A table in the form programs bind it: a function of the values struct.
std::array<Flag, 2> boundTable(Values& v) {
  // Omits share on purpose, so the test can show that an unbound field keeps its default.
  return {{{"name", "a text", &v.name}, {"text", "a switch", &v.text}}};
}

TEST(CommandLine, ReadsIntoFreshValuesAndListsTheDefaultsWithTheOperands) {
  // readCommandLine creates the Values itself and binds it through boundTable. "in" is the first
  // operand, at index 2.
  const CommandLine<Values> line = readCommandLine<Values>(boundTable, Args{"-name=x", "-text", "in"});
  EXPECT_EQ(line.parsed.outcome, Outcome::Run);
  EXPECT_EQ(line.parsed.firstOperand, 2u);
  EXPECT_EQ(line.options.name, "x");
  EXPECT_TRUE(line.options.text);
  EXPECT_EQ(line.options.share, 0.5);  // not in the table: the default stays

  // Operands are listed after all option rows, in the order given, with the same indented usage
  // line.
  const Operand operands[] = {{"REPORT", "a report (default: standard input)"}};
  const std::string usage = usageOf<Values>("prog", boundTable, operands);
  EXPECT_EQ(usage,
            "Usage of prog:\n"
            "  -name string\n    \ta text (default \"none\")\n"
            "  -text\n    \ta switch\n"
            "  REPORT\n    \ta report (default: standard input)\n");
}

// stopMessage puts the error line before the listing only for errors. stopStatus maps Help to 0
// and Error to 2.
TEST(CommandLine, AStoppedCommandLineWritesTheListingWithItsStatus) {
  struct Case {
    const char* why;
    Args args;
    std::string text;
    int status;
  } cases[] = {
      {"help is the listing alone, status 0", {"-h"}, "LISTING", 0},
      {"an error is its line, then the listing, status 2", {"-nope"},
       "flag provided but not defined: -nope\nLISTING", 2},
  };
  for (const Case& c : cases) {
    const CommandLine<Values> line = readCommandLine<Values>(boundTable, c.args);
    EXPECT_EQ(stopMessage(line.parsed, "LISTING"), c.text) << c.why;
    EXPECT_EQ(stopStatus(line.parsed.outcome), c.status) << c.why;
  }
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  // Writable arrays because argv holds char*, not const char*.
  char prog[] = "/usr/bin/prog";
  char first[] = "-x";
  char second[] = "file";
  char* argv[] = {prog, first, second, nullptr};
  EXPECT_EQ(argumentsOf(3, argv), (Args{"-x", "file"}));
  EXPECT_EQ(programName(3, argv, "fallback"), "/usr/bin/prog");
  // With argc 0 there is no program name, so the fallback is returned and the argument list is
  // empty.
  char* none[] = {nullptr};
  EXPECT_EQ(programName(0, none, "fallback"), "fallback");
  EXPECT_TRUE(argumentsOf(0, none).empty());
}

}  // namespace
}  // namespace capacity::flags
