// What a batch tells its operator: the line that updates on a terminal while
// it runs, the one-line account at the end, and the same account as JSON.
//
//   capacity_assess_many: 1200 of 2000 done, 1 failed, 2480 months/s, 0:01 left
//   capacity_assess_many: 1998 assessed, 1 skipped (report up to date), 1 failed
//   capacity_assess_many: interrupted: 700 assessed, 0 skipped, 0 failed, 1300 not run;
//     the same command again continues where this run stopped       (one line)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/language.h"

namespace capacity::batch {

// What every line of capacity_assess_many's own starts with.
inline constexpr std::string_view kProgram = "capacity_assess_many: ";

// How often a batch's waiting thread looks at its workers: the end of a
// batch is noticed within a tick, and the progress line is redrawn every
// kRedrawTicks ticks.
inline constexpr long kTickNanos = 20'000'000;
inline constexpr int kRedrawTicks = 10;

struct Tally {
  uint64_t total = 0;  // months found
  uint64_t assessed = 0;
  uint64_t skipped = 0;
  uint64_t failed = 0;
  uint64_t done() const { return assessed + skipped + failed; }
  uint64_t notRun() const { return total - done(); }
};

// Without a line feed; `seconds` since the batch started.
// Both lines in `lang`.
std::string progressLine(const Tally& tally, double seconds,
                         i18n::Language lang = i18n::Language::English);

// `signal` is 0, SIGINT or SIGTERM; ends in a line feed.
std::string summaryLine(const Tally& tally, int signal,
                        i18n::Language lang = i18n::Language::English);

// One JSON object and a line feed. Keys, in this order: assessed, skipped,
// failed, notRun (months not started after an interrupt), total, interrupted
// (false, "SIGINT" or "SIGTERM"), status (the exit status), seconds.
std::string summaryJson(const Tally& tally, int signal, int status, double seconds);

// A failed month for -json: {"failed":NAME,"reason":LINE} and a line feed,
// one per line of `reason`.
std::string failureJson(std::string_view name, std::string_view reason);

// The progress line on a terminal, drawn over itself after a carriage
// return and erased before any other text; callers serialise their calls.
struct TerminalLine {
  size_t shown = 0;  // characters of the line now on the screen
};
void drawLine(TerminalLine& line, const std::string& text);
void eraseLine(TerminalLine& line);

// 0 when nothing failed, 1 when a month failed, 130 after SIGINT and 143
// after SIGTERM (128 + the signal's number, as a shell reports it).
int exitStatus(const Tally& tally, int signal);

}  // namespace capacity::batch
