// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/options.h"

#include "i18n/catalogue.h"

namespace capacity::view {

// Binds each option name to its help text and to the field of `options` it sets, so `options` must
// outlive the returned table. The array's size must equal the number of entries and match the
// declaration in options.h. Fewer entries would leave value-initialized flags at the end, and more
// would not compile.
std::array<flags::Flag, 11> optionTable(Options& options) {
  return {{
      {"o", i18n::N_("write the overview (index.html) and one page per month into this folder"),
       &options.outDir},
      {"csv", i18n::N_("write the figures as CSV files for a spreadsheet into this folder"),
       &options.csvDir},
      {"xlsx", i18n::N_("write the figures as a workbook for a spreadsheet into this file (.xlsx)"),
       &options.xlsxFile},
      {"text", i18n::N_("write a plain-text summary for an 80-column terminal instead of the page"),
       &options.text},
      {"month", i18n::N_("read the input as a department month, whatever its keys"),
       &options.month},
      {"run-id", i18n::N_("run id of the report made from a month"), &options.runId},
      {"reserve-pct", i18n::N_("target extra buffer of the report made from a month (0.10 = 10%)"),
       &options.reserveTarget},
      {"what-if",
       i18n::N_("show the month with these changes, joined by ';', beside the original "
                "(add:ROLE:N[:HOURS], hours:USER:HOURS, ...; see capacity_view(1))"),
       &options.whatIf},
      {"changed-month", i18n::N_("with -what-if: write the changed month's JSON into this file"),
       &options.changedMonth},
      {"close-gaps",
       i18n::N_("for each role short of demand, the fewest full-time people of only that role "
                "who close it (with -what-if: in the changed month)"),
       &options.closeGaps},
      {"what-if-choices",
       i18n::N_("write what -what-if can change in the month as JSON: its users, "
                "templates and roles (see capacity_view(1))"),
       &options.choices},
  }};
}

namespace {

// The one operand in the -h listing. Its help states that standard input is read when none is
// given or the operand is "-".
constexpr flags::Operand kOperands[] = {
    // TRANSLATORS: the operand's name in the -h listing, in capitals.
    {i18n::N_("INPUT"),
     i18n::N_("a report of capacity_analysis or a department month (default: standard input, "
              "also for -); several, or a folder of them, give the overview of their months, "
              "and of every department when their folders differ")},
};

}  // namespace

// Passes optionTable itself and the Options type to flags::usageOf, not a table already built, so
// the listing comes from the same table the command line is read with.
std::string usage(std::string_view program, i18n::Language lang) {
  return flags::usageOf<Options>(program, optionTable, kOperands, lang);
}

}  // namespace capacity::view
