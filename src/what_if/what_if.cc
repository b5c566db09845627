// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/what_if.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "calendar/gregorian.h"
#include "common/work_week.h"
#include "flags/float_text.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/html_page.h"

namespace capacity::view {

namespace {

// A full-time week, the default of added people.
constexpr double kFullTimeHours = static_cast<double>(kFullTimeWeekMinutes) / 60;

// A change's name as the planner writes it, and how many colon-separated values must follow it.
struct KindName {
  std::string_view name;
  ChangeKind kind;
  size_t arguments;  // after the kind; AddPeople takes one more, optional
};

// parseOne matches the name exactly and case-sensitively; the first value after every kind is read
// into target, which for add is the role: "add:2:5" means five people with role 2.
constexpr KindName kKinds[] = {
    {"add", ChangeKind::AddPeople, 2},    {"hours", ChangeKind::Hours, 2},
    {"roles", ChangeKind::Roles, 2},      {"drop-user", ChangeKind::DropUser, 1},
    {"required", ChangeKind::Required, 3}, {"optional", ChangeKind::Optional, 3},
    {"days", ChangeKind::Days, 2},        {"drop-template", ChangeKind::DropTemplate, 1},
};

// Cuts at every occurrence of the separator and keeps empty parts: "a::b" gives three parts and ""
// gives one empty part, so parts[0] always exists. The views point into text's storage.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t end = text.find(at);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// Accepts only when the whole text is one base-10 integer that fits: "1x" leaves end short and an
// empty text is refused; from_chars takes a leading '-' but not a '+'.
bool readInteger(std::string_view text, int64_t& value) {
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  return err == std::errc() && end == text.data() + text.size() && !text.empty();
}

// hours is written even when the text is refused; NaN, infinities and negative values are refused.
bool readHours(std::string_view text, double& hours) {
  const flags::FloatResult r = flags::parseFloatText(text);
  hours = r.value;
  return r.status == flags::FloatStatus::Ok && std::isfinite(r.value) && r.value >= 0;
}

// One change; its problem without the change's text.
bool parseOne(std::string_view text, MonthChange& c, std::string& problem, i18n::Language lang) {
  // split always yields at least one part, so parts[0] needs no check.
  const std::vector<std::string_view> parts = split(text, ':');
  const KindName* kind = nullptr;
  for (const KindName& k : kKinds) {
    if (k.name == parts[0]) kind = &k;
  }
  if (kind == nullptr) {
    problem = i18n::tr(lang, "unknown kind of change");
    return false;
  }
  c.kind = kind->kind;
  // The values after the kind: "add:1:2" gives 2.
  const size_t given = parts.size() - 1;
  // Only add may take one value more, read as its weekly hours: "add:1:2:20" has 3 values against
  // 2.
  const bool optionalHours = c.kind == ChangeKind::AddPeople && given == kind->arguments + 1;
  // The count is checked before any part is read, so every index used below is within parts.
  if (given != kind->arguments && !optionalHours) {
    // TRANSLATORS: a What-if change such as "add:1:2" has too few or too
    // many values after its kind; {0} is how many it takes.
    problem = i18n::trnf(lang, "wants {0} value after the kind", "wants {0} values after the kind",
                         kind->arguments, {std::to_string(kind->arguments)});
    return false;
  }
  if (!readInteger(parts[1], c.target)) {
    problem = i18n::tr(lang, "the id is not a whole number");
    return false;
  }
  switch (c.kind) {
    case ChangeKind::AddPeople:
      // Full-time is set first, so "add:1:2" without hours adds full-time people.
      c.hours = kFullTimeHours;
      if (!readInteger(parts[2], c.count) || c.count < 1 || c.count > 10000) {
        problem = i18n::tr(lang, "the number of people is not a whole number from 1 to 10000");
        return false;
      }
      if (optionalHours && !readHours(parts[3], c.hours)) {
        problem = i18n::tr(lang, "the weekly hours are not a number of 0 or more");
        return false;
      }
      return true;
    case ChangeKind::Hours:
      if (!readHours(parts[2], c.hours)) {
        problem = i18n::tr(lang, "the weekly hours are not a number of 0 or more");
        return false;
      }
      return true;
    case ChangeKind::Roles:
      // "roles:3:" clears the roles: the empty text splits into one empty part and the check on
      // parts[2] stops before readInteger could refuse it, whereas "roles:3:1,,2" is refused
      // because of its empty middle part.
      for (std::string_view role : split(parts[2], ',')) {
        if (parts[2].empty()) break;
        int64_t id = 0;
        if (!readInteger(role, id)) {
          problem = i18n::tr(lang, "a role is not a whole number");
          return false;
        }
        c.roles.push_back(id);
      }
      return true;
    case ChangeKind::Required:
    case ChangeKind::Optional:
      // The role may be any integer; a count of 0 is allowed, and it is how a change asks for the
      // role's entry to be left out.
      if (!readInteger(parts[2], c.role) || !readInteger(parts[3], c.count) || c.count < 0) {
        problem = i18n::tr(lang, "the role and the count are not whole numbers, the count 0 or more");
        return false;
      }
      return true;
    case ChangeKind::Days:
      // Seven bits, one per weekday, as weekdaysWords reads them.
      if (!readInteger(parts[2], c.count) || c.count < 0 || c.count > 127) {
        problem = i18n::tr(lang, "the weekdays are not a mask from 0 to 127");
        return false;
      }
      return true;
    case ChangeKind::DropUser:
    case ChangeKind::DropTemplate:
      return true;
  }
  // Reached only for a kind outside the enum.
  return true;
}

std::string hoursWords(double hours, i18n::Language lang) { return wholeText(hours, lang); }

// The days of a weekday mask (Monday the lowest bit) as the page writes a
// day: 31 gives "Mon, Tue, Wed, Thu, Fri", 0 "no weekday".
std::string weekdaysWords(int64_t mask, i18n::Language lang) {
  std::string out;
  for (int day = 0; day < 7; ++day) {
    // Bits above the seventh are ignored; the parser keeps the mask at 127 or below.
    if (((mask >> day) & 1) == 0) continue;
    if (!out.empty()) out += ", ";
    out += i18n::weekdayShort(lang, static_cast<calendar::Weekday>(day));
  }
  return out.empty() ? std::string(i18n::tr(lang, "no weekday")) : out;
}

// The sign is passed apart from the magnitude, so a magnitude anywhere in the uint64 range can be
// written with its sign.
std::string signedInteger(bool negative, uint64_t magnitude, i18n::Language lang) {
  return (negative ? "-" : "+") + groupedCount(magnitude, lang);
}

// The shown texts are compared, not the values, so a change too small to show leaves the
// difference empty and the row counts as unmoved; 0.25 against 0.30 rounds to 5 points, written
// "+5 points".
void addPercent(std::vector<ComparedFigure>& rows, std::string label, double a, double b,
                i18n::Language lang) {
  ComparedFigure row{std::move(label), percentText(a, lang), percentText(b, lang), ""};
  if (row.original != row.changed) {
    const double points = std::round((b - a) * 100);
    // Only the plural form depends on it: a report read from a file may
    // hold any double, which no integer type need hold.
    const uint64_t magnitude = std::fabs(points) == 1 ? 1 : 2;
    // TRANSLATORS: percentage points; {0} is the change with its sign, "+5".
    // English says "points" after any number, "+1 points" too.
    row.difference = i18n::trnf(lang, "{0} points", "{0} points", magnitude,
                                {(points < 0 ? "-" : "+") + wholeText(std::fabs(points), lang)});
  }
  rows.push_back(std::move(row));
}

void addMinutes(std::vector<ComparedFigure>& rows, std::string label, int64_t a, int64_t b,
                i18n::Language lang) {
  // Both sides are written in hours; the difference is taken in unsigned arithmetic so that no
  // subtraction can overflow.
  ComparedFigure row{std::move(label), i18n::trf(lang, "{0} h", {hoursText(a, lang)}),
                     i18n::trf(lang, "{0} h", {hoursText(b, lang)}), ""};
  if (a != b) {
    // Wrapping unsigned: two int64 minutes may lie further apart than int64 reaches.
    const bool negative = b < a;
    // The larger value minus the smaller one, each cast to uint64: the wrap-around gives the true
    // distance, which is always below 2^64.
    const uint64_t gap = negative ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                                  : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    row.difference =
        i18n::trf(lang, "{0} h", {(negative ? "-" : "+") + hoursText(false, gap, lang)});
  }
  rows.push_back(std::move(row));
}

// A count that is not known is written as "-".
std::string peopleText(const std::optional<uint64_t>& people, i18n::Language lang) {
  return people ? groupedCount(*people, lang) : "-";
}

void addPeople(std::vector<ComparedFigure>& rows, std::string label,
               const std::optional<uint64_t>& a, const std::optional<uint64_t>& b,
               i18n::Language lang) {
  ComparedFigure row{std::move(label), peopleText(a, lang), peopleText(b, lang), ""};
  // A difference is written only when both counts are known, even if the two texts differ.
  if (a && b && *a != *b) {
    row.difference = signedInteger(*b < *a, *b < *a ? *a - *b : *b - *a, lang);
  }
  rows.push_back(std::move(row));
}

}  // namespace

// Empty parts are skipped, so "a;;b" and a trailing ';' are accepted; the number in a problem is
// the count of changes parsed so far plus one, so "add:1:1;;x" reports change 2.
ParsedChanges parseChanges(std::string_view text, i18n::Language lang) {
  ParsedChanges out;
  for (std::string_view part : split(text, ';')) {
    if (part.empty()) continue;
    MonthChange c;
    std::string problem;
    if (!parseOne(part, c, problem, lang)) {
      // ok stays false, and changes keeps the ones parsed before the failing one.
      out.problem = changeProblem(out.changes.size() + 1, problem, lang);
      return out;
    }
    out.changes.push_back(std::move(c));
  }
  out.ok = true;
  return out;
}

std::string describeChange(const MonthChange& c, i18n::Language lang) {
  // Ids are names, not quantities: written without separators.
  const std::string id = std::to_string(c.target);
  // For days the count is the weekday mask, which that case writes out as day names rather than as
  // this number.
  const std::string count = std::to_string(c.count);
  switch (c.kind) {
    case ChangeKind::AddPeople:
      return i18n::trnf(lang, "{0} person added with role {1}, {2} hours a week",
                        "{0} people added with role {1}, {2} hours a week",
                        static_cast<uint64_t>(c.count < 0 ? 0 : c.count),
                        {count, id, hoursWords(c.hours, lang)});
    case ChangeKind::Hours:
      return i18n::trf(lang, "User {0} works {1} hours a week", {id, hoursWords(c.hours, lang)});
    case ChangeKind::Roles: {
      std::string roles;
      for (int64_t r : c.roles) roles += (roles.empty() ? "" : ", ") + std::to_string(r);
      return roles.empty() ? i18n::trf(lang, "User {0} holds no role", {id})
                           : i18n::trf(lang, "User {0} holds roles {1}", {id, roles});
    }
    case ChangeKind::DropUser: return i18n::trf(lang, "User {0} left out", {id});
    case ChangeKind::Required:
      return i18n::trf(lang, "Template {0} requires {1} of role {2}",
                       {id, count, std::to_string(c.role)});
    case ChangeKind::Optional:
      return i18n::trf(lang, "Template {0} would like {1} of role {2}",
                       {id, count, std::to_string(c.role)});
    case ChangeKind::Days:
      return i18n::trf(lang, "Template {0} runs on {1}", {id, weekdaysWords(c.count, lang)});
    case ChangeKind::DropTemplate: return i18n::trf(lang, "Template {0} left out", {id});
  }
  return {};
}

std::vector<ComparedFigure> compareFigures(const Figures& a, const Figures& b) {
  std::vector<ComparedFigure> rows;
  // Labels and texts are in the changed month's language.
  const i18n::Language lang = b.lang;
  // Both lists come from the same function, so the overall measures are paired by position.
  const auto oa = overallMeasures(a.report->Overall, lang);
  const auto ob = overallMeasures(b.report->Overall, lang);
  for (size_t i = 0; i < oa.size(); ++i) {
    // The last overall measure is not a percentage: its difference is the fractionText of the two
    // values, and a positive difference gets the "+" that the other rows also write.
    if (i + 1 == oa.size()) {
      ComparedFigure row{std::string(oa[i].label), oa[i].shown, ob[i].shown, ""};
      if (row.original != row.changed) {
        row.difference = fractionText(ob[i].value - oa[i].value, lang);
      }
      if (!row.difference.empty() && row.difference[0] != '-') row.difference.insert(0, "+");
      rows.push_back(std::move(row));
    } else {
      addPercent(rows, std::string(oa[i].label), oa[i].value, ob[i].value, lang);
    }
    // Marks the row so that whatIfSection shows it even when nothing moved.
    rows.back().overall = true;
  }
  // Roles by id, either month's.
  std::map<int64_t, std::pair<const RoleFigures*, const RoleFigures*>> roles;
  for (const RoleFigures& r : a.shownRoles) roles[r.line->RoleId].first = &r;
  for (const RoleFigures& r : b.shownRoles) roles[r.line->RoleId].second = &r;
  for (const auto& [id, pair] : roles) {
    const std::string role = std::to_string(id);
    // Built anew on each pass; the references to it are used only within that pass.
    const records::RoleAssessment none;
    const records::RoleAssessment& ra = pair.first ? *pair.first->line : none;
    const records::RoleAssessment& rb = pair.second ? *pair.second->line : none;
    addMinutes(rows, i18n::trf(lang, "Role {0} required demand", {role}), ra.RequiredMinutes,
               rb.RequiredMinutes, lang);
    addMinutes(rows, i18n::trf(lang, "Role {0} capacity", {role}), ra.CapacityMinutes,
               rb.CapacityMinutes, lang);
    addMinutes(rows, i18n::trf(lang, "Role {0} required shortfall", {role}),
               ra.RequiredShortfallMinutes, rb.RequiredShortfallMinutes, lang);
    addMinutes(rows, i18n::trf(lang, "Role {0} optional shortfall", {role}),
               ra.NiceShortfallMinutes, rb.NiceShortfallMinutes, lang);
    addPeople(rows, i18n::trf(lang, "Role {0} people needed for required", {role}),
              pair.first ? pair.first->peopleForRequired : std::optional<uint64_t>(0),
              pair.second ? pair.second->peopleForRequired : std::optional<uint64_t>(0), lang);
    addPeople(rows, i18n::trf(lang, "Role {0} people needed for all", {role}),
              pair.first ? pair.first->peopleForAll : std::optional<uint64_t>(0),
              pair.second ? pair.second->peopleForAll : std::optional<uint64_t>(0), lang);
  }
  // The weeks: the same month has the same weeks.
  for (size_t w = 0; w < a.weeks.size() && w < b.weeks.size(); ++w) {
    const WeekFigures& week = a.weeks[w];
    // English names the week by the report's own date text.
    const std::string name = week.start && lang != i18n::Language::English
                                 ? i18n::numericDate(lang, *week.start)
                                 : week.line->WeekStartISO.substr(0, 10);
    addMinutes(rows, i18n::trf(lang, "Week of {0} required demand", {name}),
               week.line->RequiredMinutes, b.weeks[w].line->RequiredMinutes, lang);
    addMinutes(rows, i18n::trf(lang, "Week of {0} optional demand", {name}), week.line->NiceMinutes,
               b.weeks[w].line->NiceMinutes, lang);
    addMinutes(rows, i18n::trf(lang, "Week of {0} capacity", {name}), week.line->CapacityMinutes,
               b.weeks[w].line->CapacityMinutes, lang);
  }
  return rows;
}

// Builds the page section: the changes are numbered from 1 in ids change-1, change-2 and so on; a
// row that did not move and is not overall is counted rather than shown, and a moved row gets the
// class "moved".
std::string whatIfSection(const std::vector<MonthChange>& changes,
                          const std::vector<ComparedFigure>& figures, i18n::Language lang) {
  std::string out;
  appendSectionStart(out, "what-if", i18n::tr(lang, "What if"));
  out += "<p id=\"what-if-note\">";
  appendHtmlText(out, i18n::tr(lang,
                               "This page shows a changed month: the figures below and every "
                               "figure on the page are those of the month with these changes."));
  out += "</p>\n<ol id=\"what-if-changes\">\n";
  for (size_t i = 0; i < changes.size(); ++i) {
    out += "<li id=\"change-" + std::to_string(i + 1) + "\">";
    appendHtmlText(out, describeChange(changes[i], lang));
    out += "</li>\n";
  }
  out += "</ol>\n<table id=\"what-if-figures\">\n<thead><tr>";
  // TRANSLATORS: the headers of the table that compares the original month
  // with the changed one.
  for (const std::string_view header :
       {i18n::trc(lang, "what if table", "Figure"), i18n::trc(lang, "what if table", "Original"),
        i18n::trc(lang, "what if table", "Changed"), i18n::trc(lang, "what if table", "Difference")}) {
    appendColumnHead(out, "", header);
  }
  out += "</tr></thead>\n<tbody>\n";
  size_t unmoved = 0;
  for (const ComparedFigure& f : figures) {
    if (f.difference.empty() && !f.overall) {
      ++unmoved;
      continue;
    }
    out += f.difference.empty() ? "<tr>" : "<tr class=\"moved\">";
    out += "<th scope=\"row\">";
    appendHtmlText(out, f.label);
    out += "</th><td>";
    appendHtmlText(out, f.original);
    out += "</td><td>";
    // When the texts match, the changed cell holds the value alone; otherwise it holds both texts,
    // the original first.
    appendHtmlText(out, f.original == f.changed ? f.changed : f.original + " \xE2\x86\x92 " + f.changed);
    out += "</td><td>";
    appendHtmlText(out, f.difference);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  // The hidden rows are reported as one count with its plural form.
  if (unmoved > 0) {
    out += "<p id=\"what-if-unmoved\">";
    appendHtmlText(out, i18n::trnf(lang, "{0} other figure is as in the original month.",
                                   "{0} other figures are as in the original month.", unmoved,
                                   {groupedCount(unmoved, lang)}));
    out += "</p>\n";
  }
  out += "</section>\n";
  return out;
}

// Unlike the page section, the text lists only rows with a difference, so an overall figure that
// did not move is left out too.
std::string whatIfText(const std::vector<MonthChange>& changes,
                       const std::vector<ComparedFigure>& figures, i18n::Language lang) {
  std::string out(i18n::tr(lang, "What if: this summary is of a changed month."));
  out += "\n";
  for (size_t i = 0; i < changes.size(); ++i) {
    out += "  " + std::to_string(i + 1) + ". " + describeChange(changes[i], lang) + "\n";
  }
  out += "\n";
  for (const ComparedFigure& f : figures) {
    if (f.difference.empty()) continue;
    out += f.label + ": " + f.original + " \xE2\x86\x92 " + f.changed + " (" + f.difference + ")\n";
  }
  out += "\n";
  return out;
}

namespace {

// The search for one role's fewest people: the most people known to leave
// it short, the fewest known to close its gap (0 while none is known), and
// the count to try next.
struct PeopleSearch {
  // The role searched; open starts at 0 people, the count the report itself was assessed with, and
  // trying starts at 1.
  int64_t role = 0;
  int64_t open = 0;
  int64_t closed = 0;
  int64_t trying = 1;
  bool done = false;
};

// For required demand only the required shortfall counts; for all demand either shortfall does.
bool stillShort(const records::RoleAssessment& line, bool required) {
  // Either shortfall left counts: never summed, since two int64 minutes may overflow.
  return line.RequiredShortfallMinutes > 0 || (!required && line.NiceShortfallMinutes > 0);
}

// After a trial: people only add capacity, so a count that closes the gap
// is followed by counts that close it too. Counts double until one closes
// the gap, then the range between the last that did not and the first
// that did is halved down to one.
void narrow(PeopleSearch& s, bool closes) {
  // Traced with a gap that 5 people close: 1, 2 and 4 leave it open, 8 closes it, then 6 and 5
  // close it, and with open 4 and closed 5 the search is done, giving 5. If 1 person closes it,
  // open is 0 and closed 1, which finishes at once.
  if (closes) {
    s.closed = s.trying;
  } else {
    s.open = s.trying;
  }
  if (s.closed == 0) {
    // The doubling is capped at kMostPeopleTried, so the last trial is exactly that many; if it
    // still leaves the gap open, closed stays 0, which closeGaps reports as not closed.
    if (s.open == kMostPeopleTried) {
      s.done = true;  // not closed by the most people tried
      return;
    }
    s.trying = std::min(s.open * 2, kMostPeopleTried);
    return;
  }
  // trying is still set once done, but a finished search is skipped by searchPeople, so that value
  // is never tried.
  s.done = s.closed - s.open <= 1;
  s.trying = s.open + (s.closed - s.open) / 2;
}

// The fewest people for each role of `searches`. A person holding only one
// role adds to that role's capacity alone, so one assessment tries a count
// for every role still searched at once.
void searchPeople(engine::PreparedMonth& month, std::vector<PeopleSearch>& searches, bool required,
                  const engine::RunOptions& options, const calendar::Zone& zone,
                  const calendar::Instant& now) {
  // Each pass makes one assessment for every unfinished role; roles finish on their own schedules,
  // and the loop ends when none remains.
  for (;;) {
    std::vector<engine::AddedPeople> added;
    std::map<int64_t, PeopleSearch*> byRole;
    for (PeopleSearch& s : searches) {
      if (s.done) continue;
      added.push_back({s.role, s.trying});
      byRole[s.role] = &s;
    }
    if (added.empty()) return;
    // Every unfinished role gets its trying count of full-time people added in the same
    // assessment.
    const records::AssessResponse report =
        engine::reportWithPeopleAdded(month, added, kFullTimeHours, options, zone, now);
    for (const records::RoleAssessment& line : report.Roles) {
      if (const auto at = byRole.find(line.RoleId); at != byRole.end()) {
        narrow(*at->second, !stillShort(line, required));
        // Erasing the matched roles leaves in byRole only those the report did not list.
        byRole.erase(at);
      }
    }
    // A role the report no longer lists has nothing left to close.
    for (auto& [role, s] : byRole) narrow(*s, true);
  }
}

}  // namespace

// Two passes over the original report: one for roles short of required demand, one for roles short
// of any demand, so all required closures come first in the result. If prepareMonth fails, no
// search runs and every short role gets 0 people with no change text.
std::vector<GapClosure> closeGaps(std::string_view month, const records::AssessResponse& report,
                                  const engine::RunOptions& options, const calendar::Zone& zone,
                                  const calendar::Instant& now) {
  std::vector<GapClosure> out;
  std::optional<engine::PreparedMonth> prepared = engine::prepareMonth(month, zone, now);
  for (const bool required : {true, false}) {
    std::vector<PeopleSearch> searches;
    for (const records::RoleAssessment& line : report.Roles) {
      const bool short_ = required ? line.RequiredShortfallMinutes > 0 : stillShort(line, false);
      if (short_) searches.push_back({.role = line.RoleId});
    }
    if (prepared) searchPeople(*prepared, searches, required, options, zone, now);
    for (const PeopleSearch& s : searches) {
      GapClosure c;
      c.role = s.role;
      c.required = required;
      // A closed count of 0 means the gap stayed open even with kMostPeopleTried people.
      c.people = prepared ? s.closed : 0;
      // Written in parseChanges's own form without hours, so the added people get full-time hours,
      // the same hours the search used: "add:2:5".
      if (c.people > 0) c.change = "add:" + std::to_string(s.role) + ":" + std::to_string(c.people);
      out.push_back(std::move(c));
    }
  }
  return out;
}

namespace {

// The text for 0 people says the gap is not closed by kMostPeopleTried people; closeGaps also
// gives 0 when the month could not be prepared.
std::string closureWords(const GapClosure& c, i18n::Language lang) {
  const std::string role = std::to_string(c.role);
  if (c.people == 0) {
    const std::string most = std::to_string(kMostPeopleTried);
    return c.required
               ? i18n::trf(lang, "Role {0}, required demand: not closed by {1} people", {role, most})
               : i18n::trf(lang, "Role {0}, required and optional demand: not closed by {1} people",
                           {role, most});
  }
  // people is above 0 here, so the cast keeps the value.
  const auto people = static_cast<uint64_t>(c.people);
  const std::string count = std::to_string(c.people);
  return c.required
             ? i18n::trnf(lang,
                          "Role {0}, required demand: {1} full-time person holding only this "
                          "role closes it",
                          "Role {0}, required demand: {1} full-time people holding only this "
                          "role close it",
                          people, {role, count})
             : i18n::trnf(lang,
                          "Role {0}, required and optional demand: {1} full-time person holding "
                          "only this role closes it",
                          "Role {0}, required and optional demand: {1} full-time people holding "
                          "only this role close it",
                          people, {role, count});
}

}  // namespace

// With no closures the section is ended by appendEmptySectionEnd; otherwise the list and the
// section are closed here.
std::string closeGapsSection(const std::vector<GapClosure>& closures, i18n::Language lang) {
  std::string out;
  appendSectionStart(out, "close-gaps", i18n::tr(lang, "Close the gaps"));
  if (closures.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "No role is short."));
    return out;
  }
  out += "<p class=\"note\">";
  appendHtmlText(out, i18n::tr(lang,
                               "Found by assessing the month with people added: the fewest with "
                               "whom the role is no longer short."));
  out += "</p>\n<ul>\n";
  for (const GapClosure& c : closures) {
    // The demand it closes, so that the planner's page can apply every
    // closure of required demand, or of all demand, at once.
    out += c.required ? "<li data-demand=\"required\" data-change=\"" : "<li data-demand=\"all\" data-change=\"";
    appendHtmlText(out, c.change);
    out += "\">";
    appendHtmlText(out, closureWords(c, lang));
    out += "</li>\n";
  }
  return out + "</ul>\n</section>\n";
}

// The change text follows a closure in parentheses only when the closure has one.
std::string closeGapsText(const std::vector<GapClosure>& closures, i18n::Language lang) {
  std::string out(i18n::tr(lang, "Close the gaps"));
  out += ":\n";
  if (closures.empty()) out += "  " + std::string(i18n::tr(lang, "No role is short.")) + "\n";
  for (const GapClosure& c : closures) {
    out += "  " + closureWords(c, lang) + (c.change.empty() ? "" : " (" + c.change + ")") + "\n";
  }
  return out + "\n";
}

}  // namespace capacity::view
