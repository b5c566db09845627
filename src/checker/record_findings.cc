// Warnings about holidays and users, and about roles nobody holds: each asks
// the run's own rule (calendar/holiday.h, assessment/capacity.h) and words
// its answer.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "assessment/capacity.h"
#include "assessment/template_rules.h"
#include "calendar/gregorian.h"
#include "calendar/holiday.h"
#include "checker/findings.h"
#include "records/json_writer.h"

namespace capacity::check {

namespace {

using records::RecordKind;

// Checks one fixed-date holiday against `year` and words one of three messages: one for 29
// February, one naming the day holidayDateInYear still yields, and one when it yields none. The
// warning is placed at `p`, which the caller picks as the day field or the month field.
void fixedDateWarning(const records::Holiday& h, const FieldPlace& p, int64_t year,
                      Warnings& w) {
  // A date that exists in the year needs no warning, so nothing is added.
  if (calendar::fixedDateExists(h, year)) return;
  const i18n::Language lang = w.lang();
  std::string message;
  const std::string yearText = std::to_string(year);
  // 29 February gets its own wording and does not ask holidayDateInYear where the holiday falls.
  if (h.Month == 2 && h.Day == 29) {
    message =
        i18n::trf(lang, "29 February does not exist in {0}: the holiday falls on no day that year",
                  {yearText});
  } else {
    const std::string month = std::to_string(h.Month);
    const std::string day = std::to_string(h.Day);
    // The date is named only when holidayDateInYear returns one; otherwise the message only asks
    // for a date that exists.
    if (const auto date = calendar::holidayDateInYear(h, year)) {
      message = i18n::trf(lang,
                          "month {0} day {1} is no date in {2}: the tool moves the holiday to "
                          "{3}; write a date that exists",
                          {month, day, yearText, dateWords(*date, lang)});
    } else {
      message = i18n::trf(lang, "month {0} day {1} is no date in {2}; write a date that exists",
                          {month, day, yearText});
    }
  }
  w.add(p.at, p.pointer, "holiday-date-does-not-exist", std::move(message));
}

// An Easter holiday whose offset is missing or null falls on Easter Sunday:
// 0 is what the run reads then, a written 0 says so on purpose.
void easterOffsetWarning(const records::Holiday& h, const records::RecordSpots& spots,
                         const RecordPath& self, int64_t year, const ReadAt& doc, Warnings& w) {
  // A zero offset is what both a missing and a null offset turn into, so any other offset means
  // one was written and nothing is said.
  if (h.EasterOffset != 0) return;
  const FieldPlace p = fieldPlace(spots, self, RecordKind::Holiday, "easter_offset");
  // A member that is written and is not the literal text null is a deliberate 0, judged from the
  // raw bytes that valueAt reads at the value's offset.
  const bool written = given(spots, RecordKind::Holiday, "easter_offset");
  if (written && valueAt(doc, p.at) != "null") return;
  const i18n::Language lang = w.lang();
  // This short phrase becomes {0} of the full message below, so both wordings share one sentence.
  std::string message = std::string(written ? i18n::tr(lang, "easter_offset is null")
                                            : i18n::tr(lang, "no easter_offset"));
  // TRANSLATORS: {0} is "easter_offset is null" or "no easter_offset", {1} a date.
  if (const auto date = calendar::holidayDateInYear(h, year)) {
    message = i18n::trf(lang,
                        "{0}: the tool takes 0, so the holiday falls on Easter Sunday ({1}); "
                        "write the days from Easter Sunday, such as -2 for Good Friday, or 0",
                        {message, dateWords(*date, lang)});
  } else {
    message = i18n::trf(lang,
                        "{0}: the tool takes 0, so the holiday falls on Easter Sunday; write the "
                        "days from Easter Sunday, such as -2 for Good Friday, or 0",
                        {message});
  }
  w.add(p.at, p.pointer, "easter-offset-missing", std::move(message));
}

// Maps an hours use to its finding code, which serves both for w.wants filtering and for w.add.
// Zero, BelowOneMinute and AsWritten fall through to "default-hours".
const char* hoursCode(assessment::HoursUse use) {
  switch (use) {
    case assessment::HoursUse::Negative: return "negative-hours";
    case assessment::HoursUse::TooLarge: return "hours-out-of-range";
    default: return "default-hours";
  }
}

// The hours a user is counted with, when they are not the hours written:
// placed at the hours' value (found again from the user's '{' at
// `user`), and shown as written there.
void hoursWarning(assessment::HoursUse use, const ReadAt& doc, uint64_t user, std::string ptr,
                  Warnings& w) {
  // These are the fallbacks when no member sets the hours: the place stays at the user's '{' and
  // the words show the bare field name.
  uint64_t at = user;
  std::string written = "required_hours_per_week";
  // When the member is found, the pointer gains the key as written and the words show key and
  // number, for example "required_hours_per_week -5".
  if (const auto value = locateMember(doc, user, RecordKind::User, "required_hours_per_week")) {
    at = value->offset;
    ptr += '/';
    records::appendPointerSegment(ptr, value->key);
    written = value->key + " " + numberAt(doc, value->offset);
  }
  const i18n::Language lang = w.lang();
  // TRANSLATORS: {0} is the hours as written, "required_hours_per_week -5".
  switch (use) {
    // Hours used as written need no warning; userWarnings already skips this case before calling.
    case assessment::HoursUse::AsWritten: return;
    // The Zero wording does not show `written`, because the value may be absent or null and the
    // missing and null cases give no number.
    case assessment::HoursUse::Zero:
      w.add(at, ptr, hoursCode(use),
            std::string(i18n::tr(lang,
                                 "no weekly hours (missing, null or 0): the tool counts the user "
                                 "with 38.5 hours; write the user's hours in "
                                 "required_hours_per_week")));
      return;
    case assessment::HoursUse::Negative:
      w.add(at, ptr, hoursCode(use),
            i18n::trf(lang,
                      "{0} is negative: the tool counts the user with 38.5 hours; write the "
                      "user's weekly hours",
                      {written}));
      return;
    case assessment::HoursUse::BelowOneMinute:
      w.add(at, ptr, hoursCode(use),
            i18n::trf(lang,
                      "{0} is less than half a minute a week: the tool counts the user with 38.5 "
                      "hours; write the user's weekly hours",
                      {written}));
      return;
    case assessment::HoursUse::TooLarge:
      w.add(at, ptr, hoursCode(use),
            i18n::trf(lang,
                      "{0} is too large to count in minutes: the tool counts the user with 38.5 "
                      "hours; write the user's weekly hours",
                      {written}));
      return;
  }
}

// Roles with required demand that nobody holds, placed at the first
// template that demands them.
void roleWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                  const assessment::Demand& demand, const std::vector<int64_t>& demanded,
                  const std::vector<bool>& demandedHeld, Warnings& w) {
  // Walking the templates from last to first lets each assignment overwrite a later index, leaving
  // the first one. For example, role 7 in templates 4 and 1 gets 4, then 1. Only entries that
  // countsEntry accepts are recorded.
  std::unordered_map<int64_t, size_t> firstDemanding;
  for (size_t i = pl.ShiftTemplates.size(); i-- > 0;) {
    for (const records::RoleCount& rc : pl.ShiftTemplates[i].MustHaveRoles) {
      if (assessment::countsEntry(rc)) firstDemanding[rc.RoleID] = i;
    }
  }
  for (size_t ri = 0; ri < demanded.size(); ++ri) {
    const int64_t role = demanded[ri];
    // A role is skipped when some user holds it or when its required minutes are not positive.
    if (demandedHeld[ri] || assessment::reqMinutesOfRole(demand, role) <= 0) continue;
    const auto found = firstDemanding.find(role);
    // The default place is the payload's shift_templates. It is narrowed to the demanding
    // template's zst_must_have_roles only when the trace holds spots for that template.
    FieldPlace p = fieldPlace(trace.payload, RecordPath{trace, RecordKind::Payload},
                              RecordKind::Payload, "shift_templates");
    if (found != firstDemanding.end() && found->second < trace.templates.size()) {
      p = fieldPlace(trace.templates[found->second],
                     RecordPath{trace, RecordKind::Template, found->second}, RecordKind::Template,
                     "zst_must_have_roles");
    }
    // Role 0 gets extra words, since entries without a role_id count toward it.
    w.add(p.at, p.pointer, "role-without-staff",
          role == 0 ? std::string(i18n::tr(w.lang(),
                                           "role 0 has required demand but no user holds it: its "
                                           "whole demand is a shortfall (role 0 is where entries "
                                           "without a role_id count)"))
                    : i18n::trf(w.lang(),
                                "role {0} has required demand but no user holds it: its whole "
                                "demand is a shortfall",
                                {std::to_string(role)}),
          false);
  }
}

}  // namespace

