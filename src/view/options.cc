// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/options.h"

namespace capacity::view {

std::array<flags::Flag, 11> optionTable(Options& options) {
  return {{
      {"o", "write the overview (index.html) and one page per month into this folder",
       &options.outDir},
      {"csv", "write the figures as CSV files for a spreadsheet into this folder",
       &options.csvDir},
      {"xlsx", "write the figures as a workbook for a spreadsheet into this file (.xlsx)",
       &options.xlsxFile},
      {"text", "write a plain-text summary for an 80-column terminal instead of the page",
       &options.text},
      {"month", "read the input as a department month, whatever its keys", &options.month},
      {"run-id", "run id of the report made from a month", &options.runId},
      {"reserve-pct", "target extra buffer of the report made from a month (0.10 = 10%)",
       &options.reserveTarget},
      {"what-if", "show the month with these changes, joined by ';', beside the original "
                  "(add:ROLE:N[:HOURS], hours:USER:HOURS, ...; see capacity_view(1))",
       &options.whatIf},
      {"changed-month", "with -what-if: write the changed month's JSON into this file",
       &options.changedMonth},
      {"close-gaps", "for each role short of demand, the fewest full-time people of only that role "
                     "who close it (with -what-if: in the changed month)",
       &options.closeGaps},
      {"what-if-choices", "write what -what-if can change in the month as JSON: its users, "
                          "templates and roles (see capacity_view(1))",
       &options.choices},
  }};
}

namespace {

constexpr flags::Operand kOperands[] = {
    {"INPUT", "a report of capacity_analysis or a department month (default: standard input, "
              "also for -); several, or a folder of them, give the overview of their months, "
              "and of every department when their folders differ"},
};

}  // namespace

std::string usage(std::string_view program) {
  return flags::usageOf<Options>(program, optionTable, kOperands);
}

}  // namespace capacity::view
