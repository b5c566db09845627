// Runs a command repeatedly with a file on standard input and standard output
// discarded, and prints the median, minimum and mean wall time of one whole
// process (fork to exit), the median CPU time it used (user and system) and
// the largest peak RSS seen:
//
//   capacity_timeproc RUNS INPUT COMMAND [ARG...]
//   -> median_ms=1.234 min_ms=1.100 mean_ms=1.300 cpu_ms=1.150 maxrss_kb=3456
//
// On a machine shared with other work the wall time also counts the time the
// process waited for a core; the CPU time does not.
//
// bench/run uses it where hyperfine is missing, and for a direct measurement
// without a shell in between (hyperfine 1.15 cannot redirect standard input
// without one). The first run is a warm-up and is not counted.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS INPUT COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "RUNS must be at least 1\n");
    return 2;
  }
  const char* input = argv[2];
  std::vector<double> times;
  std::vector<double> cpu;
  long maxRss = 0;
  for (int i = 0; i <= runs; ++i) {
    const int in = open(input, O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) {
      std::perror("open");
      return 2;
    }
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(in, 0);
      dup2(out, 1);
      execv(argv[3], argv + 3);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double elapsed = nowMs() - start;
    close(in);
    close(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "command failed (status %d)\n", status);
      return 1;
    }
    if (i == 0) continue;  // warm-up
    times.push_back(elapsed);
    auto ms = [](const timeval& tv) {
      return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    cpu.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    maxRss = std::max(maxRss, usage.ru_maxrss);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("median_ms=%.3f min_ms=%.3f mean_ms=%.3f cpu_ms=%.3f maxrss_kb=%ld\n",
              median(times), *std::min_element(times.begin(), times.end()),
              sum / static_cast<double>(times.size()), median(cpu), maxRss);
  return 0;
}
