#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace capacity::e2e {

namespace {

constexpr int kDeadlineSeconds = 60;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

RunResult runTool(const RunOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err)) std::abort();

  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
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
    }
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    ::signal(SIGPIPE, SIG_DFL);
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string argv0 = "capacity_analysis";
    argv.push_back(argv0.data());
    std::vector<std::string> args = options.args;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(CAPACITY_BINARY, argv.data());
    ::_exit(127);
  }

  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  if (options.stdoutMode == StdoutMode::PipeReaderGone) closeFd(out[0]);

  // Feed stdin and drain both outputs together so no pipe can fill up.
  RunResult result;
  size_t written = 0;
  ::signal(SIGPIPE, SIG_IGN);
  const time_t deadline = ::time(nullptr) + kDeadlineSeconds;
  bool killed = false;
  while (out[0] >= 0 || err[0] >= 0) {
    if (in[1] >= 0 && written == options.input.size() && !options.keepStdinOpen) closeFd(in[1]);
    std::vector<pollfd> fds;
    if (in[1] >= 0 && written < options.input.size()) fds.push_back({in[1], POLLOUT, 0});
    if (out[0] >= 0) fds.push_back({out[0], POLLIN, 0});
    if (err[0] >= 0) fds.push_back({err[0], POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), 200);
    if (::time(nullptr) > deadline && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    if (ready <= 0) continue;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in[1]) {
        const ssize_t n = ::write(in[1], options.input.data() + written,
                                  std::min<size_t>(options.input.size() - written, 65536));
        if (n > 0) {
          written += static_cast<size_t>(n);
        } else {
          closeFd(in[1]);  // the tool stopped reading: it has what it needs
          written = options.input.size();
        }
        continue;
      }
      char buf[65536];
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == out[0] ? result.out : result.err;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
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
  closeFd(in[1]);
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string maskCreatedAt(const std::string& report) {
  static const std::regex created("\"createdAtISO\":\"[^\"]*\"");
  return std::regex_replace(report, created, "\"createdAtISO\":\"<masked>\"");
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

}  // namespace capacity::e2e
