#include "flags/flags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/number_text.h"
#include "flags/float_text.h"
#include "flags/quote.h"
#include "i18n/catalogue.h"

namespace capacity::flags {

namespace {

ParseResult failWith(std::string message) {
  ParseResult result;
  result.outcome = Outcome::Error;
  result.message = std::move(message);
  return result;
}

// The switch values accepted after '=': the spellings of true and false
// that shell scripts and other flag parsers use.
bool parseSwitch(std::string_view text, bool& on) {
  constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) {
    on = true;
    return true;
  }
  if (std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse)) {
    on = false;
    return true;
  }
  return false;
}

// Stores a text or number value; returns the error line when it cannot be
// taken.
std::string setValue(const Flag& flag, std::string_view value, i18n::Language lang) {
  if (std::string* const* text = std::get_if<std::string*>(&flag.target)) {
    **text = std::string(value);
    return {};
  }
  double* number = std::get<double*>(flag.target);
  const FloatResult parsed = parseFloatText(value);
  // NaN and the infinities read as numbers, but no program could carry them
  // on, so they are refused up front like any value beyond the double range.
  const bool outOfRange = parsed.status == FloatStatus::OutOfRange ||
                          (parsed.status == FloatStatus::Ok && !std::isfinite(parsed.value));
  if (parsed.status == FloatStatus::Ok && !outOfRange) {
    *number = parsed.value;
    return {};
  }
  // TRANSLATORS: {0} is the value in quotes, {1} the option's name.
  return outOfRange ? i18n::trf(lang, "invalid value {0} for flag -{1}: value out of range",
                                {quoteText(value), flag.name})
                    : i18n::trf(lang, "invalid value {0} for flag -{1}: parse error",
                                {quoteText(value), flag.name});
}

const Flag* findFlag(std::span<const Flag> table, std::string_view name) {
  for (const Flag& flag : table) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

std::string shortestNumber(double value) {
  char digits[number::kMaxShortestText];
  return std::string(digits, number::writeShortest(digits, value));
}

}  // namespace

ParseResult parseFlags(std::span<const Flag> table, const std::vector<std::string_view>& args,
                       i18n::Language lang) {
  size_t i = 0;
  while (i < args.size()) {
    const std::string_view arg = args[i];
    // An ordinary argument (or a lone hyphen) ends the options and stays
    // where it is, as the first operand.
    if (arg.size() < 2 || arg[0] != '-') break;
    ++i;
    size_t hyphens = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" is taken and ends the options
      hyphens = 2;
    }
    std::string_view name = arg.substr(hyphens);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failWith(i18n::trf(lang, "bad flag syntax: {0}", {arg}));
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
    const Flag* flag = findFlag(table, name);
    if (flag == nullptr) {
      if (name == "h" || name == "help") {
        ParseResult help;
        help.outcome = Outcome::Help;
        return help;
      }
      ParseResult unknown =
          failWith(i18n::trf(lang, "flag provided but not defined: -{0}", {name}));
      unknown.unknownName = std::string(name);
      return unknown;
    }
    if (bool* const* on = std::get_if<bool*>(&flag->target)) {
      // A switch never takes the next argument: "-text false" is the switch
      // and then the operand "false".
      if (!hasValue) {
        **on = true;
      } else if (!parseSwitch(value, **on)) {
        return failWith(i18n::trf(lang, "invalid boolean value {0} for -{1}: parse error",
                                  {quoteText(value), name}));
      }
      continue;
    }
    if (!hasValue) {
      if (i == args.size()) {
        return failWith(i18n::trf(lang, "flag needs an argument: -{0}", {name}));
      }
      value = args[i];  // taken whatever it looks like, even "-x"
      ++i;
    }
    if (std::string error = setValue(*flag, value, lang); !error.empty()) {
      return failWith(std::move(error));
    }
  }
  ParseResult result;
  result.firstOperand = i;
  return result;
}

std::string usageListing(std::string_view program, std::span<const Flag> table,
                         std::span<const Operand> operands, i18n::Language lang) {
  std::vector<const Flag*> sorted;
  for (const Flag& flag : table) sorted.push_back(&flag);
  std::sort(sorted.begin(), sorted.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });

  // TRANSLATORS: the first line of a program's -h listing; {0} is the program.
  std::string out = i18n::trf(lang, "Usage of {0}:", {program});
  out += "\n";
  for (const Flag* flag : sorted) {
    std::string kind;
    std::string shownDefault;
    if (std::string* const* text = std::get_if<std::string*>(&flag->target)) {
      // TRANSLATORS: the kind of an option's value in the -h listing: "-run-id string".
      kind = i18n::trc(lang, "option value", "string");
      if (!(*text)->empty()) shownDefault = quoteText(**text);
    } else if (double* const* number = std::get_if<double*>(&flag->target)) {
      // TRANSLATORS: the kind of an option's value in the -h listing: "-reserve-pct float".
      kind = i18n::trc(lang, "option value", "float");
      if (**number != 0) shownDefault = shortestNumber(**number);
    } else if (*std::get<bool*>(flag->target)) {
      shownDefault = "true";
    }
    // A word of the usage in back quotes names the value instead of its
    // kind, and is shown without them: "`n` months at a time" lists
    // "-jobs n" over "n months at a time".
    std::string usage(i18n::tr(lang, flag->usage));
    if (const size_t open = usage.find('`'); open != std::string::npos && !kind.empty()) {
      if (const size_t close = usage.find('`', open + 1); close != std::string::npos) {
        kind = usage.substr(open + 1, close - open - 1);
        usage.erase(close, 1);
        usage.erase(open, 1);
      }
    }
    std::string line = "  -" + std::string(flag->name);
    if (!kind.empty()) line += " " + kind;
    // A one-letter switch keeps its usage on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    out += line;
    out += usage;
    // TRANSLATORS: after an option's usage line; {0} is its default value
    // as it is typed ("0.1", "true").
    if (!shownDefault.empty()) out += i18n::trf(lang, " (default {0})", {shownDefault});
    out += "\n";
  }
  for (const Operand& operand : operands) {
    out += "  ";
    out += i18n::tr(lang, operand.name);
    out += "\n    \t";
    out += i18n::tr(lang, operand.usage);
    out += "\n";
  }
  return out;
}

std::vector<std::string_view> argumentsOf(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string_view programName(int argc, char** argv, std::string_view fallback) {
  return argc > 0 && argv[0] != nullptr ? std::string_view(argv[0]) : fallback;
}

std::string stopMessage(const ParseResult& parsed, std::string_view usage) {
  std::string text;
  if (parsed.outcome == Outcome::Error) text = parsed.message + "\n";
  text += usage;
  return text;
}

int stopStatus(Outcome outcome) { return outcome == Outcome::Help ? 0 : 2; }

}  // namespace capacity::flags
