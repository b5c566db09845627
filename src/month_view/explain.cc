// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/explain.h"

#include <cstdio>

#include "common/arith.h"
#include "common/work_week.h"
#include "formatting/format.h"

namespace capacity::view {

namespace {

// A fraction as a percentage with up to two decimals: 0.1 "10%", 0.125 "12.5%".
std::string exactPercent(double fraction) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", fraction * 100);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out + "%";
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return groupedCount(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string reserveNote(const records::AssessResponse& report) {
  return "Reserve target: " + exactPercent(report.ReserveTargetPct) +
         " of all demand, kept as spare capacity after required and optional demand.";
}

std::string weekDemandText(const records::WeekRollup& week) {
  return hoursText(wrapAdd(week.RequiredMinutes, week.NiceMinutes));
}

std::string partialWeekFlag(const WeekFigures& w) {
  if (!w.start) return "";
  if (w.startsBeforeMonth) {
    return "starts in " + std::string(monthName(w.start->month)) + ", before the month";
  }
  if (w.endsAfterMonth) {
    return "ends in " + std::string(monthName(w.start->month % 12 + 1)) + ", after the month";
  }
  return "";
}

std::string partialWeeksNote(const Figures& f) {
  const std::string month = f.monthStart ? std::string(monthName(f.monthStart->month)) : "the month";
  std::string marked;
  for (const WeekFigures& w : f.weeks) {
    const std::string flag = partialWeekFlag(w);
    if (flag.empty()) continue;
    if (!marked.empty()) marked += "; ";
    marked += "the week of " + dayText(*w.start) + " " + flag;
  }
  std::string first = marked.empty() ? "Reaches beyond the month" : marked;
  first[0] = static_cast<char>(first[0] - 'a' + 'A');
  return first + ". A week's demand counts only its days in " + month +
         "; its capacity counts the whole week.";
}

std::string hiddenRolesNote(const Figures& f) {
  const size_t all = f.report->Roles.size();
  return "Only the first " + groupedCount(f.shownRoles.size()) + " of " + groupedCount(all) +
         " roles are shown, those with the largest shortfalls; " +
         plural(f.hiddenRoles, "more role is", "more roles are") + " in the report.";
}

std::vector<std::string> roleNotes(const Figures& f) {
  const size_t weeks = f.report->Weeks.size();
  const auto fteMinutes = static_cast<uint64_t>(kFullTimeWeekMinutes);
  std::vector<std::string> notes = {
      "Hours are totals over the month. Short of required: the required hours that the "
      "role's own capacity leaves uncovered. Short of optional: the optional hours that the "
      "capacity left after required demand does not cover.",
      "FTE as reported: the report's full-time equivalents for the required shortfall, the "
      "optional shortfall and both. They are person-weeks: the month's shortfall divided by "
      "one week of 38.5 hours (" + groupedCount(fteMinutes) + " minutes), rounded up.",
  };
  if (weeks == 0) {
    notes.push_back("People needed cannot be worked out: the report lists no weeks.");
  } else {
    std::string people =
        "People needed: the full-time staff, working 38.5 hours a week through the " +
        plural(weeks, "week", "weeks") +
        " of this month, who close the required shortfall, and all of it: the shortfall "
        "divided by " + groupedCount(fteMinutes) + " minutes x " + groupedCount(weeks) +
        ", rounded up.";
    if (f.partialWeeks > 0) {
      people += " The report counts a full week of capacity for each of these weeks, also for " +
                std::string(f.partialWeeks == 1 ? "the week" : "the " + groupedCount(f.partialWeeks) + " weeks") +
                " that reach" + (f.partialWeeks == 1 ? "es" : "") +
                " beyond the month (marked *), while demand counts only the month's days: "
                "the capacity stands for " + groupedCount(weeks * 7) + " days" +
                (f.monthStart ? ", against " +
                                    std::to_string(calendar::daysInMonth(f.monthStart->year,
                                                                         f.monthStart->month)) +
                                    " days of demand"
                              : std::string()) +
                ", so a shortfall reckoned over the month's days alone is larger.";
    }
    notes.push_back(std::move(people));
  }
  return notes;
}

std::string issuesTitle(const Figures& f) {
  if (f.issueShifts == 0) return "Data issues: none";
  return "Data issues: " + plural(f.issueShifts, "shift", "shifts") + ", " +
         plural(f.issues.size() + f.hiddenIssueTexts, "distinct text", "distinct texts");
}

std::string hiddenIssuesNote(const Figures& f) {
  return plural(f.hiddenIssueTexts, "more distinct text", "more distinct texts") + " from " +
         plural(f.hiddenIssueShifts, "shift", "shifts") +
         " are not shown, the least frequent ones; the report lists them all.";
}

}  // namespace capacity::view
