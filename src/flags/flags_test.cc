#include "flags/flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace capacity::flags {
namespace {

using Args = std::vector<std::string_view>;

// A program with one option of each kind, and a one-letter switch.
struct Values {
  std::string name = "none";
  double share = 0.5;
  bool text = false;
  bool quiet = false;
};

struct Table {
  Flag rows[4];
};

Table tableFor(Values& v) {
  return {{
      {"name", "a text", &v.name},
      {"share", "a number", &v.share},
      {"text", "a switch", &v.text},
      {"q", "a one-letter switch", &v.quiet},
  }};
}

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
};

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
      {"an unknown name, shown with one hyphen", {"--texts"}, "flag provided but not defined: -texts"},
      {"an unknown name before a help request", {"-x", "-h"}, "flag provided but not defined: -x"},
      {"three hyphens", {"---text"}, "bad flag syntax: ---text"},
      {"a hyphen and '='", {"-=1"}, "bad flag syntax: -=1"},
  };
  for (const ErrorCase& c : cases) {
    Values v;
    const Table table = tableFor(v);
    const ParseResult r = parseFlags(table.rows, c.args);
    EXPECT_EQ(r.outcome, Outcome::Error) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
}

TEST(UsageListing, SortsByNameAndShowsOnlyDefaultsThatAreSet) {
  Values v;
  const Table table = tableFor(v);
  EXPECT_EQ(usageListing("prog", table.rows),
            "Usage of prog:\n"
            "  -name string\n    \ta text (default \"none\")\n"
            "  -q\ta one-letter switch\n"
            "  -share float\n    \ta number (default 0.5)\n"
            "  -text\n    \ta switch\n");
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

}  // namespace
}  // namespace capacity::flags
