// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The options of capacity_view, each bound to its field, and its usage
// listing: the one table that the command line is read with.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "flags/flags.h"
#include "i18n/language.h"

namespace capacity::view {

struct Options {
  bool text = false;
  bool month = false;
  std::string runId = "capacity";
  double reserveTarget = 0.1;
  std::string outDir;
  std::string csvDir;
  std::string xlsxFile;
  std::string whatIf;
  std::string changedMonth;
  bool closeGaps = false;
  bool choices = false;
};

std::array<flags::Flag, 11> optionTable(Options& options);

// The usage listing in `lang`.
std::string usage(std::string_view program, i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view
