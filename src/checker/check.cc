#include "checker/check.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "assessment/capacity.h"
#include "assessment/demand.h"
#include "calendar/gregorian.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "calendar/shift.h"
#include "common/arith.h"
#include "records/json_writer.h"
#include "records/records.h"

namespace capacity::check {

namespace {

using json::ErrorKind;
using json::Expected;
using records::RecordKind;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A byte as a person reads it in a message: 'x' when printable, else 0xNN.
std::string byteName(int byte) {
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "byte 0x";
  out += kHex[(byte >> 4) & 0xF];
  out += kHex[byte & 0xF];
  return out;
}

// What a value starting with `byte` is.
std::string foundName(int byte) {
  switch (byte) {
    case '"': return "a string";
    case 't':
    case 'f': return "true or false";
    case 'n': return "null";
    case '[': return "an array";
    case '{': return "an object";
    default: return "a number";
  }
}

std::string expectedName(Expected expected) {
  switch (expected) {
    case Expected::Integer: return "an integer (digits without quotes, fraction or exponent)";
    case Expected::Number: return "a number (without quotes)";
    case Expected::Text: return "a string in double quotes";
    case Expected::Bool: return "true or false";
    case Expected::Array: return "an array (or null)";
    case Expected::Object: return "an object (or null)";
    case Expected::ObjectOrNull: return "an object (or null)";
    case Expected::None: break;
  }
  return "a value";
}

std::string recordName(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return "the document";
    case RecordKind::Payload: return "the payload";
    case RecordKind::User: return "a user";
    case RecordKind::Template: return "a shift template";
    case RecordKind::RoleCount: return "a role count";
    case RecordKind::Holiday: return "a holiday";
  }
  return "a record";
}

std::string numberText(double value) {
  std::string out;
  if (!records::appendJsonDouble(out, value)) out = "?";
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = json::foldAscii(c);
  return out;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The field of `record` whose key lies closest to `key` after case folding,
// if one lies within a small edit distance (at most 2, and less than half
// the key).
std::optional<std::string> closestKey(RecordKind record, std::string_view key) {
  if (key.size() > 64) return std::nullopt;
  const std::string folded = lowerAscii(key);
  std::optional<std::string> best;
  size_t bestDistance = 3;
  for (const json::KeyName& k : records::fieldKeys(record)) {
    const std::string_view name(k.text, k.length);
    const size_t dist = editDistance(folded, name);
    if (dist < bestDistance && dist * 2 < name.size()) {
      bestDistance = dist;
      best = std::string(name);
    }
  }
  return best;
}

bool isListField(std::string_view name) {
  static const std::string_view kLists[] = {
      "users",       "shift_templates", "holidays",           "roles",
      "holiday_ids", "department_ids",  "zst_must_have_roles", "zst_nice_to_have_roles"};
  return std::find(std::begin(kLists), std::end(kLists), name) != std::end(kLists);
}

std::string fieldName(RecordKind record, int field) {
  const json::KeyName& k = records::fieldKeys(record)[static_cast<size_t>(field)];
  return std::string(k.text, k.length);
}

int fieldIndex(RecordKind record, std::string_view name) {
  const auto keys = records::fieldKeys(record);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::string_view(keys[i].text, keys[i].length) == name) return static_cast<int>(i);
  }
  return -1;
}

