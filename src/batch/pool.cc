/*
 * Runs a batch's months on a pool of threads. Each worker claims the next month index from an
 * atomic counter until the list runs out or the stop flag is set. The calling thread starts the
 * workers, then loops on sigtimedwait with a short timeout that also times progress redraws. It
 * leaves the loop once the running count falls to zero. Failure lines and the progress line share
 * standard error under one mutex.
 */
#include "batch/pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "batch/summary.h"
#include "i18n/catalogue.h"
#include "io/fd_io.h"

namespace capacity::batch {

namespace {

// One set serves blocking, unblocking and waiting, so all three always cover the same signals.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// What the workers share; the counters are read by the progress line while
// they run.
struct PoolState {
  PoolState(const Batch& b, const std::vector<std::string>& m, const PoolSettings& p)
      : batch(b), months(m), settings(p) {}
  const Batch& batch;
  const std::vector<std::string>& months;
  const PoolSettings& settings;
  // Each fetch_add hands out one month, and an index past the end means no work is left.
  std::atomic<size_t> next{0};
  // Read only before a month is claimed, so a month in flight always finishes.
  std::atomic<bool> stop{false};
  // Each worker decrements it as it leaves, and the waiting loop ends at zero.
  std::atomic<unsigned> running{0};
  std::atomic<uint64_t> assessed{0}, skipped{0}, failed{0};
  // Standard error is shared by the failure lines and the progress line.
  std::mutex output;
  TerminalLine line;

  Tally tally() const {
    Tally t;
    // Total includes months not yet started.
    t.total = months.size();
    t.assessed = assessed.load();
    t.skipped = skipped.load();
    t.failed = failed.load();
    return t;
  }
};

void showProgress(PoolState& s, double seconds) {
  // The text is built outside the lock; only drawing holds it.
  const std::string text = progressLine(s.tally(), seconds, s.batch.terminal);
  std::lock_guard<std::mutex> lock(s.output);
  drawLine(s.line, text);
}

void reportFailure(PoolState& s, const std::string& month, const std::string& reason) {
  std::lock_guard<std::mutex> lock(s.output);
  // In JSON mode the failure goes to standard output with the unescaped path, and the progress
  // line is left alone.
  if (s.settings.json) {
    (void)io::writeAll(STDOUT_FILENO, failureJson(shownPath(s.batch, month), reason));
    return;
  }
  // The progress line is erased first so the reason does not land in the middle of it.
  eraseLine(s.line);
  (void)io::writeAll(STDERR_FILENO, reason);
}

void work(PoolState& s, unsigned worker) {
  WorkerBuffers buffers;
  while (!s.stop.load(std::memory_order_relaxed)) {
    const size_t i = s.next.fetch_add(1);
    if (i >= s.months.size()) break;
    MonthResult r = runMonth(s.batch, s.months[i], worker, buffers);
    switch (r.outcome) {
      case Outcome::Assessed: s.assessed.fetch_add(1); break;
      case Outcome::Skipped: s.skipped.fetch_add(1); break;
      case Outcome::Failed:
        reportFailure(s, s.months[i], r.reason);
        s.failed.fetch_add(1);
        break;
    }
  }
  s.running.fetch_sub(1);
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void unblockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int pendingStopSignal() {
  const sigset_t set = stopSignals();
  const timespec now{0, 0};
  // With a zero timeout this only polls, and -1 (nothing pending) becomes 0.
  const int sig = sigtimedwait(&set, nullptr, &now);
  return sig > 0 ? sig : 0;
}

unsigned coreCount() {
  cpu_set_t cpus;
  // The processors this process may use, falling back to the hardware count and never below 1.
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

PoolResult runPool(const Batch& batch, const std::vector<std::string>& months,
                   const PoolSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  PoolState s(batch, months, settings);
  PoolResult result;

  // With jobs 8 and 3 months this gives 3 threads; jobs 0 or no months give 1 thread, which exits
  // at once.
  const unsigned threads =
      static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(settings.jobs, months.size())));
  // Set before any thread starts, so the loop cannot see zero before the workers run.
  s.running = threads;
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned w = 0; w < threads; ++w) pool.emplace_back(work, std::ref(s), w);

  // This thread waits for a stop signal, redrawing the progress line now and
  // then, until every worker has run out of months or stopped.
  const sigset_t set = stopSignals();
  for (int tick = 0; s.running.load() > 0; ++tick) {
    const timespec wait{0, kTickNanos};
    const int sig = sigtimedwait(&set, nullptr, &wait);
    // Only the first signal is recorded; later ones are consumed without effect.
    if (sig > 0 && result.signal == 0) {
      result.signal = sig;
      s.stop = true;
    }
    if (settings.progress && tick % kRedrawTicks == kRedrawTicks - 1) showProgress(s, elapsed());
  }
  for (std::thread& t : pool) t.join();
  // A signal that came as the last month finished still counts: the run
  // was asked to stop, even if nothing was left to stop.
  if (result.signal == 0) result.signal = pendingStopSignal();

  // The lock keeps a late write from interleaving while the progress line is erased before the
  // final account.
  std::lock_guard<std::mutex> lock(s.output);
  eraseLine(s.line);
  result.tally = s.tally();
  result.seconds = elapsed();
  return result;
}

}  // namespace capacity::batch
