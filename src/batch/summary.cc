#include "batch/summary.h"

#include <csignal>
#include <unistd.h>

#include <cstdio>

#include "io/fd_io.h"
#include "records/json_writer.h"

namespace capacity::batch {

namespace {

constexpr std::string_view kProgram = "capacity_assess_many: ";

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

std::string progressLine(const Tally& tally, double seconds) {
  std::string line(kProgram);
  line += std::to_string(tally.done()) + " of " + std::to_string(tally.total) + " done, ";
  line += std::to_string(tally.failed) + " failed";
  // A rate needs a little time behind it before it means anything.
  if (seconds >= 0.5 && tally.done() > 0) {
    const double rate = static_cast<double>(tally.done()) / seconds;
    line += ", " + std::to_string(static_cast<uint64_t>(rate + 0.5)) + " months/s, ";
    line += clockText(static_cast<double>(tally.notRun()) / rate) + " left";
  }
  return line;
}

std::string summaryLine(const Tally& tally, int signal) {
  std::string line(kProgram);
  if (signal != 0) line += "interrupted: ";
  line += std::to_string(tally.assessed) + " assessed, " + std::to_string(tally.skipped);
  line += signal != 0 ? " skipped, " : " skipped (report up to date), ";
  line += std::to_string(tally.failed) + " failed";
  if (signal != 0) {
    line += ", " + std::to_string(tally.notRun()) +
            " not run; the same command again continues where this run stopped";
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
  out += signal == SIGINT ? "\"SIGINT\"" : signal == SIGTERM ? "\"SIGTERM\"" : "false";
  out += ",\"status\":" + std::to_string(status);
  out += ",\"seconds\":";
  records::appendJsonDouble(out, static_cast<double>(static_cast<int64_t>(seconds * 1000)) / 1000);
  out += "}\n";
  return out;
}

std::string failureJson(std::string_view name, std::string_view reason) {
  std::string out;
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
  if (text.size() < line.shown) out.append(line.shown - text.size(), ' ');
  (void)io::writeAll(STDERR_FILENO, out);
  line.shown = text.size();
}

void eraseLine(TerminalLine& line) {
  if (line.shown == 0) return;
  (void)io::writeAll(STDERR_FILENO, "\r" + std::string(line.shown, ' ') + "\r");
  line.shown = 0;
}

int exitStatus(const Tally& tally, int signal) {
  if (signal != 0) return 128 + signal;
  return tally.failed > 0 ? 1 : 0;
}

}  // namespace capacity::batch
