// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The whole run of capacity_view: options, the report from a file or
// standard input, the figures, then the page or the text summary.
#pragma once

namespace capacity::view {

// Returns the exit status: 0 after the page or summary and after a help
// request, 1 when standard output cannot be written, 2 after an option error
// or input that is not a report (one line on standard error says why).
int runCapacityView(int argc, char** argv);

}  // namespace capacity::view
