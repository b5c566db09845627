// Writes a synthetic but realistic department month to standard output, for
// the benchmarks. The same kind and seed always give the same bytes.
//
//   capacity_gen KIND [SEED]
//
// KIND is one of
//   S        a ward or store: 30 templates, 150 users, 12 roles, 15 holidays
//   L        a hospital group: 5,000 templates, 50,000 users, 2,000 roles,
//            100 holidays
//   XL       L times ten
//   large    the large month: 50,000 templates, 500,000 users, 20,000 roles,
//            100 holidays (64 MiB), with 41 % of the templates' must-have
//            counts above their minimum staffing: about 313,000 data-issue
//            texts and a 57 MB report, so the report weighs as much as the
//            input
//   large-labels
//            the large month with a key the tool does not know on each user
//            ("shift_preference"): 500,000 findings for capacity_check
//   users    400,000 users (about 35 MB) on the templates of S
//   skipped  the month of S wrapped in large unknown keys and long names:
//            most bytes belong to values that the tool reads past
//   nested   the month of S plus unknown values nested almost as deep as the
//            reader allows (9,990 levels), many times over
//
// The months are built like real ones: departments of about 30 templates
// that share a dozen roles, early, late and night shifts (nights run past
// midnight), weekday, weekend and daily masks, holiday variants that replace
// their parent on Good Friday, Easter Monday or fixed holidays, a few
// holiday-mode templates without parent, some templates whose must-have counts
// exceed their minimum staffing, and users with one to four roles of their
// department and 10 to 40 weekly hours.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "workload.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s S|L|XL|large|large-labels|users|skipped|nested [SEED]\n", argv[0]);
    return 2;
  }
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : capacity::bench::kDefaultSeed;
  const std::optional<std::string> doc = capacity::bench::makeWorkload(argv[1], seed);
  if (!doc) {
    std::fprintf(stderr, "unknown kind %s\n", argv[1]);
    return 2;
  }
  return std::fwrite(doc->data(), 1, doc->size(), stdout) == doc->size() ? 0 : 1;
}
