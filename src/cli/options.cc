#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "cli/float_text.h"
#include "cli/quote.h"

namespace capacity::cli {

namespace {

constexpr std::string_view kRunIdName = "run-id";
constexpr std::string_view kReservePctName = "reserve-pct";

ParseResult failWith(std::string message) {
  ParseResult result;
  result.status = ParseStatus::Error;
  result.message = std::move(message);
  return result;
}

// Stores the value of a known option; returns the error line when the value
// cannot be taken.
std::string setOption(Options& options, std::string_view name, std::string_view value) {
  if (name == kRunIdName) {
    options.runId = std::string(value);
    return {};
  }
  const FloatResult number = parseFloatText(value);
  // NaN and the infinities read as numbers, but the report could not carry
  // them, so they are refused up front like any value beyond the double range.
  const bool outOfRange = number.status == FloatStatus::OutOfRange ||
                          (number.status == FloatStatus::Ok && !std::isfinite(number.value));
  if (number.status == FloatStatus::Ok && !outOfRange) {
    options.reserveTarget = number.value;
    return {};
  }
  const std::string_view reason = outOfRange ? "value out of range" : "parse error";
  std::string message = "invalid value ";
  message += quoteText(value);
  message += " for flag -";
  message += name;
  message += ": ";
  message += reason;
  return message;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string_view>& args) {
  ParseResult result;
  size_t i = 0;
  while (i < args.size()) {
    const std::string_view arg = args[i];
    // An ordinary argument (or a lone hyphen) ends the options and stays
    // where it is; everything after it is left alone.
    if (arg.size() < 2 || arg[0] != '-') break;
    ++i;
    size_t hyphens = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" is taken and ends the options
      hyphens = 2;
    }
    std::string_view name = arg.substr(hyphens);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failWith("bad flag syntax: " + std::string(arg));
    }
    bool hasValue = false;
    std::string_view value;
    // The search starts after the first character, which the check above
    // has already shown is not '='.
    if (const size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name != kRunIdName && name != kReservePctName) {
      if (name == "h" || name == "help") {
        result.status = ParseStatus::Help;
        return result;
      }
      return failWith("flag provided but not defined: -" + std::string(name));
    }
    if (!hasValue) {
      if (i == args.size()) return failWith("flag needs an argument: -" + std::string(name));
      value = args[i];  // taken whatever it looks like, even "-x"
      ++i;
    }
    if (std::string error = setOption(result.options, name, value); !error.empty()) {
      return failWith(std::move(error));
    }
  }
  return result;
}

std::string usageListing(std::string_view programName) {
  // The defaults shown are those of a fresh Options, so the listing cannot
  // drift from what a run without options uses.
  const Options defaults;
  char number[32];
  const auto written = std::to_chars(number, number + sizeof number, defaults.reserveTarget);

  std::string out = "Usage of ";
  out += programName;
  out += ":\n";
  // Options in ascending order of name: kind on the first line, usage text
  // and default on the second.
  out += "  -reserve-pct float\n";
  out += "    \ttarget extra buffer (0.10 = 10%) (default ";
  out.append(number, written.ptr);
  out += ")\n";
  out += "  -run-id string\n";
  out += "    \trun id (default ";
  out += quoteText(defaults.runId);
  out += ")\n";
  return out;
}

}  // namespace capacity::cli
