// The whole run of capacity_analysis: options, input, zone and window,
// demand over the days, capacity, assessment, report.
#pragma once

namespace capacity::cli {

// Returns the exit status: 0 after a report or a help request, 1 when the
// report could not be written, 2 after an option error or undecodable input.
int runCapacityAnalysis(int argc, char** argv);

}  // namespace capacity::cli
