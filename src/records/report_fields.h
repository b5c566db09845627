// The report's member keys, written once: for each record of the report one
// row {key, member} per member, in the order the report lists them. The
// writer (json_writer.cc) writes a record by walking its rows, and
// capacity_view's reader (inputs/report_reader.cc) looks each key up in the same
// rows, so a new report field is one row here plus its entry in
// docs/schema/report.schema.json.
//
//   field("roleId", &RoleAssessment::RoleId)   ->   {"roleId":7,...}
//
// The rows are a tuple, not an array: each row keeps the type of its member,
// so walking them (forEachReportField) compiles to the same code as writing
// each member by hand (docs/benchmarks.md: the large month's 57 MB report
// is streamed no slower than by the hand-written writer it replaced).
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "records/records.h"

namespace capacity::records {

template <class Record, class Value>
struct ReportField {
  std::string_view key;
  Value Record::*member;
};

template <class Record, class Value>
constexpr ReportField<Record, Value> field(std::string_view key, Value Record::*member) {
  return {key, member};
}

// "assumptions" holds two members of AssessResponse in one list: its
// Assumptions, then the texts of its DataIssues. A report read back keeps
// the texts up to the first kDataIssuesHeading as Assumptions, the rest as
// DataIssues.
struct AssumptionTextsField {
  std::string_view key;
};

// ReportFields<Record>::rows: the record's rows in the report's order.
template <class Record>
struct ReportFields;

template <>
struct ReportFields<Window> {
  static constexpr auto rows = std::tuple{
      field("startISO", &Window::StartISO),
      field("endISO", &Window::EndISO),
  };
};

template <>
struct ReportFields<Overall> {
  static constexpr auto rows = std::tuple{
      field("requiredCoveragePct", &Overall::RequiredCoveragePct),
      field("niceCoveragePct", &Overall::NiceCoveragePct),
      field("reserveCoveragePct", &Overall::ReserveCoveragePct),
      field("progressScore", &Overall::ProgressScore),
  };
};

template <>
struct ReportFields<RoleAssessment> {
  static constexpr auto rows = std::tuple{
      field("roleId", &RoleAssessment::RoleId),
      field("requiredMinutes", &RoleAssessment::RequiredMinutes),
      field("niceMinutes", &RoleAssessment::NiceMinutes),
      field("capacityMinutes", &RoleAssessment::CapacityMinutes),
      field("requiredShortfallMinutes", &RoleAssessment::RequiredShortfallMinutes),
      field("niceShortfallMinutes", &RoleAssessment::NiceShortfallMinutes),
      field("fteNeededForRequired", &RoleAssessment::FTENeededForRequired),
      field("fteNeededForNice", &RoleAssessment::FTENeededForNice),
      field("fteNeededTotal", &RoleAssessment::FTENeededTotal),
  };
};

template <>
struct ReportFields<WeekRollup> {
  static constexpr auto rows = std::tuple{
      field("weekStartISO", &WeekRollup::WeekStartISO),
      field("requiredMinutes", &WeekRollup::RequiredMinutes),
      field("niceMinutes", &WeekRollup::NiceMinutes),
      field("capacityMinutes", &WeekRollup::CapacityMinutes),
  };
};

template <>
struct ReportFields<AssessResponse> {
  static constexpr auto rows = std::tuple{
      field("runId", &AssessResponse::RunId),
      field("createdAtISO", &AssessResponse::CreatedAtISO),
      field("window", &AssessResponse::Window),
      field("reserveTargetPct", &AssessResponse::ReserveTargetPct),
      field("overall", &AssessResponse::Overall),
      field("roles", &AssessResponse::Roles),
      field("weeks", &AssessResponse::Weeks),
      AssumptionTextsField{"assumptions"},
  };
};

template <class Record>
inline constexpr size_t kReportFieldCount =
    std::tuple_size_v<std::remove_const_t<decltype(ReportFields<Record>::rows)>>;

// Calls visit(row, index) for the rows of Record in order, until a call
// returns false; returns whether every call returned true. The index is a
// std::integral_constant: a size_t to the caller, and a constant for one
// that builds something per row at compile time (the writer's key texts).
template <class Record, class Visit>
constexpr bool forEachReportField(Visit&& visit) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return (visit(std::get<I>(ReportFields<Record>::rows), std::integral_constant<size_t, I>{}) &&
            ...);
  }(std::make_index_sequence<kReportFieldCount<Record>>{});
}

}  // namespace capacity::records
