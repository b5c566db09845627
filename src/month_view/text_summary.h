// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// The plain-text summary (capacity_view -text): the page's sections in the
// same order, for an 80-column terminal, without escape codes. No line is
// wider than 80 columns; a roles table that would be wider is written as one
// block per role instead.
#pragma once

#include <string>

#include "month_view/figures.h"

namespace capacity::view {

std::string writeSummary(const Figures& figures);

}  // namespace capacity::view
