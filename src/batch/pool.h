// The months of a batch on a pool of threads, with the operator's view of it:
// failure lines as they happen, the progress line on a terminal, the account
// at the end, and a clean stop on SIGINT or SIGTERM.
//
// Signals are never handled asynchronously: the caller blocks SIGINT and
// SIGTERM in every thread (blockStopSignals, before any thread starts), and
// the thread that runs the pool takes them with sigtimedwait between
// progress updates. A signal only stops new months from being started;
// months in flight finish, so each leaves a whole report or none.
#pragma once

#include <string>
#include <vector>

#include "batch/month.h"
#include "batch/summary.h"

namespace capacity::batch {

struct PoolSettings {
  unsigned jobs = 1;
  bool progress = false;  // standard error is a terminal
  bool json = false;      // failed months as JSON lines on standard output, not lines on standard error
};

struct PoolResult {
  Tally tally;
  int signal = 0;  // SIGINT or SIGTERM when interrupted, else 0
  double seconds = 0;
};

PoolResult runPool(const Batch& batch, const std::vector<std::string>& months,
                   const PoolSettings& settings);

// Blocks SIGINT and SIGTERM in the calling thread and every thread it starts
// afterwards. A child process must unblock them (unblockStopSignals) before
// exec, or it could not be interrupted.
void blockStopSignals();
void unblockStopSignals();

// The stop signal that arrived while blocked, if any, without waiting.
int pendingStopSignal();

// Threads for "one per core": the processors this process may run on.
unsigned coreCount();

}  // namespace capacity::batch
