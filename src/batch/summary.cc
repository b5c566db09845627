/*
 * Turns a Tally into what the operator sees: a progress line redrawn on a terminal, a closing
 * summary line in the chosen language, and JSON objects for -json readers. exitStatus derives the
 * process status from the same tally and signal, and summaryJson reports that status. drawLine and
 * eraseLine share a TerminalLine whose shown count records how much is on screen, so an erase
 * blanks exactly what the last draw left.
 */
#include "batch/summary.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "io/fd_io.h"
#include "records/json_writer.h"

namespace capacity::batch {

namespace {

// Rounds to whole seconds, then uses h:mm:ss from one hour up and m:ss below it: 3725.4 gives
// 1:02:05, and 65 gives 1:05.
std::string clockText(double seconds) {
  const uint64_t s = static_cast<uint64_t>(seconds + 0.5);
  char text[48];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60),
                  static_cast<unsigned long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  }
  return text;
}

}  // namespace

std::string progressLine(const Tally& tally, double seconds, i18n::Language lang) {
  std::string line(kProgram);
  const std::string done = i18n::countInLine(lang, tally.done());
  const std::string total = i18n::countInLine(lang, tally.total);
  const std::string failed = i18n::countInLine(lang, tally.failed);
  // A rate needs a little time behind it before it means anything.
  if (seconds >= 0.5 && tally.done() > 0) {
    // done() > 0 keeps the rate above zero for the division below. Time left is notRun divided by
    // this rate: 1200 done in 0.5 s is 2400 months/s, and 800 not run then shows 0:00.
    const double rate = static_cast<double>(tally.done()) / seconds;
    // TRANSLATORS: the progress of a batch; {3} is months per second, {4} a
    // time left such as 0:01 or 1:02:03.
    line += i18n::trf(lang, "{0} of {1} done, {2} failed, {3} months/s, {4} left",
                      {done, total, failed, i18n::countInLine(lang, static_cast<uint64_t>(rate + 0.5)),
                       clockText(static_cast<double>(tally.notRun()) / rate)});
  } else {
    line += i18n::trf(lang, "{0} of {1} done, {2} failed", {done, total, failed});
  }
  return line;
}

std::string summaryLine(const Tally& tally, int signal, i18n::Language lang) {
  std::string line(kProgram);
  const std::string assessed = i18n::countInLine(lang, tally.assessed);
  const std::string skipped = i18n::countInLine(lang, tally.skipped);
  const std::string failed = i18n::countInLine(lang, tally.failed);
  if (signal != 0) {
    line += i18n::trf(lang,
                      "interrupted: {0} assessed, {1} skipped, {2} failed, {3} not run; the same "
                      "command again continues where this run stopped",
                      {assessed, skipped, failed, i18n::countInLine(lang, tally.notRun())});
  } else {
    line += i18n::trf(lang, "{0} assessed, {1} skipped (report up to date), {2} failed",
                      {assessed, skipped, failed});
  }
  line += '\n';
  return line;
}

std::string summaryJson(const Tally& tally, int signal, int status, double seconds) {
  std::string out = "{\"assessed\":" + std::to_string(tally.assessed);
  out += ",\"skipped\":" + std::to_string(tally.skipped);
  out += ",\"failed\":" + std::to_string(tally.failed);
  out += ",\"notRun\":" + std::to_string(tally.notRun());
  out += ",\"total\":" + std::to_string(tally.total);
  out += ",\"interrupted\":";
  // A signal of 0, or any signal other than SIGINT and SIGTERM, is written as false.
  out += signal == SIGINT ? "\"SIGINT\"" : signal == SIGTERM ? "\"SIGTERM\"" : "false";
  out += ",\"status\":" + std::to_string(status);
  out += ",\"seconds\":";
  // Truncates toward zero to whole milliseconds, so 12.3456 is written as 12.345.
  records::appendJsonDouble(out, static_cast<double>(static_cast<int64_t>(seconds * 1000)) / 1000);
  out += "}\n";
  return out;
}

std::string failureJson(std::string_view name, std::string_view reason) {
  std::string out;
  // Emits one object per line of reason. A trailing line feed ends the loop without adding an
  // empty object, and an empty reason produces no output at all.
  while (!reason.empty()) {
    const size_t end = reason.find('\n');
    const std::string_view line = reason.substr(0, end);
    out += "{\"failed\":";
    records::appendJsonString(out, name);
    out += ",\"reason\":";
    records::appendJsonString(out, line);
    out += "}\n";
    reason = end == std::string_view::npos ? std::string_view() : reason.substr(end + 1);
  }
  return out;
}

void drawLine(TerminalLine& line, const std::string& text) {
  // Spaces cover what is left of a longer previous line.
  std::string out = "\r" + text;
  // Pads with spaces out to the previous length: a 40-character line followed by a 35-character
  // one gets five spaces.
  if (text.size() < line.shown) out.append(line.shown - text.size(), ' ');
  (void)io::writeAll(STDERR_FILENO, out);
  line.shown = text.size();
}

void eraseLine(TerminalLine& line) {
  // When nothing is on screen, nothing is written.
  if (line.shown == 0) return;
  (void)io::writeAll(STDERR_FILENO, "\r" + std::string(line.shown, ' ') + "\r");
  line.shown = 0;
}

int exitStatus(const Tally& tally, int signal) {
  // A signal outranks failures, so an interrupted run with failed months still returns 128 + the
  // signal.
  if (signal != 0) return 128 + signal;
  return tally.failed > 0 ? 1 : 0;
}

}  // namespace capacity::batch
