/*
 * Judges one document by putting it through the run's own traced decoder and month steps,
 * gathering warnings in a Warnings collector. Every checkDocument and checkBytes overload ends in
 * the seven-argument checkDocument, which sets two hooks on the DecodeTrace before decoding:
 * keepNote decides per note whether it is made, and noteSink turns made notes into warnings. A
 * failed decode gives a single error finding. Otherwise payload, template, holiday and user
 * warnings follow runMonth, and the findings end either sorted with exact places or, under
 * Keep::onFile, in FindingRuns that forEachFinding resolves later.
 */
#include "checker/check.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assessment/month_run.h"
#include "calendar/month.h"
#include "checker/finding_runs.h"
#include "checker/findings.h"
#include "records/decode_trace.h"
#include "records/records.h"

namespace capacity::check {

std::string_view emptyDocumentWords(i18n::Language lang) {
  return i18n::tr(lang, "the document is empty (or null): the tool assesses an empty current month");
}

namespace {

using records::RecordKind;

// The envelope and the payload: a month to assess and something to assess
// in it.
void payloadWarnings(const records::InputEnvelope& env, records::DecodeOutcome outcome,
                     const records::DecodeTrace& trace, Warnings& w) {
  // Findings about the document as a whole sit at its first value when the trace saw one (line
  // non-zero), else at byte 0.
  const uint64_t start = trace.document.line != 0 ? trace.document.offset : 0;
  const records::Payload& pl = env.Payload;
  const bool hasPayload = given(trace.envelope, RecordKind::Envelope, "payload") &&
                          trace.payload.element != records::kNowhere;
  const i18n::Language lang = w.lang();
  // No input, or no envelope at all, gets the empty-document words and returns at once, so no
  // month or template finding is stacked on a document that has nothing.
  if (outcome == records::DecodeOutcome::NoInput || trace.envelope.element == records::kNowhere) {
    w.add(start, "", "no-payload", std::string(emptyDocumentWords(lang)));
    return;
  }
  if (!hasPayload) {
    w.add(start, "", "no-payload",
          std::string(i18n::tr(lang,
                               "no \"payload\": the tool assesses an empty current month with no "
                               "demand; put the month's fields inside {\"payload\": {...}}")));
    return;
  }
  const RecordPath self{trace, RecordKind::Payload};
  // The pointer names "year" only when a year was given and no month of it is valid: year 2024
  // with month 13 points at month, year 0 with month 5 points at year.
  if (!calendar::namesMonth(pl.Year, pl.Month)) {
    const bool hasYear = given(trace.payload, RecordKind::Payload, "year");
    const bool yearOk = calendar::namesMonth(pl.Year, 1);
    const FieldPlace p = fieldPlace(trace.payload, self, RecordKind::Payload,
                                    hasYear && !yearOk ? "year" : "month");
    w.add(p.at, p.pointer, "no-month",
          i18n::trf(lang,
                    "year {0} and month {1} name no month: the tool assesses the current month; "
                    "write a year from 1 and a month from 1 to 12",
                    {std::to_string(pl.Year), std::to_string(pl.Month)}));
  }
  if (pl.ShiftTemplates.empty()) {
    const FieldPlace p =
        fieldPlace(trace.payload, self, RecordKind::Payload, "shift_templates");
    w.add(p.at, p.pointer, "no-shift-templates",
          std::string(i18n::tr(
              lang, "no shift templates: the report will show no demand and every coverage at 1")));
  }
}

// The decoder's current JSON Pointer (records::currentPointer), each
// segment escaped again only when it changes: the unknown keys of a month's
// 500,000 users differ in the user's index alone.
class PathPointer {
 public:
  // Rebuilds the pointer string on every call but escapes a segment again only when its key
  // differs from the one cached at that depth; the returned reference is overwritten by the next
  // call.
  const std::string& of(const records::DecodeTrace& trace) {
    // The cache only grows; deeper paths add empty segments, which the key comparison below then
    // fills.
    if (segments_.size() < trace.depth) segments_.resize(trace.depth);
    pointer_.clear();
    for (size_t i = 0; i < trace.depth; ++i) {
      Segment& s = segments_[i];
      if (s.key != trace.path[i]) {
        s.key = trace.path[i];
        s.escaped.clear();
        records::appendPointerSegment(s.escaped, s.key);
      }
      pointer_ += '/';
      pointer_ += s.escaped;
    }
    return pointer_;
  }

 private:
  struct Segment {
    std::string key;
    std::string escaped;
  };
  std::vector<Segment> segments_;
  std::string pointer_;
};

}  // namespace

FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current) {
  CheckedMonth month;
  return checkDocument(source, doc, zone, current, month);
}

