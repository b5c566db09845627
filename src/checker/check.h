// capacity_check's judgement of one document: whether capacity_analysis
// accepts it and, if so, what the tool will drop, change or guess.
//
// The decision is the tool's own: the document goes through the same
// decoder (records::decodeEnvelopeTraced decodes exactly as the run does),
// the month goes through the run's own steps (assessment::runMonth), and
// each warning asks the rule it words where the run keeps it: what a
// template means (assessment/template_rules.h), what a holiday means
// (calendar/holiday.h), which month is assessed (calendar/month.h), which
// weekly hours count (assessment/capacity.h).
//
//   {"payload":{"year":2.0}}
//     <stdin>:1:20: error: /payload/year: 2.0 is not a whole number; integer
//     fields take digits only, without fraction or exponent
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/month_run.h"
#include "calendar/civil_time.h"
#include "i18n/language.h"
#include "records/json_reader.h"

namespace capacity::check {

class FindingRuns;

// A note tells of something the run does not read and whose absence
// changes nothing it would read (a key near no known key, such as a label
// on a holiday): listed with the findings, never among the cautions.
enum class Severity { Error, Warning, Note };

struct Finding {
  Severity severity = Severity::Warning;
  uint64_t line = 1;
  uint64_t column = 1;
  uint64_t offset = 0;  // the byte of line:column, from 0
  std::string pointer;  // JSON Pointer of the value concerned, "" for the document
  std::string code;     // stable, listed in capacity_check(1)
  std::string message;  // plain words, without the pointer
  // The report does not show the document as written: the run drops, moves
  // or ignores data here (or the document is rejected). A planner must not
  // be told that the figures are fine while any finding says so.
  bool affectsFigures = true;
};

struct FileCheck {
  bool accepted = false;            // capacity_analysis would not exit 2
  std::vector<Finding> findings;    // an error alone when rejected, else warnings in place order
  // How many findings each code has, those not kept too (see Keep).
  std::map<std::string, size_t, std::less<>> perCode;
  size_t warnings = 0;  // of them, the findings that are not notes
  // With Keep::onFile, the warnings: `findings` is empty, forEachFinding
  // gives them.
  std::shared_ptr<FindingRuns> all;
};

// Which findings a check keeps.
struct Keep {
  // The first that many of each code, by place; the rest are counted.
  size_t perCode = SIZE_MAX;
  // Every finding, the most of them on a temporary file (FileCheck::all):
  // the memory stays that of a month without findings.
  bool onFile = false;
};


// Reads up to n bytes of the document from `offset` into buf and returns how
// many it read (fewer at the end of the document, 0 when it cannot).
using ReadAt = std::function<size_t(uint64_t offset, char* buf, size_t n)>;

// Each finding of `result` in place order, with its line and column (read
// again from `doc` for those on file). False when the temporary file failed
// and some were lost.
bool forEachFinding(const FileCheck& result, const ReadAt& doc,
                    const std::function<void(const Finding&)>& each);

// Reads the document from `source` and judges it; a failed read is told
// with the errno the decoder's error carries. `current` is the instant that
// picks the current month when the document names none, as the run's clock
// would. The warnings' places are made exact on the document read again
// through `doc` (the same bytes as `source` gives): the one pass over a
// large month keeps byte offsets only.
FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current);

// What a check decodes and runs, for a caller that also needs the figures:
// the envelope as capacity_analysis decodes it and the run of its month
// with `current` as the window clock (engine::reportFromRun takes both).
struct CheckedMonth {
  records::InputEnvelope envelope;
  assessment::MonthRun run;
  // Where the payload and its fields stand: the run leaves the fields it
  // does not read (department_id) unstored, and a caller that shows one
  // reads its value there (places.h).
  records::RecordSpots payload;
};

// checkDocument that also hands over the decoded month and its run when the
// document is accepted, so the month is decoded and run once.
FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current,
                        CheckedMonth& month);

// The same keeping the findings as `keep` says: the memory and time of a
// month with a finding on every one of its users then stay those of a month
// without. The messages are worded in `lang`; codes and pointers never
// change, and English is what -json writes.
FileCheck checkDocument(const records::ByteSource& source, const ReadAt& doc,
                        const calendar::Zone& zone, const calendar::Instant& current,
                        CheckedMonth& month, Keep keep,
                        i18n::Language lang = i18n::Language::English);

// The message of the "no-payload" finding of an empty (or null) document,
// which a reader tells apart from that of a document without "payload".
std::string_view emptyDocumentWords(i18n::Language lang);

// The same for a document held in memory.
FileCheck checkBytes(std::string_view document, const calendar::Zone& zone,
                     const calendar::Instant& current);
FileCheck checkBytes(std::string_view document, const calendar::Zone& zone,
                     const calendar::Instant& current, CheckedMonth& month, Keep keep = {},
                     i18n::Language lang = i18n::Language::English);

}  // namespace capacity::check
