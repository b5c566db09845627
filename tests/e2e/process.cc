/*
 * Runs the tool in a forked child through the RSS launcher, with pipes for stdin, stdout, stderr
 * and a result pipe on which the launcher reports the peak RSS. The parent feeds input and drains
 * both outputs in one poll loop until both output pipes close. It then reaps the child and reads
 * the RSS figure. RunOptions decide how stdout is wired and how input is paced, and runTool fills
 * a RunResult. The remaining helpers load the examples and files and strip the parts of reports
 * that vary between runs.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace capacity::e2e {

namespace {

// Only a guard against hangs, never a speed limit: a sanitizer build pushing
// hundreds of megabytes through the tool on a loaded two-core machine has
// taken over a minute.
constexpr int kDeadlineSeconds = 300;

// Resetting to -1 lets the loop test `>= 0` to know which ends are still open, and makes a second
// close a no-op.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int64_t monotonicMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // For example, 2 s and 345000000 ns give 2345 ms.
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

void pauseMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  // On EINTR nanosleep writes the time still to sleep into t, so the retry sleeps only the
  // remainder.
  while (::nanosleep(&t, &t) < 0 && errno == EINTR) {
  }
}

}  // namespace

RunResult runTool(const RunOptions& options) {
  int in[2], out[2], err[2], rss[2];
  // Any failure aborts the test; the short-circuit means later pipes are never created.
  if (::pipe(in) || ::pipe(out) || ::pipe(err) || ::pipe(rss)) std::abort();

  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    // Its own process group, so a hang is ended for the launcher and the
    // tool together.
    ::setpgid(0, 0);
    ::dup2(in[0], STDIN_FILENO);
    switch (options.stdoutMode) {
      case StdoutMode::Pipe:
      case StdoutMode::PipeReaderGone:
        ::dup2(out[1], STDOUT_FILENO);
        break;
      case StdoutMode::DevFull: {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
        break;
      }
      case StdoutMode::Closed:
        ::close(STDOUT_FILENO);
        break;
      case StdoutMode::FileSizeLimit: {
        const int file = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, STDOUT_FILENO);
        // Only a descriptor above 2 is closed, so one that open returned as a standard number and
        // dup2 left in place stays open.
        if (file > STDERR_FILENO) ::close(file);
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: the write fails with EFBIG
        break;
      }
    }
    ::dup2(err[1], STDERR_FILENO);
    if (options.stdinNonBlocking) setNonBlocking(STDIN_FILENO);
    if (options.stdoutNonBlocking) setNonBlocking(STDOUT_FILENO);
    // rss[1] is left out on purpose: it must survive exec, since its number goes to the launcher
    // as its first argument.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], rss[0]}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    ::signal(SIGPIPE, SIG_DFL);
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string launcher = CAPACITY_RSS_LAUNCHER;
    std::string resultFd = std::to_string(rss[1]);
    std::string tool = options.program;
    std::string argv0 = options.argv0;
    argv.push_back(launcher.data());
    argv.push_back(resultFd.data());
    argv.push_back(tool.data());
    argv.push_back(argv0.data());
    // execv takes non-const char*, so the strings are copied and kept alive until exec.
    std::vector<std::string> args = options.args;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(CAPACITY_RSS_LAUNCHER, argv.data());
    ::_exit(127);
  }

  ::setpgid(pid, pid);  // also here, so the group exists before any kill
  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  closeFd(rss[1]);
  // With no reader left, the tool's writes to stdout get EPIPE or SIGPIPE.
  if (options.stdoutMode == StdoutMode::PipeReaderGone) closeFd(out[0]);

  // Feed stdin and drain both outputs together so no pipe can fill up. The
  // input is `input`, then whatever moreInput generates; only one piece is
  // held at a time.
  RunResult result;
  std::string_view piece = options.input;
  size_t written = 0;  // of piece
  bool generating = static_cast<bool>(options.moreInput);
  // Pulls the next generated piece once the current one is fully written. For example, input ""
  // and pieces "abc", "" give piece "abc" and true; the later empty piece ends generation.
  auto inputLeft = [&] {
    while (written == piece.size() && generating) {
      piece = options.moreInput();
      written = 0;
      generating = !piece.empty();
    }
    return written < piece.size();
  };
  ::signal(SIGPIPE, SIG_IGN);
  const time_t deadline = ::time(nullptr) + kDeadlineSeconds;
  const int64_t inputFrom = monotonicMs() + options.inputDelayMs;
  bool killed = false;
  while (out[0] >= 0 || err[0] >= 0) {
    // While late, stdin stays open but is not polled, and the short 10 ms timeout rechecks the
    // delay.
    const bool late = monotonicMs() < inputFrom;
    const bool pending = in[1] >= 0 && (late || inputLeft());
    // Closing stdin once all input is written gives the tool its EOF.
    if (in[1] >= 0 && !pending && !options.keepStdinOpen) closeFd(in[1]);
    std::vector<pollfd> fds;
    if (pending && !late) fds.push_back({in[1], POLLOUT, 0});
    if (out[0] >= 0) fds.push_back({out[0], POLLIN, 0});
    if (err[0] >= 0) fds.push_back({err[0], POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), late ? 10 : 200);
    // The whole group is killed; the loop keeps draining until both outputs close.
    if (::time(nullptr) > deadline && !killed) {
      ::kill(-pid, SIGKILL);
      killed = true;
    }
    if (ready <= 0) continue;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in[1]) {
        const ssize_t n = ::write(in[1], piece.data() + written,
                                  std::min<size_t>(piece.size() - written, 65536));
        if (n > 0) {
          written += static_cast<size_t>(n);
        } else {
          closeFd(in[1]);  // the tool stopped reading: it has what it needs
          // Dropping the rest of the input keeps inputLeft false, so nothing more is generated.
          written = piece.size();
          generating = false;
        }
        continue;
      }
      char buf[65536];
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == out[0] ? result.out : result.err;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
        // Pausing between reads lets the tool fill the stdout pipe, as behind a slow reader.
        if (p.fd == out[0] && options.readerPauseMs > 0) pauseMs(options.readerPauseMs);
      } else if (p.fd == out[0]) {
        closeFd(out[0]);
      } else {
        closeFd(err[0]);
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  char figure[32] = {};
  // One byte is held back so atol sees a terminated string; with nothing read, peakRssKb stays 0.
  if (::read(rss[0], figure, sizeof figure - 1) > 0) result.peakRssKb = std::atol(figure);
  closeFd(rss[0]);
  closeFd(in[1]);
  // Neither branch matches a stopped child, so status and signal keep their defaults.
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

RunResult runDocument(const std::string& doc, std::vector<std::string> args) {
  RunOptions options;
  options.input = doc;
  options.args = std::move(args);
  return runTool(options);
}

std::string maskCreatedAt(const std::string& report) {
  // Compiled once and reused on every call.
  static const std::regex created("\"createdAtISO\":\"[^\"]*\"");
  return std::regex_replace(report, created, "\"createdAtISO\":\"<masked>\"");
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kExamplesDir)) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".report.json";
    // The strict `>` skips a file named only ".report.json", whose NAME would be empty.
    if (file.size() > suffix.size() && file.ends_with(suffix)) {
      names.push_back(file.substr(0, file.size() - suffix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::optional<std::string> readFileIfExists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string withoutExcerpts(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // A line is dropped only when its first four characters are spaces; a shorter line compares
    // unequal and is kept.
    if (text.compare(at, 4, "    ") != 0) out.append(text, at, end - at);
    at = end;
  }
  return out;
}

}  // namespace capacity::e2e