std::string place(const json::Position& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// --- Rejected documents ------------------------------------------------------

Finding errorFinding(const json::Error& e, const records::DecodeTrace& trace) {
  Finding f;
  f.severity = Severity::Error;
  f.line = trace.failedAt.line;
  f.column = trace.failedAt.column;
  f.pointer = records::currentPointer(trace);
  const bool atTop = trace.track.open.empty() && trace.depth == 0;
  switch (e.kind) {
    case ErrorKind::ReadError:
      f.code = "read-error";
      f.message = std::string("cannot read: ") + std::strerror(e.readErrno);
      break;
    case ErrorKind::EndOfInput:
      f.code = "end-of-input";
      if (trace.track.open.empty()) {
        f.message = "the document ends before its value is complete";
      } else {
        const json::OpenContainer& open = trace.track.open.back();
        f.message = std::string("the document ends early: the ") +
                    (open.bracket == '{' ? "object" : "array") + " opened at " + place(open.at) +
                    " is not closed";
        if (trace.track.open.size() > 1) {
          f.message += " (" + std::to_string(trace.track.open.size()) + " are still open)";
        }
      }
      break;
    case ErrorKind::ExpectedValue:
      if (atTop && e.offset == 0 && e.byte == 0xEF) {
        f.code = "byte-order-mark";
        f.message =
            "a byte-order mark (EF BB BF) stands before the document; only spaces, tabs, line "
            "feeds and carriage returns may precede it";
      } else if (atTop) {
        f.code = "bytes-before-document";
        f.message = "unexpected " + byteName(e.byte) +
                    " before the document; it must start with '{' (or be null), after spaces, "
                    "tabs, line feeds and carriage returns only";
      } else {
        f.code = "syntax-error";
        f.message = "unexpected " + byteName(e.byte) +
                    "; a value (object, array, string, number, true, false or null) belongs here";
      }
      break;
    case ErrorKind::ExpectedKey:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) + "; a member starts with its key in double quotes";
      break;
    case ErrorKind::ExpectedColon:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) + "; a colon belongs after the key";
      break;
    case ErrorKind::ExpectedCommaOrBrace:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) + "; a comma or '}' belongs after a member";
      break;
    case ErrorKind::ExpectedCommaOrBracket:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) + "; a comma or ']' belongs after an element";
      break;
    case ErrorKind::BadLiteral:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) +
                  " in a literal; the literals are true, false and null, in lowercase";
      break;
    case ErrorKind::BadNumber:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) +
                  " in a number; a digit belongs here (numbers look like -12, 0.5 or 1e3)";
      break;
    case ErrorKind::BadEscape:
      f.code = "syntax-error";
      f.message = "unexpected " + byteName(e.byte) +
                  " in an escape; the escapes are \\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\u with four "
                  "hex digits";
      break;
    case ErrorKind::ControlInString:
      f.code = "syntax-error";
      f.message = "control character " + byteName(e.byte) +
                  " inside a string; write it as an escape (\\n, \\t or \\u00XX)";
      break;
    case ErrorKind::TooDeep:
      f.code = "too-deep";
      f.message = "more than " + std::to_string(json::kMaxDepth) +
                  " arrays and objects are open here; the tool accepts at most " +
                  std::to_string(json::kMaxDepth) + " levels";
      break;
    case ErrorKind::WrongType:
      if (e.expected == Expected::ObjectOrNull) {
        f.code = "not-an-object";
        f.message = "the document is " + foundName(e.byte) + "; it must be an object (or null)";
      } else {
        f.code = "wrong-type";
        f.message = "found " + foundName(e.byte) + "; expected " + expectedName(e.expected);
        if (e.byte == '"' && (e.expected == Expected::Integer || e.expected == Expected::Number)) {
          f.message += "; quoted numbers are not accepted";
        }
      }
      break;
    case ErrorKind::NotAnInteger:
      f.code = "not-an-integer";
      f.message = (trace.track.token.empty() ? std::string("the number") : trace.track.token) +
                  " is not a whole number; integer fields take digits only, without fraction or "
                  "exponent";
      break;
    case ErrorKind::IntegerOutOfRange:
      f.code = "integer-out-of-range";
      f.message = (trace.track.token.empty() ? std::string("the number") : trace.track.token) +
                  " lies outside the signed 64-bit range (-9223372036854775808 to "
                  "9223372036854775807)";
      break;
    case ErrorKind::NumberOutOfRange:
      f.code = "number-out-of-range";
      f.message = (trace.track.token.empty() ? std::string("the number") : trace.track.token) +
                  " lies beyond the range of a double (magnitudes up to about 1.8e308)";
      break;
    case ErrorKind::None:
      f.code = "rejected";
      f.message = "the document is not accepted";
      break;
  }
  return f;
}

// --- Accepted documents ------------------------------------------------------

struct Warnings {
  std::vector<Finding> list;
  void add(const json::Position& at, std::string pointer, std::string code, std::string message) {
    Finding f;
    f.line = at.line;
    f.column = at.column;
    f.pointer = std::move(pointer);
    f.code = std::move(code);
    f.message = std::move(message);
    list.push_back(std::move(f));
  }
};

