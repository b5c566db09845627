// The whole run of capacity_analysis: options, the month from standard
// input, the engine's report (engine/engine.h) to standard output.
#pragma once

namespace capacity::cli {

// Returns the exit status: 0 after a report or a help request, 1 when the
// report could not be written, 2 after an option error or undecodable input.
int runCapacityAnalysis(int argc, char** argv);

}  // namespace capacity::cli
