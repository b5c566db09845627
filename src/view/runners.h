// src/view: the program capacity_view, a thin main over one runner per mode.
//
// One runner per mode of capacity_view, each given the options and the
// inputs that run.cc has read and checked; each returns the exit status.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "inputs/departments.h"
#include "inputs/load.h"
#include "view/options.h"

namespace capacity::view {

// One input: its page, or with -text its terminal summary.
int runMonth(const Options& options, const std::string& path, LoadOptions load);

// Several inputs, or a folder: the year overview of one department or the
// organisation of several. Every input is read; those that give no report
// are named on standard error and in the overview, and make the status 2.
int runOverview(const Options& options, const GatheredInputs& gathered, const LoadOptions& load);

// -what-if: the month and the month with the changes, both assessed by the
// engine; the changed month's page or summary with every figure beside its
// original. Changes the month cannot take are refused whole: status 2,
// nothing written.
int runWhatIf(const Options& options, const std::string& path, LoadOptions load);

// -what-if-choices: the users, templates and roles of the month as JSON, for
// a page that offers them to pick from. A month the tool rejects, or a
// report, is refused as -what-if refuses it.
int runChoices(const std::string& path, const LoadOptions& load);

// The month of -what-if or -what-if-choices, read whole into `bytes` and
// loaded from them, its messages in load.lang. Nothing, after its message,
// when the file cannot be read, the tool rejects it, or it is a report
// (`refusal`, a text of the catalogue, says what the option does with a
// month and that this is a report).
std::unique_ptr<Loaded> readMonthWhole(const std::string& path, const LoadOptions& load,
                                       std::string_view refusal, std::string& bytes);

}  // namespace capacity::view