void noteWarnings(const records::DecodeTrace& trace, Warnings& w) {
  for (const records::DecodeNote& n : trace.notes) {
    if (n.kind == records::NoteKind::UnknownKey) {
      std::string message = "unknown key " + quoted(n.key) + " in " + recordName(n.record) +
                            " is skipped with its value";
      if (const auto close = closestKey(n.record, n.key)) {
        message += "; did you mean " + quoted(*close) + "?";
      } else if (n.record == RecordKind::Envelope &&
                 fieldIndex(RecordKind::Payload, lowerAscii(n.key)) >= 0) {
        message += "; it belongs inside \"payload\"";
      }
      w.add(n.at, n.pointer, "unknown-key", std::move(message));
    } else {
      const std::string name = fieldName(n.record, n.field);
      std::string message = quoted(n.key) + " gives " + quoted(name) + " again (" +
                            quoted(n.earlierKey) + " at " + place(n.earlierAt) + "); ";
      if (name == "payload") {
        message += "the later object is decoded over the earlier one, members it leaves out keep "
                   "their earlier values";
      } else if (isListField(name)) {
        message += "the later list sets the length and is decoded over the earlier one element "
                   "by element";
      } else {
        message += "the later value counts";
      }
      w.add(n.at, n.pointer, "repeated-key", std::move(message));
    }
  }
}

std::string pointerTo(std::initializer_list<std::string_view> segments) {
  std::string out;
  for (const std::string_view s : segments) {
    out += '/';
    out += s;
  }
  return out;
}

// The place of a field's value, or of its record when the field is absent.
json::Position spotOf(const records::RecordSpots& spots, RecordKind record, std::string_view name) {
  const int i = fieldIndex(record, name);
  if (i >= 0 && static_cast<size_t>(i) < spots.field.size() &&
      spots.field[static_cast<size_t>(i)].line != 0) {
    return spots.field[static_cast<size_t>(i)];
  }
  return spots.element;
}

bool given(const records::RecordSpots& spots, RecordKind record, std::string_view name) {
  const int i = fieldIndex(record, name);
  return i >= 0 && static_cast<size_t>(i) < spots.field.size() &&
         spots.field[static_cast<size_t>(i)].line != 0;
}

std::string joinIds(const std::vector<int64_t>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size() && i < 8; ++i) {
    if (i) out += ", ";
    out += std::to_string(ids[i]);
  }
  if (ids.size() > 8) out += ", ...";
  return out;
}

void templateWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                      const calendar::HolidayTable& holidays, const assessment::Demand& demand,
                      Warnings& w) {
  const std::string base = pointerTo({trace.payloadKey, trace.templatesKey});
  // How often the report lists each data-issue text: once per counted shift.
  std::vector<size_t> perText(demand.issues.distinct.size());
  for (const uint32_t i : demand.issues.order) ++perText[i];
  std::unordered_map<std::string_view, size_t> issueCounts;
  for (size_t i = 0; i < perText.size(); ++i) issueCounts[demand.issues.distinct[i]] += perText[i];
  std::unordered_set<int64_t> templateIds;
  for (const records::ShiftTemplate& t : pl.ShiftTemplates) templateIds.insert(t.ZstID);
  for (size_t i = 0; i < pl.ShiftTemplates.size(); ++i) {
    const records::ShiftTemplate& t = pl.ShiftTemplates[i];
    const records::RecordSpots spots =
        i < trace.templates.size() ? trace.templates[i] : records::RecordSpots{};
    const std::string self = base + "/" + std::to_string(i);
    const auto at = [&](std::string_view name) { return spotOf(spots, RecordKind::Template, name); };
    const auto ptr = [&](std::string_view name) {
      return given(spots, RecordKind::Template, name) ? self + "/" + std::string(name) : self;
    };

    // Clock texts.
    for (const auto& [name, text] : {std::pair<std::string_view, const std::string&>{"zst_start_time", t.ZstStartTime},
                                     std::pair<std::string_view, const std::string&>{"zst_end_time", t.ZstEndTime}}) {
      if (calendar::hhmmToParts(text).ok) continue;
      std::string message = text.empty() ? "no " + quoted(name)
                                         : quoted(name) + " " + quoted(text) +
                                               " is no clock time HH:MM from 00:00 to 23:59";
      message += ": the template counts on no day";
      w.add(at(name), ptr(name), "bad-clock-text", std::move(message));
    }

    // Staffing counts.
    if (t.ZstMinWorkers < 0) {
      w.add(at("zst_min_workers"), ptr("zst_min_workers"), "negative-min-workers",
            "zst_min_workers " + std::to_string(t.ZstMinWorkers) + " is negative: counted as 0");
    }
    int64_t sumMust = 0;
    for (const records::RoleCount& rc : t.MustHaveRoles) sumMust = wrapAdd(sumMust, rc.Count);
    const int64_t minW = std::max<int64_t>(t.ZstMinWorkers, 0);
    if (sumMust > minW) {
      const auto listed = issueCounts.find(assessment::dataIssueText(t, sumMust, minW));
      const size_t shifts = listed == issueCounts.end() ? 0 : listed->second;
      if (shifts > 0) {
        w.add(at("zst_must_have_roles"), ptr("zst_must_have_roles"), "must-have-above-min-workers",
              "must-have counts add up to " + std::to_string(sumMust) + ", above zst_min_workers " +
                  std::to_string(minW) + ": the report lists a data issue for each of its " +
                  std::to_string(shifts) + " shift" + (shifts == 1 ? "" : "s"));
      }
    }
    for (const auto& [name, list] :
         {std::pair<std::string_view, const std::vector<records::RoleCount>&>{"zst_must_have_roles", t.MustHaveRoles},
          std::pair<std::string_view, const std::vector<records::RoleCount>&>{"zst_nice_to_have_roles", t.NiceToHaveRoles}}) {
      for (size_t j = 0; j < list.size(); ++j) {
        if (list[j].Count >= 0) continue;
        w.add(at(name), ptr(name) + "/" + std::to_string(j), "negative-count",
              "count " + std::to_string(list[j].Count) + " of role " +
                  std::to_string(list[j].RoleID) + " is negative: the entry adds no demand");
      }
    }

    // Day mask (templates outside holiday mode run by it).
    if (!t.ZstHolidayMode) {
      const uint64_t mask = static_cast<uint64_t>(t.ZstDayMask);
      if ((mask & 127u) == 0) {
        w.add(at("zst_day_mask"), ptr("zst_day_mask"), "day-mask-no-weekday",
              given(spots, RecordKind::Template, "zst_day_mask")
                  ? "zst_day_mask " + std::to_string(t.ZstDayMask) +
                        " selects no weekday (Mon=1 ... Sun=64): the template runs on no day"
                  : std::string("no zst_day_mask: the template runs on no day"));
      } else if ((mask & ~uint64_t{127}) != 0) {
        w.add(at("zst_day_mask"), ptr("zst_day_mask"), "day-mask-high-bits",
              "zst_day_mask " + std::to_string(t.ZstDayMask) +
                  " has bits above Sunday (64); they are ignored, the weekdays are " +
                  std::to_string(mask & 127u));
      }
    }

    // Holiday variants: holiday mode with a parent runs only on its holidays.
    if (t.ZstHolidayMode && t.ZstParentTemplateID) {
      if (t.HolidayIds.empty()) {
        w.add(at("holiday_ids"), ptr("holiday_ids"), "variant-without-holidays",
              "a holiday variant of template " + std::to_string(*t.ZstParentTemplateID) +
                  " without holiday_ids: it runs on no day and replaces its parent on none");
      }
      for (size_t j = 0; j < t.HolidayIds.size(); ++j) {
        if (holidays.count(t.HolidayIds[j]) != 0) continue;
        w.add(at("holiday_ids"), ptr("holiday_ids") + "/" + std::to_string(j),
              "unknown-holiday-id",
              "holiday id " + std::to_string(t.HolidayIds[j]) + " names no holiday: it is ignored");
      }
    }
  }
}

