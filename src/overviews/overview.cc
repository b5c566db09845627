// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/overview.h"

#include <algorithm>
#include <unordered_map>

#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"

namespace capacity::view {

namespace {


// A month input counts the findings of its check; any other input counts the shifts its figures
// flag as data issues, so the Warnings column mixes two kinds of count that warningsText later
// names apart.
size_t warningsOf(const Loaded& in, const Figures& f) {
  return in.isMonth ? in.check.findings.size() : static_cast<size_t>(f.issueShifts);
}

// "2024-03", or the window's first ten characters when it names no date.
std::string pageKey(const Figures& f) {
  // Without a month start the key is the literal "month", so undated inputs become "month.html",
  // "month-2.html" and so on.
  return f.monthStart ? monthKey(*f.monthStart) : "month";
}

// Must run after the months are sorted: the suffix follows list order, so for two inputs of March
// 2024 the first gets "2024-03.html" and the second "2024-03-2.html".
void namePages(Overview& o, const std::string& prefix) {
  std::unordered_map<std::string, size_t> used;
  for (OverviewMonth& m : o.months) {
    const std::string key = pageKey(m.figures);
    const size_t n = ++used[key];
    m.pageFile = prefix + key + (n == 1 ? "" : "-" + std::to_string(n)) + ".html";
  }
}

// Builds one row per role id, in first-seen order, and then sorts, trims and shades them. Every
// month index it stores refers to o.months as already sorted, so the months must not be reordered
// afterwards.
void fillGrid(Overview& o) {
  std::unordered_map<int64_t, size_t> rowOf;
  std::vector<RoleRow> rows;
  const size_t months = o.months.size();
  for (size_t m = 0; m < months; ++m) {
    // Dereferenced without a check, so every month that reaches the grid must carry a report.
    const records::AssessResponse& report = *o.months[m].figures.report;
    const size_t weeks = report.Weeks.size();
    for (const records::RoleAssessment& line : report.Roles) {
      auto [at, added] = rowOf.try_emplace(line.RoleId, rows.size());
      if (added) {
        rows.emplace_back();
        rows.back().roleId = line.RoleId;
        // Each row gets one slot per month up front; a month in which the role has no line keeps
        // an empty optional, which the page shows as a dash.
        rows.back().people.resize(months);
        rows.back().shortfallMinutes.resize(months);
      }
      RoleRow& row = rows[at->second];
      const uint64_t required = atLeastZero(line.RequiredShortfallMinutes);
      const uint64_t optional = atLeastZero(line.NiceShortfallMinutes);
      row.requiredShortfallMinutes += required;
      row.optionalShortfallMinutes += optional;
      const std::optional<uint64_t> people = peopleNeeded(required + optional, weeks);
      // value_or(0) still fills the slot, so after this line an empty slot only ever means that
      // the month had no line for the role, never that peopleNeeded gave nothing.
      row.people[m] = people.value_or(0);
      row.shortfallMinutes[m] = required + optional;
      if (people && *people > 0) {
        ++row.monthsShort;
        row.peakPeople = std::max(row.peakPeople, *people);
      }
    }
  }
  // The largest shortfalls first: where a planner starts.
  std::stable_sort(rows.begin(), rows.end(), [](const RoleRow& a, const RoleRow& b) {
    const uint64_t sa = a.requiredShortfallMinutes + a.optionalShortfallMinutes;
    const uint64_t sb = b.requiredShortfallMinutes + b.optionalShortfallMinutes;
    if (a.requiredShortfallMinutes != b.requiredShortfallMinutes) {
      return a.requiredShortfallMinutes > b.requiredShortfallMinutes;
    }
    if (sa != sb) return sa > sb;
    return a.roleId < b.roleId;
  });
  // Trimming happens after the sort, so the hidden roles are those with the smallest shortfalls.
  if (rows.size() > kShownRoles) {
    o.hiddenRoles = rows.size() - kShownRoles;
    rows.resize(kShownRoles);
  }
  // The scale is taken from the rows that are shown only, so a hidden role can never set the
  // darkest shade.
  for (const RoleRow& row : rows) o.largestCell = std::max(o.largestCell, row.peakPeople);
  std::vector<Gap> gaps;
  for (size_t r = 0; r < rows.size(); ++r) {
    RoleRow& row = rows[r];
    row.shades.resize(months);
    for (size_t m = 0; m < months; ++m) {
      const uint64_t people = row.people[m].value_or(0);
      row.shades[m] = shadeOf(people, o.largestCell);
      // r indexes the trimmed rows, which become o.roles, so Gap::role stays valid on the page.
      if (people > 0) gaps.push_back({r, m, people, row.shortfallMinutes[m]});
    }
  }
  const size_t keep = std::min(gaps.size(), kLargestGaps);
  // Only the first keep gaps are put in order: most people first, then most minutes, then the
  // lower role index and month index. resize then drops the rest.
  std::partial_sort(gaps.begin(), gaps.begin() + static_cast<ptrdiff_t>(keep), gaps.end(),
                    [](const Gap& a, const Gap& b) {
                      if (a.people != b.people) return a.people > b.people;
                      if (a.shortfallMinutes != b.shortfallMinutes) {
                        return a.shortfallMinutes > b.shortfallMinutes;
                      }
                      return a.role != b.role ? a.role < b.role : a.month < b.month;
                    });
  gaps.resize(keep);
  o.largestGaps = std::move(gaps);
  o.roles = std::move(rows);
}

// A month counts as short of required or, failing that, short of optional, never both. For 12
// months with 3 short of required and 2 short of optional only, the text reads "Required demand is
// short in 3 months of 12; only optional demand is short in 2 months".
std::string overallVerdict(const Overview& o) {
  const i18n::Language lang = o.lang;
  size_t cautious = 0;
  size_t shortRequired = 0;
  size_t shortOptional = 0;
  for (const OverviewMonth& m : o.months) {
    if (!m.figures.cautions.empty()) ++cautious;
    if (m.figures.rolesShortOfRequired > 0) {
      ++shortRequired;
    } else if (m.figures.rolesShortOfOptional > 0) {
      ++shortOptional;
    }
  }
  std::string out;
  if (!o.failed.empty()) {
    out += i18n::trnf(lang, "{0} month could not be read and is missing below. ",
                      "{0} months could not be read and are missing below. ", o.failed.size(),
                      {groupedCount(o.failed.size(), lang)});
  }
  if (cautious > 0) {
    out += i18n::trnf(lang, "In {0} month data was left out or changed: see that month's findings. ",
                      "In {0} months data was left out or changed: see those months' findings. ",
                      cautious, {groupedCount(cautious, lang)});
  }
  // The notes on failed and changed months still come first, even when no month could be shown.
  if (o.months.empty()) return out + std::string(i18n::tr(lang, "No month could be shown"));
  if (shortRequired == 0 && shortOptional == 0) {
    return out + i18n::trnf(lang, "Every role's demand is covered in all {0} month",
                            "Every role's demand is covered in all {0} months", o.months.size(),
                            {groupedCount(o.months.size(), lang)});
  }
  // The form follows the months short; the context says whether all months
  // are one, whose noun some languages count by the second number ("in 1
  // von 12 Monaten", "in 1 von 1 Monat").
  const std::string shortCount = groupedCount(shortRequired, lang);
  const std::string allCount = groupedCount(o.months.size(), lang);
  out += o.months.size() == 1
             ? i18n::trcnf(lang, "of one month", "Required demand is short in {0} month of {1}",
                           "Required demand is short in {0} months of {1}", shortRequired,
                           {shortCount, allCount})
             : i18n::trcnf(lang, "of several months",
                           "Required demand is short in {0} month of {1}",
                           "Required demand is short in {0} months of {1}", shortRequired,
                           {shortCount, allCount});
  if (shortOptional > 0) {
    out += i18n::trnf(lang, "; only optional demand is short in {0} month",
                      "; only optional demand is short in {0} months", shortOptional,
                      {groupedCount(shortOptional, lang)});
  }
  return out;
}

}  // namespace

// Example with a largest cell of 10: 1 person gives (6+9)/10 = 1, 3 people give 27/10 = 2, and 10
// people give 69/10 = 6.
int shadeOf(uint64_t people, uint64_t largest) {
  if (people == 0 || largest == 0) return 0;
  // ceil(people x shades / largest), in 1 .. kGridShades.
  const uint64_t shade = (people * kGridShades + largest - 1) / largest;
  // The clamp keeps a value above largest at kGridShades.
  return static_cast<int>(std::min<uint64_t>(std::max<uint64_t>(shade, 1), kGridShades));
}

// The plural form follows the number of ids, and listText joins their decimal forms.
std::string departmentIdsText(const std::vector<int64_t>& ids, i18n::Language lang) {
  if (ids.empty()) return "";
  std::vector<std::string> items;
  for (const int64_t id : ids) items.push_back(std::to_string(id));
  // TRANSLATORS: the month's key department_id, written as in the month,
  // with its numbers: "department_id 3", "department_ids 3 and 4".
  return i18n::trnf(lang, "department_id {0}", "department_ids {0}", ids.size(),
                    {i18n::listText(lang, items)});
}

// Failed inputs are set aside in input order before any figures are computed.
Overview computeOverview(const std::vector<const Loaded*>& inputs, bool pages,
                         const std::string& pagePrefix, i18n::Language lang) {
  Overview o;
  o.lang = lang;
  for (const Loaded* in : inputs) {
    if (!in->ok) {
      o.failed.push_back(in);
      continue;
    }
    OverviewMonth m;
    m.input = in;
    // Only month inputs hand over their checked data; a report is computed from its report alone.
    m.figures = computeFigures(in->report, in->isMonth ? &in->checked : nullptr, lang);
    m.title = m.figures.monthTitle;
    // Undated months fall back to the full title in the grid header.
    m.shortTitle = m.figures.monthStart
                       ? std::string(i18n::monthShort(lang, m.figures.monthStart->month)) + " " +
                             std::to_string(m.figures.monthStart->year)
                       : m.figures.monthTitle;
    m.warnings = warningsOf(*in, m.figures);
    o.months.push_back(std::move(m));
  }
  std::stable_sort(o.months.begin(), o.months.end(), [](const OverviewMonth& a, const OverviewMonth& b) {
    const auto& sa = a.figures.monthStart;
    const auto& sb = b.figures.monthStart;
    // Dated months come first in calendar order, and undated ones go after them. The stable sort
    // keeps input order among inputs of the same month and among undated inputs.
    if (!sa || !sb) return sa.has_value() && !sb.has_value();
    return sa->year != sb->year ? sa->year < sb->year : sa->month < sb->month;
  });
  // Pages are named after sorting and before the grid, and the verdict comes last because it reads
  // both the months and the failures.
  if (pages) namePages(o, pagePrefix);
  fillGrid(o);
  o.verdict = overallVerdict(o);
  return o;
}

}  // namespace capacity::view
