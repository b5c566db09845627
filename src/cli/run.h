// The whole run of capacity_analysis: options, input, zone and window,
// demand over the days, capacity, assessment, report.
#pragma once

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "cli/options.h"
#include "records/records.h"

namespace capacity::cli {

// Everything between the decoded input and the encoded report, without
// touching standard input, standard output or the clock: the window comes
// from windowClock (read in zone) when the input's year or month is out of
// range, the creation time from createdClock. Fuzzing and tests call this
// with fixed instants.
records::AssessResponse buildReport(const records::InputEnvelope& input, const Options& options,
                                    const calendar::Zone& zone,
                                    const calendar::Instant& windowClock,
                                    const calendar::Instant& createdClock);

// Returns the exit status: 0 after a report or a help request, 1 when the
// report could not be written, 2 after an option error or undecodable input.
int runCapacityAnalysis(int argc, char** argv);

}  // namespace capacity::cli
