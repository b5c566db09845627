// src/view: the program capacity_view, a thin main over one runner per mode.
//
// What every runner of capacity_view writes and reads with: standard output
// whole, the files of its folders, an input read whole, and its messages on
// standard error, each naming the program and the file. The messages speak
// `lang`, the environment's language unless the caller says.
#pragma once

#include <string>
#include <string_view>

#include "i18n/language.h"

namespace capacity::view {

inline constexpr std::string_view kProgram = "capacity_view";

void writeError(std::string_view text);

// Standard output whole; 1 after one line on standard error naming `what`:
// "page", "summary" or "choices".
int writeOutput(std::string_view what, const std::string& text,
                i18n::Language lang = i18n::languageOfEnvironment());

// A file of -o's folder, whole; false after one line on standard error.
bool writeFile(const std::string& path, const std::string& text,
               i18n::Language lang = i18n::languageOfEnvironment());

bool makeFolder(const std::string& folder, i18n::Language lang = i18n::languageOfEnvironment());

// "capacity_view: FILE: cannot write: REASON" on standard error, for a file
// written by other means than writeFile (CSV files, the workbook); `reason`
// is the system's or the library's own words.
void writeCannotWrite(const std::string& path, std::string_view reason,
                      i18n::Language lang = i18n::languageOfEnvironment());

// The folder with a slash at its end.
std::string folderBase(const std::string& folder);

// The input as a printed page names it at the foot of its sheets: the file's
// own name without its folders ("ward-march-2024.json"), or "standard
// input" in the reader's words.
std::string printedName(const std::string& path, i18n::Language lang = i18n::Language::English);

// The input whole, from a file or standard input; false after one line on
// standard error.
bool readWhole(const std::string& path, std::string& bytes,
               i18n::Language lang = i18n::languageOfEnvironment());

}  // namespace capacity::view
