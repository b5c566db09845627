#include "view/figures.h"

#include <algorithm>

#include "common/work_week.h"
#include "records/records.h"
#include "view/format.h"

namespace capacity::view {

namespace {

// Shortfalls are never negative in a report of the tool; a hand-made one
// that says otherwise counts as no shortfall.
uint64_t shortfallOf(int64_t minutes) { return minutes > 0 ? static_cast<uint64_t>(minutes) : 0; }

double barMinutes(int64_t minutes) { return minutes > 0 ? static_cast<double>(minutes) : 0; }

std::string rolesText(size_t roles) {
  return groupedCount(roles) + (roles == 1 ? " role" : " roles");
}

// "3 roles short by 412 hours", "1 role is short by 20 hours" (isAre true)
std::string shortText(size_t roles, uint64_t minutes, bool isAre) {
  std::string out = rolesText(roles);
  if (isAre) out += roles == 1 ? " is" : " are";
  out += " short by " + hoursProse(minutes) + (hoursProse(minutes) == "1" ? " hour" : " hours");
  return out;
}

// The sentence a planner reads first. Overall coverage pools all roles, so
// it can be complete while single roles are short; the sentence then says so.
//   Required demand is 87% covered: 3 roles short by 412 hours in total
//   Required demand is covered in total, but 1 role is short by 20 hours of it
//   Required demand is covered; optional demand is 72% covered: 2 roles short by 283.3 hours in total
//   All demand is covered, with a reserve of 12%
std::string verdictOf(const Report& report, const Figures& f) {
  if (report.roles.empty()) return "No demand at all: no shift template of this month asks for any role";
  if (f.rolesShortOfRequired > 0) {
    if (report.overall.requiredCoveragePct < 1) {
      return "Required demand is " + percentText(report.overall.requiredCoveragePct) +
             " covered: " + shortText(f.rolesShortOfRequired, f.requiredShortfallMinutes, false) +
             " in total";
    }
    return "Required demand is covered in total, but " +
           shortText(f.rolesShortOfRequired, f.requiredShortfallMinutes, true) + " of it";
  }
  if (f.rolesShortOfOptional > 0) {
    if (report.overall.niceCoveragePct < 1) {
      return "Required demand is covered; optional demand is " +
             percentText(report.overall.niceCoveragePct) + " covered: " +
             shortText(f.rolesShortOfOptional, f.optionalShortfallMinutes, false) + " in total";
    }
    return "Required demand is covered; optional demand is covered in total, but " +
           shortText(f.rolesShortOfOptional, f.optionalShortfallMinutes, true) + " of it";
  }
  // Every role covers its own demand: the spare capacity over all demand is
  // the reserve. Sums wrap in unsigned arithmetic; as doubles they only
  // decide a rounded percentage.
  double demand = 0;
  double capacity = 0;
  for (const RoleLine& role : report.roles) {
    demand += barMinutes(role.requiredMinutes) + barMinutes(role.niceMinutes);
    capacity += barMinutes(role.capacityMinutes);
  }
  if (!(demand > 0)) return "All demand is covered";
  const double reserve = std::max(0.0, std::floor((capacity - demand) / demand * 100));
  char percent[400];
  std::snprintf(percent, sizeof percent, "%.0f%%", reserve);
  return std::string("All demand is covered, with a reserve of ") + percent;
}

void groupIssues(const Report& report, Figures& f) {
  const TextList& texts = report.assumptions;
  // The texts before the heading are the fixed assumptions; every text after
  // it is one data issue of one shift.
  size_t at = 0;
  for (; at < texts.order.size(); ++at) {
    const std::string& text = texts.distinct[texts.order[at]];
    if (text == records::kDataIssuesHeading) break;
    f.assumptions.push_back(text);
  }
  if (at == texts.order.size()) return;

  // Counted per distinct text: one pass over the list, however long.
  std::vector<uint64_t> shifts(texts.distinct.size(), 0);
  std::vector<size_t> firstSeen;
  for (size_t i = at + 1; i < texts.order.size(); ++i) {
    const size_t id = texts.order[i];
    if (shifts[id]++ == 0) firstSeen.push_back(id);
  }
  f.issueShifts = texts.order.size() - at - 1;
  std::stable_sort(firstSeen.begin(), firstSeen.end(),
                   [&](size_t a, size_t b) { return shifts[a] > shifts[b]; });
  for (size_t n = 0; n < firstSeen.size(); ++n) {
    const size_t id = firstSeen[n];
    if (n < kShownIssueTexts) {
      f.issues.push_back({texts.distinct[id], shifts[id]});
    } else {
      ++f.hiddenIssueTexts;
      f.hiddenIssueShifts += shifts[id];
    }
  }
}

}  // namespace

std::array<OverallMeasure, 4> overallMeasures(const Overall& o) {
  return {{
      {"Required coverage", o.requiredCoveragePct, percentText(o.requiredCoveragePct)},
      {"Optional coverage", o.niceCoveragePct, percentText(o.niceCoveragePct)},
      {"Reserve coverage", o.reserveCoveragePct, percentText(o.reserveCoveragePct)},
      {"Progress score", o.progressScore, fractionText(o.progressScore)},
  }};
}

std::string monthTitleOf(const Report& report) {
  const std::optional<calendar::CivilDate> start = dateOf(report.window.startISO);
  return start ? std::string(monthName(start->month)) + " " + std::to_string(start->year)
               : report.window.startISO;
}

std::optional<uint64_t> peopleNeeded(uint64_t shortfallMinutes, size_t weeks) {
  if (weeks == 0) return std::nullopt;
  const uint64_t perPerson = static_cast<uint64_t>(kFullTimeWeekMinutes) * weeks;
  return shortfallMinutes / perPerson + (shortfallMinutes % perPerson != 0 ? 1 : 0);
}

Figures computeFigures(const Report& report, const CheckedMonth* checked) {
  Figures f;
  f.report = &report;
  f.checked = checked;

  // The month comes from the window's start.
  f.monthStart = dateOf(report.window.startISO);
  f.monthTitle = monthTitleOf(report);

  for (const WeekLine& week : report.weeks) {
    WeekFigures w;
    w.line = &week;
    w.start = dateOf(week.weekStartISO);
    if (w.start && f.monthStart) {
      const auto& s = *w.start;
      const auto& m = *f.monthStart;
      w.startsBeforeMonth = s.year < m.year || (s.year == m.year && s.month < m.month);
      // The Sunday of a week that starts in the month lies beyond it when
      // fewer than 7 of the month's days are left.
      const bool inMonth = s.year == m.year && s.month == m.month;
      w.endsAfterMonth = inMonth && s.day + 6 > calendar::daysInMonth(s.year, s.month);
    }
    if (w.startsBeforeMonth || w.endsAfterMonth) ++f.partialWeeks;
    f.weeks.push_back(w);
    f.weekScaleMinutes =
        std::max({f.weekScaleMinutes,
                  barMinutes(week.requiredMinutes) + barMinutes(week.niceMinutes),
                  barMinutes(week.capacityMinutes)});
  }

  for (const RoleLine& role : report.roles) {
    const uint64_t required = shortfallOf(role.requiredShortfallMinutes);
    const uint64_t optional = shortfallOf(role.niceShortfallMinutes);
    if (required > 0) ++f.rolesShortOfRequired;
    if (optional > 0) ++f.rolesShortOfOptional;
    f.requiredShortfallMinutes += required;
    f.optionalShortfallMinutes += optional;
    if (f.shownRoles.size() == kShownRoles) continue;
    f.shownRoles.push_back({&role, peopleNeeded(required, report.weeks.size()),
                            peopleNeeded(required + optional, report.weeks.size())});
    f.roleScaleMinutes = std::max(
        f.roleScaleMinutes, barMinutes(role.requiredMinutes) + barMinutes(role.niceMinutes));
  }
  f.hiddenRoles = report.roles.size() - f.shownRoles.size();

  groupIssues(report, f);
  f.figuresVerdict = verdictOf(report, f);
  f.verdict = f.figuresVerdict;
  if (checked != nullptr && !checked->cautions.empty()) {
    f.cautions = checked->cautions;
    f.verdict.clear();
    for (const std::string& caution : f.cautions) {
      f.verdict += (f.verdict.empty() ? "" : ". ") + caution;
    }
    if (checked->nothingAssessed) {
      f.figuresVerdict.clear();
    } else {
      // Lower-case only the first letter of words the sentences start with.
      std::string rest = f.figuresVerdict;
      if (!rest.empty() && rest[0] >= 'A' && rest[0] <= 'Z') rest[0] = static_cast<char>(rest[0] - 'A' + 'a');
      f.figuresVerdict = "Of what was read: " + rest;
      f.verdict += ". " + f.figuresVerdict;
    }
  }
  return f;
}

}  // namespace capacity::view