void holidayWarnings(const records::Payload& pl, const records::DecodeTrace& trace, int64_t year,
                     Warnings& w) {
  const std::string base = pointerTo({trace.payloadKey, trace.holidaysKey});
  for (size_t i = 0; i < pl.Holidays.size(); ++i) {
    const records::Holiday& h = pl.Holidays[i];
    const records::RecordSpots spots =
        i < trace.holidays.size() ? trace.holidays[i] : records::RecordSpots{};
    const std::string self = base + "/" + std::to_string(i);
    const auto at = [&](std::string_view name) { return spotOf(spots, RecordKind::Holiday, name); };
    const auto ptr = [&](std::string_view name) {
      return given(spots, RecordKind::Holiday, name) ? self + "/" + std::string(name) : self;
    };
    if (h.CalculationType == "easter_relative") continue;
    if (!h.CalculationType.empty() && h.CalculationType != "fixed") {
      w.add(at("calculation_type"), ptr("calculation_type"), "unknown-calculation-type",
            "calculation_type " + quoted(h.CalculationType) +
                " is not \"easter_relative\" (compared exactly): the holiday is a fixed date, "
                "month " + std::to_string(h.Month) + " day " + std::to_string(h.Day));
    }
    const bool validMonth = h.Month >= 1 && h.Month <= 12;
    if (validMonth && h.Day >= 1 && h.Day <= calendar::daysInMonth(year, h.Month)) continue;
    std::string message = "month " + std::to_string(h.Month) + " day " + std::to_string(h.Day) +
                          " is no date in " + std::to_string(year);
    if (h.Month == 2 && h.Day == 29) {
      message = "29 February does not exist in " + std::to_string(year) +
                ": the holiday falls on no day that year";
    } else if (const auto date = calendar::holidayDateInYear(h, year)) {
      const calendar::CivilFields c = calendar::readFields(*date);
      message += ": the tool counts on to " + std::to_string(c.day) + " " +
                 std::string(calendar::monthName(c.month)) + " " + std::to_string(c.year);
    }
    w.add(given(spots, RecordKind::Holiday, "day") ? at("day") : at("month"),
          given(spots, RecordKind::Holiday, "day") ? ptr("day") : ptr("month"),
          "holiday-date-does-not-exist", std::move(message));
  }
}

}  // namespace

