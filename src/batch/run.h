// The whole run of capacity_assess_many: options, the months under INDIR,
// the pool of threads here or GNU parallel over the hosts, the account.
#pragma once

namespace capacity::batch {

// Returns the exit status: 0 when every month was assessed or skipped, 1
// when any failed, 2 after a usage error, 128 + the signal after SIGINT or
// SIGTERM.
int runAssessMany(int argc, char** argv);

}  // namespace capacity::batch
