// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// Reads a report as capacity_analysis writes it. The bytes are read in 64 KiB
// chunks and handed to the JSON library's event parser, which stops at the
// end of the first JSON value: nothing after it is read or waited for, and
// no copy of the whole document is ever held. On the large month's 57 MB
// report this was the cheapest of the readers tried, in CPU time and in page
// faults (docs/benchmarks.md; bench/run times it against capacity_analysis).
//
// The reader checks the report's shape: every key of every object present,
// with a value of its type (integers for minutes and role ids, numbers for
// fractions and FTE values, texts for ids and times). Keys it does not know
// are skipped with their values; a key given twice counts with its last
// value. The first fault ends the reading with one line that says what is
// wrong and where:
//   not JSON at line 1, column 12: syntax error while parsing object key - ...
//   not a report: the top-level value is an array, expected an object
//   not a report: .roles[3] has no "capacityMinutes"
//   not a report: .weeks[0].requiredMinutes is 2.5, expected an integer
//   not a report: .overall.progressScore is 1e999, beyond the range of a double
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <vector>

#include "i18n/language.h"
#include "records/records.h"

namespace capacity::view {

// Why an input gave no report, to be worded in either language: a message
// of the catalogue (its English text) and its arguments. An argument is
// data shown as it is (a place such as ".roles[3]", a value as written, a
// reason of the system), or, when `ours`, a text of the catalogue too ("an
// object", "the top-level value").
//   {"not a report: {0} is {1}, expected {2}",
//    {{".weeks[0].requiredMinutes", false}, {"2.5", false}, {"an integer", true}}}
//   English: not a report: .weeks[0].requiredMinutes is 2.5, expected an integer
//   German:  kein Bericht: .weeks[0].requiredMinutes ist 2.5, erwartet wird eine ganze Zahl
struct ProblemArg {
  std::string text;
  bool ours = false;
};
struct ReadProblem {
  std::string_view message;  // empty: no problem
  std::vector<ProblemArg> args;
};
std::string problemText(const ReadProblem& problem, i18n::Language lang);

struct ReadResult {
  bool ok = false;
  records::AssessResponse report;  // complete when ok
  ReadProblem why;      // when not ok
  std::string problem;  // when not ok: `why` in English, one line without a line feed
};

// Reads from a descriptor (standard input or an opened file), after the
// bytes already taken from it to tell a report from a month. Read errors
// give "cannot read: <reason>".
ReadResult readReportFromFd(int fd, std::string_view alreadyRead = {});

// The same reader over bytes in memory, handed over in pieces of at most
// pieceSize bytes, so tests can cut a document anywhere.
ReadResult readReportFromText(std::string_view bytes, size_t pieceSize = 65536);

}  // namespace capacity::view
