#include "checker/run_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "flags/flags.h"
#include "io/fd_io.h"
#include "records/json_writer.h"

namespace capacity::check {

namespace {

struct Options {
  bool json = false;
  bool strict = false;
};

std::array<flags::Flag, 2> optionTable(Options& options) {
  return {{
      {"json", "print one JSON object per file and line", &options.json},
      {"strict", "exit with status 1 when a file has warnings", &options.strict},
  }};
}

constexpr std::string_view kStdinName = "<stdin>";

const char* severityName(Severity s) { return s == Severity::Error ? "error" : "warning"; }

// Checks the file, or standard input for "-"; a file that cannot be opened
// is rejected with the reason.
FileCheck checkFile(const std::string& path, const calendar::Zone& zone,
                    const calendar::Instant& current) {
  const bool isStdin = path == "-";
  const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FileCheck failed;
    Finding f;
    f.severity = Severity::Error;
    f.code = "read-error";
    f.message = std::string("cannot open: ") + std::strerror(errno);
    failed.findings.push_back(std::move(f));
    return failed;
  }
  const records::ByteSource source = [fd](char* buf, size_t n) { return io::readSome(fd, buf, n); };
  FileCheck result = checkDocument(source, zone, current);
  if (!isStdin) ::close(fd);
  return result;
}

}  // namespace

std::string textLines(const std::string& name, const FileCheck& result) {
  std::string out;
  for (const Finding& f : result.findings) {
    out += name;
    out += ':' + std::to_string(f.line) + ':' + std::to_string(f.column) + ": ";
    out += severityName(f.severity);
    out += ": ";
    if (!f.pointer.empty()) out += f.pointer + ": ";
    out += f.message;
    out += '\n';
  }
  return out;
}

std::string jsonLine(const std::string& name, const FileCheck& result) {
  std::string out = "{\"file\":";
  records::appendJsonString(out, name);
  out += ",\"accepted\":";
  out += result.accepted ? "true" : "false";
  out += ",\"findings\":[";
  for (size_t i = 0; i < result.findings.size(); ++i) {
    const Finding& f = result.findings[i];
    if (i) out += ',';
    out += "{\"severity\":\"";
    out += severityName(f.severity);
    out += "\",\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(f.column);
    out += ",\"pointer\":";
    records::appendJsonString(out, f.pointer);
    out += ",\"code\":";
    records::appendJsonString(out, f.code);
    out += ",\"message\":";
    records::appendJsonString(out, f.message);
    out += ",\"affectsFigures\":";
    out += f.affectsFigures ? "true" : "false";
    out += '}';
  }
  out += "]}\n";
  return out;
}

int runCapacityCheck(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, "capacity_check");
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);
  const auto line = flags::readCommandLine<Options>(optionTable, args);
  const flags::ParseResult& parsed = line.parsed;
  if (parsed.outcome != flags::Outcome::Run) {
    (void)io::writeAll(STDERR_FILENO,
                       flags::stopMessage(parsed, flags::usageOf<Options>(program, optionTable)));
    return flags::stopStatus(parsed.outcome);
  }
  const Options& options = line.options;
  std::vector<std::string> files(args.begin() + static_cast<ptrdiff_t>(parsed.firstOperand),
                                 args.end());
  if (files.empty()) files.emplace_back("-");

  // The same zone and clock as a run: the current month is Berlin's.
  const calendar::Zone zone = calendar::loadBerlin();
  const calendar::Instant current = calendar::now(zone);
  bool rejected = false;
  bool warned = false;
  for (const std::string& path : files) {
    const FileCheck result = checkFile(path, zone, current);
    const std::string name = path == "-" ? std::string(kStdinName) : path;
    rejected = rejected || !result.accepted;
    warned = warned || !result.findings.empty();
    const std::string text = options.json ? jsonLine(name, result) : textLines(name, result);
    if (const int err = io::writeAll(STDOUT_FILENO, text)) {
      (void)io::writeAll(STDERR_FILENO,
                         std::string("cannot write: ") + std::strerror(err) + "\n");
      return 2;
    }
  }
  if (rejected) return 2;
  return options.strict && warned ? 1 : 0;
}

}  // namespace capacity::check
