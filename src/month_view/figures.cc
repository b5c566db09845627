// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/figures.h"

#include <algorithm>

#include "common/work_week.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "records/records.h"

namespace capacity::view {

namespace {

// Shortfalls are never negative in a report of the tool; a hand-made one
// that says otherwise counts as no shortfall.

double barMinutes(int64_t minutes) { return minutes > 0 ? static_cast<double>(minutes) : 0; }

// "3 roles short by 412 hours", "1 role is short by 20 hours" (isAre true)
std::string shortText(size_t roles, uint64_t minutes, bool isAre, i18n::Language lang) {
  const std::string count = groupedCount(roles, lang);
  const std::string hours = hoursProse(minutes, lang);
  // An hour count is singular only when it reads "1".
  const uint64_t hourForm = hoursProse(minutes) == "1" ? 1 : 2;
  // TRANSLATORS: {0} a count of roles, {1} of hours ("283,3"); the hours go
  // in the sentence's second form, chosen by the count of hours.
  const std::string rolesPart =
      isAre ? i18n::trnf(lang, "{0} role is short", "{0} roles are short", roles, {count})
            : i18n::trnf(lang, "{0} role short", "{0} roles short", roles, {count});
  return i18n::trnf(lang, "{0} by {1} hour", "{0} by {1} hours", hourForm, {rolesPart, hours});
}

// The sentence a planner reads first. records::Overall coverage pools all roles, so
// it can be complete while single roles are short; the sentence then says so.
//   Required demand is 87% covered: 3 roles short by 412 hours in total
//   Required demand is covered in total, but 1 role is short by 20 hours of it
//   Required demand is covered; optional demand is 72% covered: 2 roles short by 283.3 hours in total
//   All demand is covered, with a reserve of 12%
std::string verdictOf(const records::AssessResponse& report, const Figures& f) {
  const i18n::Language lang = f.lang;
  if (report.Roles.empty()) {
    return std::string(
        i18n::tr(lang, "No demand at all: no shift template of this month asks for any role"));
  }
  // TRANSLATORS: {0} is a percentage ("87%"), {1} "3 roles short by 412 hours".
  if (f.rolesShortOfRequired > 0) {
    if (report.Overall.RequiredCoveragePct < 1) {
      return i18n::trf(
          lang, "Required demand is {0} covered: {1} in total",
          {percentText(report.Overall.RequiredCoveragePct, lang),
           shortText(f.rolesShortOfRequired, f.requiredShortfallMinutes, false, lang)});
    }
    return i18n::trf(lang, "Required demand is covered in total, but {0} of it",
                     {shortText(f.rolesShortOfRequired, f.requiredShortfallMinutes, true, lang)});
  }
  if (f.rolesShortOfOptional > 0) {
    if (report.Overall.NiceCoveragePct < 1) {
      return i18n::trf(
          lang, "Required demand is covered; optional demand is {0} covered: {1} in total",
          {percentText(report.Overall.NiceCoveragePct, lang),
           shortText(f.rolesShortOfOptional, f.optionalShortfallMinutes, false, lang)});
    }
    return i18n::trf(
        lang, "Required demand is covered; optional demand is covered in total, but {0} of it",
        {shortText(f.rolesShortOfOptional, f.optionalShortfallMinutes, true, lang)});
  }
  // Every role covers its own demand: the spare capacity over all demand is
  // the reserve. Sums wrap in unsigned arithmetic; as doubles they only
  // decide a rounded percentage.
  double demand = 0;
  double capacity = 0;
  for (const records::RoleAssessment& role : report.Roles) {
    demand += barMinutes(role.RequiredMinutes) + barMinutes(role.NiceMinutes);
    capacity += barMinutes(role.CapacityMinutes);
  }
  if (!(demand > 0)) return std::string(i18n::tr(lang, "All demand is covered"));
  const double reserve = std::max(0.0, std::floor((capacity - demand) / demand * 100));
  char percent[400];
  std::snprintf(percent, sizeof percent, "%.0f", reserve);
  return i18n::trf(lang, "All demand is covered, with a reserve of {0}",
                   {i18n::percentText(lang, percent)});
}

void groupIssues(const records::AssessResponse& report, Figures& f) {
  // The texts before the heading are the fixed assumptions; each reference
  // of the data issues is one issue of one shift.
  for (const std::string& text : report.Assumptions) {
    if (text == records::kDataIssuesHeading) break;
    f.assumptions.push_back(text);
  }
  const records::RepeatedTexts& texts = report.DataIssues;

  // Counted per distinct text: one pass over the list, however long.
  std::vector<uint64_t> shifts(texts.distinct.size(), 0);
  std::vector<size_t> firstSeen;
  for (const uint32_t id : texts.order) {
    if (shifts[id]++ == 0) firstSeen.push_back(id);
  }
  f.issueShifts = texts.order.size();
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

std::array<OverallMeasure, 4> overallMeasures(const records::Overall& o, i18n::Language lang) {
  return {{
      {i18n::tr(lang, "Required coverage"), o.RequiredCoveragePct,
       percentText(o.RequiredCoveragePct, lang)},
      {i18n::tr(lang, "Optional coverage"), o.NiceCoveragePct,
       percentText(o.NiceCoveragePct, lang)},
      {i18n::tr(lang, "Reserve coverage"), o.ReserveCoveragePct,
       percentText(o.ReserveCoveragePct, lang)},
      {i18n::tr(lang, "Progress score"), o.ProgressScore, fractionText(o.ProgressScore, lang)},
  }};
}

std::optional<uint64_t> peopleNeeded(uint64_t shortfallMinutes, size_t weeks) {
  if (weeks == 0) return std::nullopt;
  const uint64_t perPerson = static_cast<uint64_t>(kFullTimeWeekMinutes) * weeks;
  return shortfallMinutes / perPerson + (shortfallMinutes % perPerson != 0 ? 1 : 0);
}

Figures computeFigures(const records::AssessResponse& report, const CheckedMonth* checked,
                       i18n::Language lang) {
  Figures f;
  f.report = &report;
  f.checked = checked;
  f.lang = lang;

  // The month comes from the window's start.
  f.monthStart = dateOf(report.Window.StartISO);
  f.monthTitle = monthTitleOf(report, lang);

  for (const records::WeekRollup& week : report.Weeks) {
    WeekFigures w;
    w.line = &week;
    w.start = dateOf(week.WeekStartISO);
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
                  barMinutes(week.RequiredMinutes) + barMinutes(week.NiceMinutes),
                  barMinutes(week.CapacityMinutes)});
  }

  for (const records::RoleAssessment& role : report.Roles) {
    const uint64_t required = atLeastZero(role.RequiredShortfallMinutes);
    const uint64_t optional = atLeastZero(role.NiceShortfallMinutes);
    if (required > 0) ++f.rolesShortOfRequired;
    if (optional > 0) ++f.rolesShortOfOptional;
    f.requiredShortfallMinutes += required;
    f.optionalShortfallMinutes += optional;
    if (f.shownRoles.size() == kShownRoles) continue;
    f.shownRoles.push_back({&role, peopleNeeded(required, report.Weeks.size()),
                            peopleNeeded(required + optional, report.Weeks.size())});
    f.roleScaleMinutes = std::max(
        f.roleScaleMinutes, barMinutes(role.RequiredMinutes) + barMinutes(role.NiceMinutes));
  }
  f.hiddenRoles = report.Roles.size() - f.shownRoles.size();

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
      f.figuresVerdict = i18n::trf(lang, "Of what was read: {0}", {rest});
      f.verdict += ". " + f.figuresVerdict;
    }
  }
  return f;
}

}  // namespace capacity::view
