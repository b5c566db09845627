// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// One input of capacity_view, read whole: a report of capacity_analysis, or a
// department month that is assessed and checked on the spot. Which of the two
// comes from the document's keys (input_kind.h) unless the caller says.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "checker/check.h"
#include "engine/engine.h"
#include "inputs/findings.h"
#include "records/records.h"

namespace capacity::view {

struct LoadOptions {
  bool forceMonth = false;  // read as a month whatever its keys
  engine::RunOptions run;   // for months: the run id and reserve target of the report
  const calendar::Zone* zone = nullptr;
  calendar::Instant now;    // picks the current month and stamps the report
  // The language of a month's findings and cautions, for a person to read;
  // what a program reads from them stays English.
  i18n::Language lang = i18n::Language::English;
  // The files that programs read (CSV, the workbook's data sheets) are
  // written too: under another language, a month with findings is checked
  // a second time in English for them, so their bytes never depend on the
  // reader's language.
  bool englishRecords = false;
};

struct Loaded {
  std::string path;  // as given; "-" for standard input
  bool ok = false;
  // When not ok: what standard error gets, whole lines. For a month the tool
  // rejects, the checker's lines as capacity_check prints them.
  std::string errorLines;
  bool isMonth = false;
  records::AssessResponse report;
  std::optional<int64_t> departmentId;  // months only: the payload's department_id
  check::FileCheck check;  // months only
  CheckedMonth checked;    // months only; points into check
  // Under another language: the first line of errorLines in English (for a
  // month the tool rejects, only with LoadOptions::englishRecords), and with
  // LoadOptions::englishRecords each finding of check worded in English, in
  // the same order. Empty when the lines are English themselves.
  std::vector<std::string> englishMessages;
  std::string englishErrorLine;
};

// What the files programs read take from an input, in English whatever the
// reader's language: the message of its i-th finding, and the line that
// says why it gave no report.
std::string_view recordMessage(const Loaded& in, size_t i);
std::string recordErrorLine(const Loaded& in);

// Reads path ("-" for standard input). The result is held by pointer, since
// `checked` points into it.
std::unique_ptr<Loaded> loadInput(std::string_view path, const LoadOptions& options);

// The same from a descriptor that stays the caller's, named `path` in messages.
std::unique_ptr<Loaded> loadInputFromFd(int fd, std::string_view path, const LoadOptions& options);

// The same from bytes in memory: what -what-if makes of a month is read as
// any input is, without going through a file.
std::unique_ptr<Loaded> loadInputFromBytes(std::string_view bytes, std::string_view path,
                                           const LoadOptions& options);

// The input in messages: the file as given (quoted when it holds characters
// that would not show), or "standard input" in the reader's words.
std::string sourceName(std::string_view path, i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view
