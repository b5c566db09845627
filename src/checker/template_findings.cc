// Warnings about shift templates: what the day loop makes of each one, as
// assessment/template_rules.h states it, in a planner's words.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "assessment/template_rules.h"
#include "calendar/shift.h"
#include "checker/findings.h"

namespace capacity::check {

namespace {

using assessment::TemplateKind;
using records::RecordKind;

// The templates under one zst_id, by kind: whether a variant naming the id
// as its parent displaces any of them.
struct IdKinds {
  // Set when some template under this id has a kind that assessment::displaceable accepts;
  // holidayMode is set for every other kind. Repeated zst_ids can set both.
  bool plain = false;
  bool holidayMode = false;
};

// Bundles one template with its kind, the offsets where its fields were written and its record
// path, so each warning can point at the key the month actually wrote. It holds references only,
// and is built afresh for each template in templateWarnings.
struct TemplateContext {
  const records::ShiftTemplate& t;
  TemplateKind kind;
  const records::RecordSpots& spots;
  RecordPath self;
  const ReadAt& doc;
  // When the key was not written, fieldPlace answers the record element's own offset and pointer
  // instead.
  FieldPlace place(std::string_view name) const {
    return fieldPlace(spots, self, RecordKind::Template, name);
  }
  // True only when the month wrote the key; a value the decoder filled in by default does not
  // count.
  bool has(std::string_view name) const { return given(spots, RecordKind::Template, name); }
  // Element `index` of the list field `name`, found again in the document;
  // with `member`, that member of the element (a role count's "count").
  FieldPlace element(std::string_view name, size_t index,
                     std::optional<std::string_view> member = std::nullopt) const {
    FieldPlace p = place(name);
    // Without the key in the document there is no list to search, so the place of the field itself
    // is answered.
    if (!has(name)) return p;
    // If the element cannot be found again, the whole list's place stands rather than a wrong
    // element.
    const auto at = locateElement(doc, p.at, index);
    if (!at) return p;
    p.at = *at;
    // For example, the third must-have entry gives ".../zst_must_have_roles/2".
    p.pointer += "/" + std::to_string(index);
    if (!member) return p;
    // The member's key goes into the pointer as the document spells it (value->key), escaped by
    // appendPointerSegment, giving for example ".../2/count".
    const auto value = locateMember(doc, *at, RecordKind::RoleCount, *member);
    if (!value) return p;
    p.at = value->offset;
    p.pointer += '/';
    records::appendPointerSegment(p.pointer, value->key);
    return p;
  }
};

// A variant whose parent is a Plain template and which names a holiday:
// on those days the parent does not run.
bool displacesParent(const TemplateContext& c, const std::unordered_map<int64_t, IdKinds>& ids,
                     const calendar::HolidayTable& holidays) {
  // Only holiday variants can displace a parent.
  if (c.kind != TemplateKind::HolidayVariant) return false;
  // The parent id is dereferenced unchecked; this relies on the HolidayVariant kind coming with
  // one, as kindWarnings does too.
  const auto parent = ids.find(*c.t.ZstParentTemplateID);
  // An unknown id, or one held only by holiday-mode templates, is never displaced. An id that also
  // has a plain template still counts as displaced.
  if (parent == ids.end() || !parent->second.plain) return false;
  // One known holiday is enough. Unknown holiday ids are reported separately by kindWarnings.
  for (const int64_t h : c.t.HolidayIds) {
    if (holidays.count(h) != 0) return true;
  }
  return false;
}

// Each of the two clock fields is checked on its own, so one template can get two bad-clock-text
// warnings.
void clockWarnings(const TemplateContext& c, bool displaces, Warnings& w) {
  const std::pair<std::string_view, const std::string&> clocks[] = {
      {"zst_start_time", c.t.ZstStartTime}, {"zst_end_time", c.t.ZstEndTime}};
  for (const auto& [name, text] : clocks) {
    if (calendar::hhmmToParts(text).ok) continue;
    const i18n::Language lang = w.lang();
    // TRANSLATORS: {0} is a key of the month, zst_start_time or zst_end_time.
    std::string message = text.empty()
                              ? i18n::trf(lang, "no {0}: the template counts on no day", {name})
                              : i18n::trf(lang,
                                          "{0} {1} is no clock time HH:MM from 00:00 to "
                                          "23:59: the template counts on no day",
                                          {name, quoted(text)});
    // A displacing variant with a bad clock still stops its parent on its holidays, so the message
    // adds that neither template counts there.
    if (displaces) {
      message += i18n::trf(lang,
                           ", yet as a holiday variant it still replaces template {0} on its "
                           "holidays, so neither counts there",
                           {std::to_string(*c.t.ZstParentTemplateID)});
    }
    message += i18n::tr(lang, "; write the time as two-digit hours and minutes, such as \"07:30\"");
    const FieldPlace p = c.place(name);
    w.add(p.at, p.pointer, "bad-clock-text", std::move(message));
  }
}

void staffingWarnings(const TemplateContext& c, const std::unordered_map<std::string_view,
                      size_t>& issueCounts, Warnings& w) {
  const records::ShiftTemplate& t = c.t;
  const i18n::Language lang = w.lang();
  // If effectiveMinWorkers changes the written value, the minimum is reported as negative and
  // counted as 0, as the message says.
  const int64_t minW = assessment::effectiveMinWorkers(t.ZstMinWorkers);
  if (minW != t.ZstMinWorkers) {
    const FieldPlace p = c.place("zst_min_workers");
    w.add(p.at, p.pointer, "negative-min-workers",
          i18n::trf(lang,
                    "zst_min_workers {0} is negative: the tool counts it as 0; write 0 or the "
                    "real minimum",
                    {std::to_string(t.ZstMinWorkers)}));
  }
  const int64_t sumMust = assessment::countedMustHaveSum(t);
  // The sum is compared with the effective minimum, not the written one.
  if (assessment::breaksMinimum(sumMust, minW)) {
    // The key is the exact text the report uses for this issue, so the warning appears only when
    // the report listed it. The count of that text gives the number of shifts for the plural.
    const auto listed = issueCounts.find(assessment::dataIssueText(t, sumMust, minW));
    const size_t shifts = listed == issueCounts.end() ? 0 : listed->second;
    if (shifts > 0) {
      // A template that produced no counted shift gets no warning even when its sum exceeds the
      // minimum. The trailing false passes affectsFigures as false, since the demand is counted as
      // written. Example: minimum 3 and must-haves 2+3 give "raise zst_min_workers to 5".
      const FieldPlace p = c.place("zst_must_have_roles");
      // A minimum not given (a misspelt key, say) is 0 to the tool: said as
      // missing, not as if the month had written 0.
      const std::string sum = std::to_string(sumMust);
      const std::string minimum =
          c.has("zst_min_workers")
              ? i18n::trf(lang, "must-have counts add up to {0}, above zst_min_workers {1}",
                          {sum, std::to_string(minW)})
              : i18n::trf(lang,
                          "must-have counts add up to {0}, and zst_min_workers is missing, "
                          "which the tool takes as 0",
                          {sum});
      // TRANSLATORS: {0} is the sentence before, "must-have counts add up to 5, ...".
      w.add(p.at, p.pointer, "must-have-above-min-workers",
            i18n::trnf(lang,
                       "{0}: the report lists a data issue for its one shift (the demand is "
                       "counted as written); raise zst_min_workers to {2} or lower the counts",
                       "{0}: the report lists a data issue for each of its {1} shifts (the demand "
                       "is counted as written); raise zst_min_workers to {2} or lower the counts",
                       shifts, {minimum, std::to_string(shifts), sum}),
            false);
    }
  }
  // Both role lists are checked the same way, each negative entry separately.
  const std::pair<std::string_view, const std::vector<records::RoleCount>&> lists[] = {
      {"zst_must_have_roles", t.MustHaveRoles}, {"zst_nice_to_have_roles", t.NiceToHaveRoles}};
  for (const auto& [name, list] : lists) {
    for (size_t j = 0; j < list.size(); ++j) {
      if (list[j].Count >= 0) continue;
      // The warning points at the entry's count member, such as
      // ".../zst_nice_to_have_roles/0/count".
      const FieldPlace p = c.element(name, j, "count");
      w.add(p.at, p.pointer, "negative-count",
            i18n::trf(lang,
                      "count {0} of role {1} is negative: the entry adds no demand; write the "
                      "number of staff it needs",
                      {std::to_string(list[j].Count), std::to_string(list[j].RoleID)}));
    }
  }
}

void dayMaskWarnings(const TemplateContext& c, Warnings& w) {
  // Kinds that do not read the day mask get no day-mask warning at all.
  if (!assessment::readsDayMask(c.kind)) return;
  const int64_t mask = c.t.ZstDayMask;
  // Only the seven weekday bits survive; the message names them Monday=1 up to Sunday=64.
  const uint8_t days = assessment::weekdayBits(mask);
  const FieldPlace p = c.place("zst_day_mask");
  const i18n::Language lang = w.lang();
  // Zero weekdays is worded as "no zst_day_mask" when the key was absent, and as the written
  // number otherwise (such as 128).
  if (days == 0) {
    const std::string mask0 =
        c.has("zst_day_mask")
            ? i18n::trf(lang, "zst_day_mask {0} selects no weekday", {std::to_string(mask)})
            : std::string(i18n::tr(lang, "no zst_day_mask"));
    // TRANSLATORS: {0} is "zst_day_mask 128 selects no weekday" or "no zst_day_mask".
    w.add(p.at, p.pointer, "day-mask-no-weekday",
          i18n::trf(lang,
                    "{0}: the template runs on no day; add the weekdays' bits (Monday=1, "
                    "Tuesday=2, Wednesday=4, Thursday=8, Friday=16, Saturday=32, Sunday=64), "
                    "such as 31 for Monday to Friday",
                    {mask0}));
  } else if (static_cast<uint64_t>(mask) != days) {
    // Reached when the mask has bits beyond the weekdays. Example: 159 is 128+31, so the template
    // runs Monday to Friday and the message suggests 31.
    w.add(p.at, p.pointer, "day-mask-high-bits",
          i18n::trf(lang,
                    "zst_day_mask {0} has bits above Sunday (64), which are not read: the "
                    "template runs on {1}; write {2}",
                    {std::to_string(mask), weekdayNames(days, lang), std::to_string(days)}));
  }
}

void kindWarnings(const TemplateContext& c, const std::unordered_map<int64_t, IdKinds>& ids,
                  const calendar::HolidayTable& holidays, Warnings& w) {
  const records::ShiftTemplate& t = c.t;
  const i18n::Language lang = w.lang();
  // A plain template ignores both its parent id and its holiday ids, so each one it wrote gets its
  // own warning.
  if (c.kind == TemplateKind::Plain) {
    if (t.ZstParentTemplateID) {
      const FieldPlace p = c.place("zst_parent_template_id");
      w.add(p.at, p.pointer, "unused-parent",
            i18n::trf(lang,
                      "zst_parent_template_id {0} is not read: the template is not in holiday "
                      "mode, so it runs by its day mask and replaces no template; set "
                      "\"zst_holiday_mode\": true to make it a holiday variant, or remove the id",
                      {std::to_string(*t.ZstParentTemplateID)}));
    }
    if (!t.HolidayIds.empty()) {
      const FieldPlace p = c.place("holiday_ids");
      w.add(p.at, p.pointer, "unused-holiday-ids",
            std::string(i18n::tr(
                lang,
                "holiday_ids are not read: the template is not in holiday mode, so it runs by its "
                "day mask, holidays included; set \"zst_holiday_mode\": true and name its parent "
                "to run it on these holidays instead of the parent, or remove the ids")));
    }
    // Plain templates get no parent or holiday-id checks below.
    return;
  }
  if (c.kind == TemplateKind::EveryDay) {
    const FieldPlace p = c.place("zst_holiday_mode");
    // The unread fields are mentioned only when the month wrote holiday ids or a day mask.
    const bool unread = !t.HolidayIds.empty() || c.has("zst_day_mask");
    w.add(p.at, p.pointer, "holiday-mode-without-parent",
          std::string(unread ? i18n::tr(lang,
                                        "holiday mode without a parent: it runs every day "
                                        "(holiday_ids and zst_day_mask unread); name its parent "
                                        "in zst_parent_template_id, or set zst_holiday_mode false")
                             : i18n::tr(lang,
                                        "holiday mode without a parent: it runs every day; name "
                                        "its parent in zst_parent_template_id, or set "
                                        "zst_holiday_mode false")));
    return;
  }
  // Only holiday variants reach this point; the parent id is read unchecked, as in
  // displacesParent.
  const int64_t parent = *t.ZstParentTemplateID;
  const auto found = ids.find(parent);
  const FieldPlace pp = c.place("zst_parent_template_id");
  // The map holds every template's id from the first pass, so a parent listed later in the month
  // is still found.
  if (found == ids.end()) {
    w.add(pp.at, pp.pointer, "unknown-parent",
          i18n::trf(lang,
                    "zst_parent_template_id {0} names no template: the variant runs on its "
                    "holidays and replaces nothing; write the zst_id of the template it stands "
                    "in for",
                    {std::to_string(parent)}));
  } else if (!found->second.plain) {
    // Every template under this id is in holiday mode (plain is false), so none can be displaced.
    w.add(pp.at, pp.pointer, "parent-never-replaced",
          i18n::trf(lang,
                    "template {0} is itself in holiday mode, and such a template is never "
                    "replaced: on the variant's holidays both count; name a template that is not "
                    "in holiday mode",
                    {std::to_string(parent)}));
  }
  const FieldPlace hp = c.place("holiday_ids");
  // The empty-list warning does not stop the loop below, which then simply does nothing.
  if (t.HolidayIds.empty()) {
    w.add(hp.at, hp.pointer, "variant-without-holidays",
          i18n::trf(lang,
                    "a holiday variant of template {0} without holiday_ids: it runs on no day "
                    "and replaces its parent on none; list the ids of its holidays",
                    {std::to_string(parent)}));
  }
  // Each unknown id gets its own warning, placed at its element, such as ".../holiday_ids/1".
  for (size_t j = 0; j < t.HolidayIds.size(); ++j) {
    if (holidays.count(t.HolidayIds[j]) != 0) continue;
    const FieldPlace p = c.element("holiday_ids", j);
    w.add(p.at, p.pointer, "unknown-holiday-id",
          i18n::trf(lang,
                    "holiday id {0} names no holiday: it is not read; add the holiday to "
                    "\"holidays\" or remove the id",
                    {std::to_string(t.HolidayIds[j])}));
  }
}

}  // namespace

void templateWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                      const assessment::MonthRun& run, const ReadAt& doc, Warnings& w) {
  // How often the report lists each data-issue text: once per counted shift.
  const records::RepeatedTexts& issues = run.demand.issues;
  // order holds one index into distinct per listed issue, so counting the indices gives how often
  // each text was listed.
  std::vector<size_t> perText(issues.distinct.size());
  for (const uint32_t i : issues.order) ++perText[i];
  std::unordered_map<std::string_view, size_t> issueCounts;
  // The map's keys are views into run.demand.issues, which outlives this function's use of them.
  for (size_t i = 0; i < perText.size(); ++i) issueCounts[issues.distinct[i]] += perText[i];
  // All templates are classified before any warning is made, so parent lookups do not depend on
  // list order.
  std::unordered_map<int64_t, IdKinds> ids;
  for (const records::ShiftTemplate& t : pl.ShiftTemplates) {
    IdKinds& k = ids[t.ZstID];
    (assessment::displaceable(assessment::templateKind(t)) ? k.plain : k.holidayMode) = true;
  }
  // For templates past the trace's list, empty spots make has() false, and every place falls back
  // to the element.
  const records::RecordSpots none;
  for (size_t i = 0; i < pl.ShiftTemplates.size(); ++i) {
    const records::ShiftTemplate& t = pl.ShiftTemplates[i];
    const TemplateContext c{t, assessment::templateKind(t),
                            i < trace.templates.size() ? trace.templates[i] : none,
                            RecordPath{trace, RecordKind::Template, i}, doc};
    // The four checks run in this order for each template. takeSorted later orders the findings by
    // place, not by this order.
    clockWarnings(c, displacesParent(c, ids, run.holidays), w);
    staffingWarnings(c, issueCounts, w);
    dayMaskWarnings(c, w);
    kindWarnings(c, ids, run.holidays, w);
  }
}

}  // namespace capacity::check
