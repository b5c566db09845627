// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/explain.h"

#include <cstdio>
#include <iterator>

#include "common/arith.h"
#include "common/work_week.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "records/records.h"

namespace capacity::view {

namespace {

// A fraction as a percentage with up to two decimals: 0.1 "10%", 0.125
// "12.5%" ("12,5 %").
std::string exactPercent(double fraction, i18n::Language lang) {
  // Sized so that "%.2f" of any finite double fits: the largest prints about 310 digits before the
  // point.
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", fraction * 100);
  std::string out = text;
  // Zeros are trimmed only once a point is found, so "100.00" becomes "100" and not "1". For
  // example, 0.125 prints "12.50", is trimmed to "12.5", then gets the language's decimal mark in
  // place of the point.
  if (const size_t dot = out.find('.'); dot != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // After "10.00" is trimmed to "10", the point is gone and dot equals the size, so no mark is
    // written.
    if (dot < out.size()) out[dot] = i18n::decimalMark(lang);
  }
  // The number is already localized; the percent sign and its spacing come from percentText.
  return i18n::percentText(lang, out);
}

}  // namespace

// ReserveTargetPct is a fraction, so 0.1 is written as 10% and 0.125 as 12.5%.
std::string reserveNote(const records::AssessResponse& report, i18n::Language lang) {
  // TRANSLATORS: {0} is a percentage, "10%".
  return i18n::trf(lang,
                   "Reserve target: {0} of all demand, kept as spare capacity after required and "
                   "optional demand.",
                   {exactPercent(report.ReserveTargetPct, lang)});
}

std::string weekDemandText(const records::WeekRollup& week, i18n::Language lang) {
  // The week's required and optional minutes are joined before formatting as hours. Unlike the
  // chart's bar lengths in figures.cc, negative minutes are not set to zero here.
  return hoursText(wrapAdd(week.RequiredMinutes, week.NiceMinutes), lang);
}

std::string partialWeekFlag(const WeekFigures& w, i18n::Language lang) {
  // computeFigures leaves both flags false when the week's start or the month is not a date.
  // Testing start first also guards the dereferences below.
  if (!w.start) return "";
  // TRANSLATORS: a week that reaches beyond the month; {0} is a month's name.
  if (w.startsBeforeMonth) {
    // A week that starts before the month is named by its own Monday's month: Mon 26 Feb 2024 in a
    // March window reads "starts in February".
    return i18n::trf(lang, "starts in {0}, before the month",
                     {i18n::monthName(lang, w.start->month)});
  }
  if (w.endsAfterMonth) {
    // A week that ends after the month starts inside it, so the next month is start month % 12 +
    // 1. For example, December, 12, gives 1, January.
    return i18n::trf(lang, "ends in {0}, after the month",
                     {i18n::monthName(lang, w.start->month % 12 + 1)});
  }
  return "";
}

std::string partialWeeksNote(const Figures& f) {
  const i18n::Language lang = f.lang;
  std::string first;
  // Each flagged week adds one clause. The first opens with "The week of" and later ones are
  // joined with "; the week of"; weeks without a flag add nothing.
  for (const WeekFigures& w : f.weeks) {
    const std::string flag = partialWeekFlag(w, lang);
    if (flag.empty()) continue;
    // TRANSLATORS: {0} is a Monday ("Mon 26 Feb 2024"), {1} "starts in
    // February, before the month"; a second week follows after "; the week of".
    first += first.empty()
                 ? i18n::trf(lang, "The week of {0} {1}", {dayText(*w.start, lang), flag})
                 : i18n::trf(lang, "; the week of {0} {1}", {dayText(*w.start, lang), flag});
  }
  // When no week gives a flag, for instance when week starts are not dates, a generic sentence
  // opens the note instead. Otherwise the clauses get their closing full stop.
  first = first.empty() ? std::string(i18n::tr(lang, "Reaches beyond the month.")) : first + ".";
  // TRANSLATORS: {0} is the month's name.
  return first + " " +
         (f.monthStart ? i18n::trf(lang,
                                   "A week's demand counts only its days in {0}; its capacity "
                                   "counts the whole week.",
                                   {i18n::monthName(lang, f.monthStart->month)})
                       : std::string(i18n::tr(lang,
                                              "A week's demand counts only its days in the "
                                              "month; its capacity counts the whole week.")));
}

std::string hiddenRolesNote(const Figures& f) {
  // The total counts every role of the report, while hiddenRoles picks the plural form. For
  // example, 500 shown of 18,309 leaves 17,809 in the report.
  const size_t all = f.report->Roles.size();
  // TRANSLATORS: {0} and {1} count shown and all roles, {2} the roles left out.
  return i18n::trnf(f.lang,
                    "Only the first {0} of {1} roles are shown, those with the largest "
                    "shortfalls; {2} more role is in the report.",
                    "Only the first {0} of {1} roles are shown, those with the largest "
                    "shortfalls; {2} more roles are in the report.",
                    f.hiddenRoles,
                    {groupedCount(f.shownRoles.size(), f.lang), groupedCount(all, f.lang),
                     groupedCount(f.hiddenRoles, f.lang)});
}

// Builds the paragraphs in a fixed order: what the hours mean, how the FTE fields are defined,
// then people needed, which depends on the week count and on the partial weeks.
std::vector<std::string> roleNotes(const Figures& f) {
  const i18n::Language lang = f.lang;
  const size_t weeks = f.report->Weeks.size();
  // The week's minutes, 2310 by the figures header, are grouped per language, "2,310" in English,
  // and filled into both the FTE and the people sentences.
  const auto fteMinutes = static_cast<uint64_t>(kFullTimeWeekMinutes);
  const std::string fte = groupedCount(fteMinutes, lang);
  std::vector<std::string> notes = {
      std::string(i18n::tr(lang,
                           "Hours are totals over the month. Short of required: the required "
                           "hours that the role's own capacity leaves uncovered. Short of "
                           "optional: the optional hours that the capacity left after required "
                           "demand does not cover.")),
      // TRANSLATORS: {0} is 2,310 (minutes of a full-time week).
      i18n::trf(lang,
                "FTE as reported: the report's full-time equivalents for the required "
                "shortfall, the optional shortfall and both. They are person-weeks: the month's "
                "shortfall divided by one week of 38.5 hours ({0} minutes), rounded up.",
                {fte}),
  };
  // With no weeks peopleNeeded yields nothing, so this paragraph explains the empty cells instead
  // of giving a formula.
  if (weeks == 0) {
    notes.emplace_back(
        i18n::tr(lang, "People needed cannot be worked out: the report lists no weeks."));
  } else {
    const std::string weekCount = groupedCount(weeks, lang);
    // TRANSLATORS: {0} counts the weeks of the month, {1} is 2,310.
    std::string people = i18n::trnf(
        lang,
        "People needed: the full-time staff, working 38.5 hours a week through the {0} week "
        "of this month, who close the required shortfall, and all of it: the shortfall divided "
        "by {1} minutes x {0}, rounded up.",
        "People needed: the full-time staff, working 38.5 hours a week through the {0} weeks "
        "of this month, who close the required shortfall, and all of it: the shortfall divided "
        "by {1} minutes x {0}, rounded up.",
        weeks, {weekCount, fte});
    if (f.partialWeeks > 0) {
      // Capacity counts whole weeks, so it stands for weeks x 7 days. March 2024's 5 weeks give 35
      // days against the month's 31, and the one week from Mon 26 Feb makes partialWeeks 1, which
      // picks the singular form.
      const std::string days = groupedCount(weeks * 7, lang);
      const std::string partial = groupedCount(f.partialWeeks, lang);
      // TRANSLATORS: {0} counts the weeks that reach beyond the month, {1}
      // the days the capacity stands for, {2} the month's days.
      people += " " + (f.monthStart
                           ? i18n::trnf(lang,
                                        "The report counts a full week of capacity for each of "
                                        "these weeks, also for the week that reaches beyond the "
                                        "month (marked *), while demand counts only the month's "
                                        "days: the capacity stands for {1} days, against {2} days "
                                        "of demand, so a shortfall reckoned over the month's days "
                                        "alone is larger.",
                                        "The report counts a full week of capacity for each of "
                                        "these weeks, also for the {0} weeks that reach beyond "
                                        "the month (marked *), while demand counts only the "
                                        "month's days: the capacity stands for {1} days, against "
                                        "{2} days of demand, so a shortfall reckoned over the "
                                        "month's days alone is larger.",
                                        f.partialWeeks,
                                        {partial, days,
                                         std::to_string(calendar::daysInMonth(
                                             f.monthStart->year, f.monthStart->month))})
                           : i18n::trnf(lang,
                                        "The report counts a full week of capacity for each of "
                                        "these weeks, also for the week that reaches beyond the "
                                        "month (marked *), while demand counts only the month's "
                                        "days: the capacity stands for {1} days, so a shortfall "
                                        "reckoned over the month's days alone is larger.",
                                        "The report counts a full week of capacity for each of "
                                        "these weeks, also for the {0} weeks that reach beyond "
                                        "the month (marked *), while demand counts only the "
                                        "month's days: the capacity stands for {1} days, so a "
                                        "shortfall reckoned over the month's days alone is "
                                        "larger.",
                                        f.partialWeeks, {partial, days}));
    }
    // The partial-week sentence, when there is one, stays in the same paragraph as the formula it
    // qualifies.
    notes.push_back(std::move(people));
  }
  return notes;
}

std::string reportTextsNote(i18n::Language lang) {
  // English pages show the report's English texts without a note, hence the empty string.
  if (lang == i18n::Language::English) return "";
  return std::string(i18n::tr(lang, "The report's own texts, as the tool writes them:"));
}

std::string assumptionMeaning(std::string_view assumption, i18n::Language lang) {
  // No meaning is added in English, because the assumption is already readable as it stands.
  if (lang == i18n::Language::English) return "";
  // In the order of records::kFixedAssumptions.
  // TRANSLATORS: the meanings of the report's fixed assumptions, shown
  // beside each English text on a page or summary in another language.
  constexpr std::string_view kMeanings[] = {
      i18n::N_("Weekdays in a day mask: Monday 1, Tuesday 2, Wednesday 4, Thursday 8, Friday "
               "16, Saturday 32, Sunday 64."),
      i18n::N_("Everyone is counted as available all month: no leave or absence is known."),
      i18n::N_("Each person adds at most their weekly hours."),
      i18n::N_("Required demand per role is the paid minutes times the must-have count; the "
               "minimum staffing does not multiply it."),
      i18n::N_("Optional demand per role is the paid minutes times the nice-to-have count; staff "
               "between minimum and maximum belong to no role."),
      i18n::N_("On its holidays a holiday variant replaces the template it stands in for."),
      i18n::N_("Full-time equivalents are always rounded up (2.56 people are 3)."),
  };
  // Meanings are matched to the fixed assumptions by position, so both lists must keep the same
  // order. The assertion makes a change in either list's length fail to compile, but not a
  // reordering.
  static_assert(std::size(kMeanings) == std::size(records::kFixedAssumptions));
  // Only an exact match with a fixed assumption gets a meaning; any other text gets an empty
  // string.
  for (size_t i = 0; i < std::size(kMeanings); ++i) {
    // N_ only marks the text for extraction; it is translated here, at run time, into the
    // requested language.
    if (assumption == records::kFixedAssumptions[i])
      return std::string(i18n::tr(lang, kMeanings[i]));
  }
  return "";
}

std::string issuesTitle(const Figures& f) {
  const i18n::Language lang = f.lang;
  // issueShifts is the length of the report's data-issue order list, counted in groupIssues, so
  // zero means no shift had an issue.
  if (f.issueShifts == 0) return std::string(i18n::tr(lang, "Data issues: none"));
  // Distinct texts are the shown groups plus the hidden ones, so the title counts them all: 2000
  // shown and 16,731 hidden give 18,731. The outer form follows the texts and the inner "shifts"
  // follows issueShifts.
  const size_t texts = f.issues.size() + f.hiddenIssueTexts;
  // TRANSLATORS: {0} is "3 shifts".
  return i18n::trnf(lang, "Data issues: {0}, {1} distinct text",
                    "Data issues: {0}, {1} distinct texts", texts,
                    {i18n::trnf(lang, "{0} shift", "{0} shifts", f.issueShifts,
                                {groupedCount(f.issueShifts, lang)}),
                     groupedCount(texts, lang)});
}

// The outer form is picked by hiddenIssueTexts and the inner "from N shifts" by hiddenIssueShifts,
// so 1 text from 12 shifts reads "1 more distinct text from 12 shifts is not shown".
std::string hiddenIssuesNote(const Figures& f) {
  const i18n::Language lang = f.lang;
  // TRANSLATORS: {1} is "from 12 shifts".
  return i18n::trnf(lang,
                    "{0} more distinct text {1} is not shown, the least frequent; the report "
                    "lists them all.",
                    "{0} more distinct texts {1} are not shown, the least frequent ones; the "
                    "report lists them all.",
                    f.hiddenIssueTexts,
                    {groupedCount(f.hiddenIssueTexts, lang),
                     i18n::trnf(lang, "from {0} shift", "from {0} shifts", f.hiddenIssueShifts,
                                {groupedCount(f.hiddenIssueShifts, lang)})});
}

}  // namespace capacity::view
