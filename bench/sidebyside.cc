// Times several programs on the same input side by side: each round runs
// every program once, in an order that rotates from round to round, so that
// a busy spell of a shared machine slows them all alike and the ratios of
// their medians stay meaningful. Prints, per program, the median wall time of
// the whole process (fork to exit), the median CPU time (user and system)
// and the largest peak RSS:
//
//   capacity_sidebyside RUNS INPUT file|pipes PROGRAM...
//   -> PROGRAM median_ms=12.345 cpu_ms=11.900 maxrss_kb=3456
//
// file:  standard input is INPUT opened directly, standard output /dev/null.
// pipes: standard input is a pipe fed from memory by a child process (the
//        input is read once beforehand), standard output a pipe drained by
//        another child, as when the tool runs between two other programs;
//        the time runs until all three have exited.
// The first round is a warm-up and is not counted.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ms(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool readFile(const char* path, std::string& out) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

struct Result {
  double wallMs = 0;
  double cpuMs = 0;
  long rssKb = 0;
  bool ok = false;
};

// One run with the input file on stdin and stdout to /dev/null.
Result runFile(const char* prog, const char* input) {
  Result r;
  const int in = open(input, O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) return r;
  const double start = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    execl(prog, prog, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.wallMs = nowMs() - start;
  close(in);
  close(out);
  r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  r.rssKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// One run between a feeding and a draining pipe.
Result runPipes(const char* prog, const std::string& bytes) {
  Result r;
  int toProg[2], fromProg[2];
  if (pipe(toProg) != 0 || pipe(fromProg) != 0) return r;
  const double start = nowMs();
  const pid_t feeder = fork();
  if (feeder == 0) {
    close(toProg[0]);
    close(fromProg[0]);
    close(fromProg[1]);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(toProg[1], bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toProg[0], 0);
    dup2(fromProg[1], 1);
    close(toProg[0]);
    close(toProg[1]);
    close(fromProg[0]);
    close(fromProg[1]);
    execl(prog, prog, static_cast<char*>(nullptr));
    _exit(127);
  }
  const pid_t drainer = fork();
  if (drainer == 0) {
    close(toProg[0]);
    close(toProg[1]);
    close(fromProg[1]);
    static char buf[1 << 16];
    for (;;) {
      const ssize_t n = read(fromProg[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
    _exit(0);
  }
  close(toProg[0]);
  close(toProg[1]);
  close(fromProg[0]);
  close(fromProg[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  int other = 0;
  waitpid(feeder, &other, 0);
  waitpid(drainer, &other, 0);
  r.wallMs = nowMs() - start;
  r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  r.rssKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RUNS INPUT file|pipes PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  const bool pipes = std::strcmp(argv[3], "pipes") == 0;
  if (runs < 1 || (!pipes && std::strcmp(argv[3], "file") != 0)) {
    std::fprintf(stderr, "RUNS must be at least 1, the mode file or pipes\n");
    return 2;
  }
  std::string bytes;
  if (pipes && !readFile(input, bytes)) {
    std::perror(input);
    return 2;
  }
  const int progs = argc - 4;
  std::vector<std::vector<double>> wall(progs), cpu(progs);
  std::vector<long> rss(progs, 0);
  for (int round = 0; round <= runs; ++round) {
    for (int k = 0; k < progs; ++k) {
      const int p = (k + round) % progs;
      const char* prog = argv[4 + p];
      const Result r = pipes ? runPipes(prog, bytes) : runFile(prog, input);
      if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", prog);
        return 1;
      }
      if (round == 0) continue;  // warm-up
      wall[p].push_back(r.wallMs);
      cpu[p].push_back(r.cpuMs);
      rss[p] = std::max(rss[p], r.rssKb);
    }
  }
  for (int p = 0; p < progs; ++p) {
    std::printf("%s median_ms=%.3f cpu_ms=%.3f maxrss_kb=%ld\n", argv[4 + p], median(wall[p]),
                median(cpu[p]), rss[p]);
  }
  return 0;
}
