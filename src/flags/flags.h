// The command-line syntax that every program of this tool set shares.
//
// A program lists its options in a table; each row binds a name to the
// value it sets, so the name and its field stand on one line:
//
//   const flags::Flag table[] = {
//       {"run-id", "run id", &options.runId},
//       {"reserve-pct", "target extra buffer (0.10 = 10%)", &options.reserveTarget},
//   };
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

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
};

// args excludes the program name. Sets the targets of the options given.
ParseResult parseFlags(std::span<const Flag> table, const std::vector<std::string_view>& args);

// "Usage of PROGRAM:", then the options in ascending order of name, each on
// two lines: "  -NAME KIND" (kind "string" or "float", none for a switch)
// and "    \tUSAGE (default X)". The default is the target's current value,
// so call this with a table bound to default values; empty texts, 0 and a
// switch that is off show no default.
std::string usageListing(std::string_view program, std::span<const Flag> table);

}  // namespace capacity::flags
