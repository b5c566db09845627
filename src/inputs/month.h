// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// A department month assessed and checked in one process: the report comes
// from the engine (the records that capacity_analysis encodes for the same
// document, options and instant), the findings from capacity_check's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "checker/check.h"
#include "engine/engine.h"
#include "records/records.h"

namespace capacity::view {

struct AssessedMonth {
  check::FileCheck check;  // accepted false: the tool rejects the month
  bool assessed = false;   // report holds the month's report
  records::AssessResponse report;
  // The payload's department_id, when the month gives one as a number
  // (the run itself never reads it).
  std::optional<int64_t> departmentId;
  // When the month is accepted but no report came (a reserve target that is
  // not finite): one line saying why, in English, as the catalogue knows it
  // (i18n::tr words it for the reader).
  std::string_view problem;
};

// The month streams from `source` and is read again through `doc` where
// findings are (checker/document.h).
AssessedMonth assessMonth(const records::ByteSource& source, const check::ReadAt& doc,
                          const engine::RunOptions& options, const calendar::Zone& zone,
                          const calendar::Instant& now,
                          i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view
