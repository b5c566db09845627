// Starts the tool as its own child and reports the child's peak resident set
// size, then ends exactly as the child did (same exit status, or the same
// signal).
//
//   capacity_rss_launcher RESULT_FD TOOL ARGV0 [ARGS...]
//
// Linux counts a forked process's inherited pages in its peak memory, so a
// tool forked straight from a large test process would be charged for the
// test process. This launcher is exec'd first: it is small when it forks, so
// the figure written to RESULT_FD (decimal KiB and a line feed) is the tool's.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 126;
  const int resultFd = std::atoi(argv[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    ::close(resultFd);
    ::execv(argv[2], argv + 3);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  const std::string line = std::to_string(usage.ru_maxrss) + "\n";
  if (::write(resultFd, line.data(), line.size()) < 0) return 126;
  ::close(resultFd);
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
