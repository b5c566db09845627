#include "batch/remote.h"

namespace capacity::batch {

PoolResult runOnHosts(const Batch& batch, const std::vector<std::string>& months,
                      const Options& options) {
  (void)batch;
  (void)options;
  PoolResult r;
  r.tally.total = months.size();
  return r;
}

}  // namespace capacity::batch
