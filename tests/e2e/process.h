// Runs the built binary as a caller would and captures everything it does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace capacity::e2e {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended the process, else 0
  // The tool's peak resident set size in KiB. The tool is started by a small
  // launcher (rss_launcher.cc), so the figure is the tool's own, whatever
  // the size of the test process.
  long peakRssKb = 0;
};

// FileSizeLimit: stdout is the file `stdoutFile`, and the process may write
// at most `fileSizeLimit` bytes to any file (RLIMIT_FSIZE, SIGXFSZ ignored),
// so a write stops part way through with EFBIG.
enum class StdoutMode { Pipe, DevFull, Closed, PipeReaderGone, FileSizeLimit };

struct RunOptions {
  // The program and the name it is started under (argv[0]); capacity_analysis
  // unless a test names another program of the tool set.
  std::string program = CAPACITY_BINARY;
  std::string argv0 = "capacity_analysis";
  std::vector<std::string> args;                       // without argv[0]
  std::string input;                                   // written to stdin
  // When set, stdin gets `input` and then the pieces this returns one call
  // after another, until it returns an empty piece: inputs of hundreds of
  // megabytes are generated on the fly. A piece stays valid until the next
  // call; the generator owns it, so nothing is allocated per piece.
  std::function<std::string_view()> moreInput;
  bool keepStdinOpen = false;                          // do not close stdin after input
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  StdoutMode stdoutMode = StdoutMode::Pipe;
  // Hand the tool its stdin or stdout pipe with O_NONBLOCK set, as an
  // event-loop parent does (Pipe and PipeReaderGone modes only for stdout).
  bool stdinNonBlocking = false;
  bool stdoutNonBlocking = false;
  int inputDelayMs = 0;   // a late writer: stdin gets its first byte only after this
  int readerPauseMs = 0;  // a slow reader: this pause after each read of stdout
  std::string stdoutFile;    // FileSizeLimit only
  long fileSizeLimit = 0;    // FileSizeLimit only, bytes
};

// A tool still running after a
// generous deadline is killed and reported with signal SIGKILL, so a hang
// fails a test instead of blocking the suite.
RunResult runTool(const RunOptions& options);

// The tool on `doc` as its whole standard input, with `args`.
RunResult runDocument(const std::string& doc, std::vector<std::string> args = {});

// The report with its createdAtISO value replaced by "<masked>".
std::string maskCreatedAt(const std::string& report);

// The shipped examples: examples/NAME.json with its report NAME.report.json.
inline const std::string kExamplesDir = std::string(CAPACITY_SOURCE_DIR) + "/examples";

// The NAMEs of every example that comes with its report, sorted, so every
// example is run and none rots.
std::vector<std::string> exampleNames();

std::string readFile(const std::string& path);

// capacity_check's text output without the excerpt and caret lines (those
// indented by four spaces) under each finding.
std::string withoutExcerpts(const std::string& text);
std::optional<std::string> readFileIfExists(const std::string& path);

}  // namespace capacity::e2e
