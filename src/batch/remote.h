// Many machines: GNU parallel spreads the months over the ssh logins of a
// hosts file, a chunk of months per job, and each job runs
// capacity_assess_many on its machine.
#pragma once

#include <string>
#include <vector>

#include "batch/month.h"
#include "batch/options.h"
#include "batch/pool.h"

namespace capacity::batch {

PoolResult runOnHosts(const Batch& batch, const std::vector<std::string>& months,
                      const Options& options);

}  // namespace capacity::batch