void holidayWarnings(const records::Payload& pl, const records::DecodeTrace& trace, int64_t year,
                     const ReadAt& doc, Warnings& w) {

  // Holidays beyond the trace's length get empty spots, so fieldPlace still has something to read.
  const records::RecordSpots none;
  // read[i] is the index of the holiday whose entry is taken for holiday i's id; any other value
  // than i means holiday i is dropped.
  const std::vector<size_t> read = calendar::holidayReadForId(pl.Holidays);
  for (size_t i = 0; i < pl.Holidays.size(); ++i) {
    const records::Holiday& h = pl.Holidays[i];
    const records::RecordSpots& spots = i < trace.holidays.size() ? trace.holidays[i] : none;
    const RecordPath self{trace, RecordKind::Holiday, i};
    // For a dropped holiday only the repeat is reported, and the message points at the holiday
    // that is read. Its element offset falls back to 0 when the trace has no spots for it.
    if (read[i] != i) {
      // Nothing else of it is read, so nothing else of it is worded.
      const FieldPlace p = fieldPlace(spots, self, RecordKind::Holiday, "id");
      // TRANSLATORS: {1} is the JSON pointer of the later holiday, "/payload/holidays/3".
      w.add(
          p.at, p.pointer, "repeated-holiday-id",
          i18n::trf(w.lang(),
                    "holiday id {0} is given again at {1}: the tool reads only the last holiday "
                    "of an id, so this one is not read; give each holiday its own id, or "
                    "remove this one",
                    {std::to_string(h.ID),
                     RecordPath{trace, RecordKind::Holiday, read[i]}.at(
                         read[i] < trace.holidays.size() ? trace.holidays[read[i]].element : 0)}));
      continue;
    }
    // An unknown type is reported, but the checks below still run on the kind that holidayKind
    // gives.
    if (!calendar::namesHolidayKind(h.CalculationType)) {
      const FieldPlace p = fieldPlace(spots, self, RecordKind::Holiday, "calculation_type");
      w.add(p.at, p.pointer, "unknown-calculation-type",
            i18n::trf(w.lang(),
                      "calculation_type {0} is neither {1} nor {2} (compared exactly): the tool "
                      "takes the holiday as a fixed date, month {3} day {4}; write one of the two",
                      {quoted(h.CalculationType),
                       quoted(calendar::holidayKindName(calendar::HolidayKind::EasterRelative)),
                       quoted(calendar::holidayKindName(calendar::HolidayKind::Fixed)),
                       std::to_string(h.Month), std::to_string(h.Day)}));
    }
    // Easter-relative holidays get only the offset check; continue skips the fixed-date check.
    if (calendar::holidayKind(h) == calendar::HolidayKind::EasterRelative) {
      easterOffsetWarning(h, spots, self, year, doc, w);
      continue;
    }
    // The date warning is placed at the day when one is written, otherwise at the month.
    const bool hasDay = given(spots, RecordKind::Holiday, "day");
    fixedDateWarning(h, fieldPlace(spots, self, RecordKind::Holiday, hasDay ? "day" : "month"),
                     year, w);
  }
}

void userWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                  const assessment::Demand& demand, const ReadAt& doc, Warnings& w) {

  // `demanded` is sorted, as the binary search in slotOf requires.
  const std::vector<int64_t> demanded = assessment::rolesFromMap(demand);
  std::vector<bool> demandedHeld(demanded.size());
  // Each user's roles are looked up in `demanded` (sorted): 500,000 users in
  // a large month, a search in thousands of roles each. Demanded ids that lie
  // close together (the table at most four entries per demanded role, or
  // 4096) get a table by id instead: position + 1, 0 for a role without
  // demand.
  std::vector<uint32_t> slotById;
  // For example, demanded {100, 102, 150}: lowest is 100, the span 50 is under 4096, so the table
  // has 51 slots. Slot 0 holds 1, slot 2 holds 2 and slot 50 holds 3.
  const uint64_t lowest = demanded.empty() ? 0 : static_cast<uint64_t>(demanded.front());
  const uint64_t longestTable = std::max<uint64_t>(4096, 4 * demanded.size());
  // The span is computed unsigned from the sorted ends, so it cannot be negative.
  if (!demanded.empty() && static_cast<uint64_t>(demanded.back()) - lowest < longestTable) {
    slotById.resize(static_cast<uint64_t>(demanded.back()) - lowest + 1);
    for (size_t k = 0; k < demanded.size(); ++k) {
      slotById[static_cast<uint64_t>(demanded[k]) - lowest] = static_cast<uint32_t>(k + 1);
    }
  }
  // The role's position in `demanded` + 1, or 0.
  const auto slotOf = [&](int64_t role) -> size_t {
    if (!slotById.empty()) {
      // A role below `lowest` wraps to a huge unsigned d, fails the bounds test and yields 0, just
      // like a role above the table.
      const uint64_t d = static_cast<uint64_t>(role) - lowest;
      return d < slotById.size() ? slotById[d] : 0;
    }
    // Without a table, a binary search gives the same position + 1, or 0.
    const auto found = std::lower_bound(demanded.begin(), demanded.end(), role);
    return found == demanded.end() || *found != role
               ? 0
               : static_cast<size_t>(found - demanded.begin()) + 1;
  };
  // One counter runs across both loops below, so roster entries follow Users in the same numbering
  // that trace.users uses.
  size_t index = 0;
  // As the capacity step reads them: Users, then the roster.
  // Runs once per user (500,000 in a large month): the words and the
  // pointer are made only for a user who gets a warning.
  const auto check = [&](const int64_t* roles, size_t roleCount, double hours) {
    const size_t i = index++;
    // A user beyond the trace is placed at the payload's element.
    const uint64_t at = i < trace.users.size() ? trace.users[i] : trace.payload.element;
    const assessment::HoursUse use = assessment::hoursUse(hours);
    // w.wants is asked first, so the pointer and words are built only for users who will be
    // reported.
    if (use != assessment::HoursUse::AsWritten && w.wants(hoursCode(use), at)) {
      hoursWarning(use, doc, at, RecordPath{trace, RecordKind::User, i}.at(at), w);
    }
    bool holdsDemanded = false;
    for (size_t r = 0; r < roleCount; ++r) {
      const size_t slot = slotOf(roles[r]);
      if (slot == 0) continue;
      // These flags, made complete by both loops, are what roleWarnings reads to find roles nobody
      // holds.
      demandedHeld[slot - 1] = true;
      holdsDemanded = true;
    }
    // With no demanded roles at all, no user is reported for lacking one.
    if (demanded.empty() || holdsDemanded || !w.wants("user-without-demanded-role", at)) return;
    w.add(at, RecordPath{trace, RecordKind::User, i}.at(at), "user-without-demanded-role",
          roleCount == 0
              ? std::string(i18n::tr(w.lang(), "the user holds no role: the user adds no capacity"))
              : i18n::trf(w.lang(),
                          "the user holds no role that has demand (roles {0}): the user adds no "
                          "capacity",
                          {joinIds(roles, roleCount)}),
          false);
  };
  for (const records::User& u : pl.Users) check(u.Roles.data(), u.Roles.size(), u.RequiredHoursPerWeek);
  for (size_t i = 0; i < records::rosterSize(pl.Roster); ++i) {
    const std::span<const int64_t> roles = records::rolesOf(pl.Roster, i);
    check(roles.data(), roles.size(), pl.Roster.hours[i]);
  }
  // This must run after both loops, when every held role has been marked.
  roleWarnings(pl, trace, demand, demanded, demandedHeld, w);
}

}  // namespace capacity::check
