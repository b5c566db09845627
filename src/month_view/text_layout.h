// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// Plain text for an 80-column terminal: column widths of UTF-8 text and word
// wrapping. Texts from the report reach the terminal through the one escaper
// for untrusted text (common/escape.h), so no control sequence gets through:
//
//   displayWidth("Straße")        6
//   displayWidth("病棟")          4    East Asian wide characters take two columns
//   appendWrapped(out, "a\x1b[2Jb", "", "")   appends "a\\x1b[2Jb" and a line feed
//   wrapText("aaa bbb ccc", 7, "", "  ")   {"aaa bbb", "  ccc"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_width.h"

namespace capacity::view {

inline constexpr size_t kTerminalColumns = 80;

// Columns a text takes in a terminal (common/display_width.h).
using capacity::displayWidth;

// Breaks text at spaces into lines of at most width columns, the first
// starting with firstIndent, the rest with restIndent. A word longer than a
// line is cut at the line's end.
std::vector<std::string> wrapText(std::string_view text, size_t width,
                                  std::string_view firstIndent, std::string_view restIndent);

// text cut to at most width columns (width at least 1), an ellipsis in
// the last column when it is cut: fitWidth("Intensivstation", 8) "Intensi…".
std::string fitWidth(std::string_view text, size_t width);

// text padded with spaces on the left (right-aligned) or right to width columns.
std::string padLeft(std::string_view text, size_t width);
std::string padRight(std::string_view text, size_t width);

// Appends to out: a line and its line feed; text escaped and wrapped to
// kTerminalColumns; a heading after an empty line, underlined with '-' to its
// width.
void appendLine(std::string& out, std::string_view line);
void appendWrapped(std::string& out, std::string_view text, std::string_view firstIndent,
                   std::string_view restIndent);
void appendHeading(std::string& out, std::string_view title);

}  // namespace capacity::view
