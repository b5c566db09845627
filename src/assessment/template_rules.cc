/*
 * Adds the positive counts of a template's must-have roles using wrapping addition and skips all
 * other entries.
 */
#include "assessment/template_rules.h"

#include "common/arith.h"

namespace capacity::assessment {

int64_t countedMustHaveSum(const records::ShiftTemplate& t) {
  int64_t sum = 0;
  for (const records::RoleCount& rc : t.MustHaveRoles) {
    if (countsEntry(rc)) sum = wrapAdd(sum, rc.Count);
  }
  return sum;
}

}  // namespace capacity::assessment