FileCheck checkDocument(const records::ByteSource& source,
                        const calendar::Zone& zone, const calendar::Instant& current) {
  FileCheck out;
  records::DecodeTrace trace;
  records::InputEnvelope env;
  json::Error failure;
  const records::DecodeOutcome outcome = records::decodeEnvelopeTraced(source, env, trace, failure);
  if (outcome == records::DecodeOutcome::Failed) {
    out.findings.push_back(errorFinding(failure, trace));
    return out;
  }
  out.accepted = true;
  Warnings w;
  noteWarnings(trace, w);
  const json::Position start = trace.document.line != 0 ? trace.document : json::Position{0, 1, 1};

  // The envelope and the payload.
  const records::Payload& pl = env.Payload;
  const bool hasPayload = given(trace.envelope, RecordKind::Envelope, "payload") &&
                          trace.payload.element.line != 0;
  if (outcome == records::DecodeOutcome::NoInput || trace.envelope.element.line == 0) {
    w.add(start, "", "no-payload",
          "the document is empty (or null): the tool assesses an empty current month");
  } else if (!hasPayload) {
    w.add(start, "", "no-payload",
          "no \"payload\": the tool assesses an empty current month with no demand");
  } else {
    const json::Position at = trace.payload.element;
    const std::string ptr = pointerTo({trace.payloadKey});
    if (pl.Year <= 0 || pl.Month < 1 || pl.Month > 12) {
      w.add(at, ptr, "no-month",
            "year " + std::to_string(pl.Year) + " and month " + std::to_string(pl.Month) +
                " name no month: the tool assesses the current month");
    }
    if (pl.ShiftTemplates.empty()) {
      w.add(at, ptr, "no-shift-templates",
            "no shift templates: the report will show no demand and every coverage at 1");
    }
  }

  // The run's own steps, as far as the warnings need them.
  const calendar::MonthWindow window = calendar::monthWindow(pl.Year, pl.Month, zone, current);
  const std::vector<calendar::Instant> weekStarts = calendar::weekStarts(window);
  const calendar::HolidayTable holidays = calendar::buildHolidayTable(pl.Holidays);
  const assessment::Demand demand =
      assessment::accumulateDemand(pl.ShiftTemplates, holidays, window, weekStarts, zone);
  const std::vector<int64_t> demanded = assessment::rolesFromMap(demand);

  templateWarnings(pl, trace, holidays, demand, w);
  holidayWarnings(pl, trace, calendar::readFields(window.start).year, w);

  // Users: as the capacity step reads them (Users, then the roster).
  const std::string usersBase = pointerTo({trace.payloadKey, trace.usersKey});
  std::vector<bool> demandedHeld(demanded.size());
  size_t index = 0;
  const auto userWarnings = [&](const int64_t* roles, size_t roleCount, double hours) {
    const json::Position at =
        index < trace.users.size() ? trace.users[index] : trace.payload.element;
    const auto ptr = [&] { return usersBase + "/" + std::to_string(index); };
    const int64_t target = assessment::weeklyTargetMinutes(hours);
    if (target != roundToInt64(hours * 60.0)) {
      w.add(at, ptr(), hours < 0 ? "negative-hours" : "default-hours",
            hours == 0 ? std::string("no weekly hours (missing or 0): the user is counted with "
                                     "38.5 hours")
                       : "required_hours_per_week " + numberText(hours) +
                             " gives no positive minutes: the user is counted with 38.5 hours");
    }
    bool holdsDemanded = false;
    for (size_t r = 0; r < roleCount; ++r) {
      const auto at = std::lower_bound(demanded.begin(), demanded.end(), roles[r]);
      if (at == demanded.end() || *at != roles[r]) continue;
      demandedHeld[static_cast<size_t>(at - demanded.begin())] = true;
      holdsDemanded = true;
    }
    if (!demanded.empty() && !holdsDemanded) {
      w.add(at, ptr(), "user-without-demanded-role",
            roleCount == 0 ? std::string("the user holds no role: the user adds no capacity")
                           : "the user holds no role that has demand (roles " +
                                 joinIds(std::vector<int64_t>(roles, roles + roleCount)) +
                                 "): the user adds no capacity");
    }
    ++index;
  };
  for (const records::User& u : pl.Users) userWarnings(u.Roles.data(), u.Roles.size(), u.RequiredHoursPerWeek);
  for (size_t i = 0; i < records::rosterSize(pl.Roster); ++i) {
    const std::span<const int64_t> roles = records::rolesOf(pl.Roster, i);
    userWarnings(roles.data(), roles.size(), pl.Roster.hours[i]);
  }

  // Roles with required demand that nobody holds, placed at the first
  // template that demands them.
  std::unordered_map<int64_t, size_t> firstDemanding;
  for (size_t i = pl.ShiftTemplates.size(); i-- > 0;) {
    for (const records::RoleCount& rc : pl.ShiftTemplates[i].MustHaveRoles) {
      if (rc.Count > 0) firstDemanding[rc.RoleID] = i;
    }
  }
  for (size_t ri = 0; ri < demanded.size(); ++ri) {
    const int64_t role = demanded[ri];
    if (demandedHeld[ri] || assessment::reqMinutesOfRole(demand, role) <= 0) continue;
    const auto found = firstDemanding.find(role);
    const size_t first = found == firstDemanding.end() ? pl.ShiftTemplates.size() : found->second;
    json::Position at = trace.payload.element;
    std::string ptr = pointerTo({trace.payloadKey, trace.templatesKey});
    if (first < pl.ShiftTemplates.size() && first < trace.templates.size()) {
      at = spotOf(trace.templates[first], RecordKind::Template, "zst_must_have_roles");
      ptr += "/" + std::to_string(first) + "/zst_must_have_roles";
    }
    w.add(at, ptr, "role-without-staff",
          "role " + std::to_string(role) +
              " has required demand but no user holds it: its whole demand is a shortfall");
  }

  if (trace.trailing.line != 0) {
    w.add(trace.trailing, "", "text-after-document",
          "text after the document is ignored (the tool reads the first value only)");
  }

  std::stable_sort(w.list.begin(), w.list.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  out.findings = std::move(w.list);
  return out;
}

}  // namespace capacity::check