FileCheck checkBytes(std::string_view document, const calendar::Zone& zone,
                     const calendar::Instant& current) {
  CheckedMonth month;
  return checkBytes(document, zone, current, month);
}

FileCheck checkBytes(std::string_view document, const calendar::Zone& zone,
                     const calendar::Instant& current, CheckedMonth& month, Keep keep,
                     i18n::Language lang) {
  const records::ByteSource source = json::memorySource(document);
  return checkDocument(source, readAtMemory(document), zone, current, month, keep, lang);
}

FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current,
                        CheckedMonth& month) {
  return checkDocument(source, doc, zone, current, month, Keep{});
}

FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current,
                        CheckedMonth& month, Keep keep, i18n::Language lang) {
  FileCheck out;
  Warnings w(keep, lang);
  records::DecodeTrace trace;
  // Notes of the kinds a document may hold once per user: made only when
  // their finding is kept. An unknown key's finding is made here, from the
  // decoder's path as it stands at the key, instead of from a note: -json
  // keeps one for each of a month's 500,000 users, and a note would copy
  // the key and the pointer once more on the way.
  KeyAdvisor keys(lang);
  PathPointer pointer;
  // The return value tells the decoder whether to make the note; an unknown key returns false
  // because its warning, when wanted, is already added here from the live path.
  trace.keepNote = [&w, &keys, &trace, &pointer](records::NoteKind kind,
                                                 records::RecordKind record,
                                                 std::string_view key, uint64_t at) {
    switch (kind) {
      case records::NoteKind::UnknownKey:
        if (w.wants(keys.advise(record, key).code(), at)) {
          unknownKeyWarning(record, key, at, pointer.of(trace), keys, w);
        }
        return false;
      case records::NoteKind::RepeatedField: return w.wants("repeated-key", at);
      case records::NoteKind::NullElement: return w.wants("null-entry", at);
      case records::NoteKind::NullKeepsEarlier: return w.wants("null-keeps-earlier", at);
      default: return true;
    }
  };
  records::InputEnvelope& env = month.envelope;
  std::vector<records::DecodeNote> nullLists;
  // Null-list notes are held back and turned into warnings only after a successful decode, when
  // the payload is complete; on failure they are dropped with everything else.
  trace.noteSink = [&](records::DecodeNote&& n) {
    if (n.kind == records::NoteKind::NullList) {
      nullLists.push_back(std::move(n));
    } else {
      noteWarning(env.Payload, n, doc, keys, w);
    }
  };
  json::Error failure;
  const records::DecodeOutcome outcome = records::decodeEnvelopeTraced(source, env, trace, failure);
  // A rejected document yields only the decode error: accepted stays false and no warning is
  // reported.
  if (outcome == records::DecodeOutcome::Failed) {
    out.findings.push_back(errorFinding(failure, trace, lang));
    return out;
  }
  out.accepted = true;
  month.payload = trace.payload;
  for (records::DecodeNote& n : nullLists) noteWarning(env.Payload, n, doc, keys, w);
  payloadWarnings(env, outcome, trace, w);

  // The run's own steps, and what they make of each record.
  const records::Payload& pl = env.Payload;
  month.run = assessment::runMonth(pl, zone, current);
  const assessment::MonthRun& run = month.run;
  templateWarnings(pl, trace, run, doc, w);
  // Holidays are judged against the year of the run's window start, which may be the current month
  // when the payload names none.
  holidayWarnings(pl, trace, calendar::readFields(run.window.start).year, doc, w);
  userWarnings(pl, trace, run.demand, doc, w);

  // A non-zero line means the decoder met bytes after the first value.
  if (trace.trailing.line != 0) {
    w.add(trace.trailing.offset, "", "text-after-document",
          std::string(i18n::tr(
              lang, "text after the document is not read (the tool reads the first value only)")),
          false);
  }
  out.perCode = w.perCode();
  out.warnings = w.warningCount();
  // With onFile the warnings go out as runs, unsorted here and without line and column;
  // forEachFinding resolves their places when it walks them.
  if (keep.onFile) {
    out.all = w.takeRuns();
    return out;
  }
  out.findings = w.takeSorted();
  resolvePlaces(doc, out.findings);
  return out;
}

// Gives the in-memory findings first, then the runs on file; returns true when there is no file,
// else what the run walk reports.
bool forEachFinding(const FileCheck& result, const ReadAt& doc,
                    const std::function<void(const Finding&)>& each) {
  for (const Finding& f : result.findings) each(f);
  if (!result.all) return true;
  PlaceResolver places(doc);
  return result.all->forEach([&](Finding& f) {
    places.resolve(f);
    each(f);
  });
}

}  // namespace capacity::check
