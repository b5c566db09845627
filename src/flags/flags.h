// The command-line syntax that every program of this tool set shares.
//
// A program keeps its option values in a struct whose members hold the
// defaults, and one function binds each option name to its member, so the
// name and its field stand on one line:
//
//   std::array<flags::Flag, 2> optionTable(Options& options) {
//     return {{{"run-id", "run id", &options.runId},
//              {"reserve-pct", "target extra buffer (0.10 = 10%)", &options.reserveTarget}}};
//   }
//   const auto line = flags::readCommandLine<Options>(optionTable, flags::argumentsOf(argc, argv));
//   if (line.parsed.outcome != flags::Outcome::Run) {
//     write to standard error: flags::stopMessage(line.parsed, flags::usageOf<Options>(program, optionTable))
//     return flags::stopStatus(line.parsed.outcome);
//   }
//
// The same function bound to a fresh struct gives the defaults the usage
// listing shows, so the listing cannot drift from what a run uses.
//
// The arguments after the program name are read left to right:
//   -run-id=abc, --run-id=abc, -run-id abc, --run-id abc   all set "abc"
//   -run-id -x                 sets "-x": the next argument is the value, whatever it is
//   -text                      a switch needs no value; -text=false turns it off again
//   -h, -help, --help=1        help (only when no option has that name)
//   --                         taken, and ends the options
//   month.json, -              an operand: ends the options and is left in place
// The first fault ends the reading with one message line:
//   -x          flag provided but not defined: -x
//   ---x, -=1   bad flag syntax: ---x
//   -run-id     flag needs an argument: -run-id   (when nothing follows)
//   -reserve-pct=abc   invalid value "abc" for flag -reserve-pct: parse error
//   -reserve-pct=1e400 invalid value "1e400" for flag -reserve-pct: value out of range
//   -text=maybe        invalid boolean value "maybe" for -text: parse error
// An option given twice keeps its last value.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "i18n/language.h"

namespace capacity::flags {

// What an option sets: a text, a finite number, or a switch. Numbers follow
// float_text.h; NaN and the infinities are refused as out of range, since no
// program here can carry them on.
using Target = std::variant<std::string*, double*, bool*>;

struct Flag {
  std::string_view name;   // without hyphens
  std::string_view usage;  // one line for the usage listing
  Target target;
};

enum class Outcome {
  Run,    // options accepted; operands start at firstOperand
  Help,   // -h or -help: the caller writes the usage listing, exit 0
  Error,  // the caller writes message and the usage listing, exit 2
};

struct ParseResult {
  Outcome outcome = Outcome::Run;
  size_t firstOperand = 0;  // index into args of the first argument after the options
  std::string message;      // Error only, without a line feed
  // Error by an option that no row names: its name without hyphens or
  // value ("reserve-pct" for -reserve-pct=0.2), so that a program can tell
  // whose option it is.
  std::string unknownName;
};

// args excludes the program name. Sets the targets of the options given;
// the error line is in `lang`.
ParseResult parseFlags(std::span<const Flag> table, const std::vector<std::string_view>& args,
                       i18n::Language lang = i18n::Language::English);

// An operand named after the options in the usage listing.
struct Operand {
  std::string_view name;   // "REPORT", marked with i18n::N_ too
  std::string_view usage;  // one line
};

// "Usage of PROGRAM:", then the options in ascending order of name, each on
// two lines: "  -NAME KIND" (kind "string" or "float", none for a switch;
// or the word of USAGE written in back quotes, shown without them) and
// "    \tUSAGE (default X)". The default is the target's current value,
// so call this with a table bound to default values; empty texts, 0 and a
// switch that is off show no default. The operands follow, each as
// "  NAME" and "    \tUSAGE". In German the frame's words, each usage line
// and each operand's name the catalogue translates (a program marks them
// with i18n::N_): an operand names no option, so a German reader reads
// "DATEI...". Option names, kinds in back quotes and defaults stay as typed.
std::string usageListing(std::string_view program, std::span<const Flag> table,
                         std::span<const Operand> operands = {},
                         i18n::Language lang = i18n::Language::English);

// The arguments after the program name.
std::vector<std::string_view> argumentsOf(int argc, char** argv);

// The name the program was started by, for the usage listing; `fallback`
// when the system passed none.
std::string_view programName(int argc, char** argv, std::string_view fallback);

// A command line read against a program's options.
template <class Options>
struct CommandLine {
  ParseResult parsed;
  Options options;  // the defaults, overwritten by the options given
};

// Reads args into a fresh Options through bind, a function from Options& to
// the table of its options (such as std::array<Flag, N>).
template <class Options, class Bind>
CommandLine<Options> readCommandLine(Bind bind, const std::vector<std::string_view>& args,
                                     i18n::Language lang = i18n::Language::English) {
  CommandLine<Options> line;
  const auto table = bind(line.options);
  line.parsed = parseFlags(table, args, lang);
  return line;
}

// The usage listing of a program, with the defaults of a fresh Options.
template <class Options, class Bind>
std::string usageOf(std::string_view program, Bind bind, std::span<const Operand> operands = {},
                    i18n::Language lang = i18n::Language::English) {
  Options defaults;
  const auto table = bind(defaults);
  return usageListing(program, table, operands, lang);
}

// What a program writes to standard error when its command line stops it:
// the usage listing after a help request, the error line and then the
// listing after an error.
std::string stopMessage(const ParseResult& parsed, std::string_view usage);

// The exit status when the command line stops the program: 0 after a help
// request, 2 after an error.
int stopStatus(Outcome outcome);

}  // namespace capacity::flags
