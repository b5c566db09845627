// Runs the built binary as a caller would and captures everything it does.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace capacity::e2e {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended the process, else 0
};

enum class StdoutMode { Pipe, DevFull, Closed, PipeReaderGone };

struct RunOptions {
  std::vector<std::string> args;                       // without argv[0]
  std::string input;                                   // written to stdin
  bool keepStdinOpen = false;                          // do not close stdin after input
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  StdoutMode stdoutMode = StdoutMode::Pipe;
};

// argv[0] is always "capacity_analysis". A process still running after a
// generous deadline is killed and reported with signal SIGKILL, so a hang
// fails a test instead of blocking the suite.
RunResult runTool(const RunOptions& options);

// The report with its createdAtISO value replaced by "<masked>".
std::string maskCreatedAt(const std::string& report);

std::string readFile(const std::string& path);
std::optional<std::string> readFileIfExists(const std::string& path);

}  // namespace capacity::e2e
