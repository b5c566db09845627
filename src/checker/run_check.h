// The capacity_check program: options, the files in turn, the findings in
// text or JSON lines, the exit status.
//
//   capacity_check month.json other.json     NAME:LINE:COLUMN: SEVERITY: MESSAGE lines
//   capacity_check -json < month.json        one JSON object per file and line
//   capacity_check -strict month.json        warnings alone give status 1
// Exit status: 0 when every file would be accepted, 2 when any would be
// rejected or cannot be read (or after an option error), 1 with -strict when
// all are accepted but some have warnings.
#pragma once

#include <functional>
#include <string>

#include "checker/check.h"
#include "checker/excerpt.h"
#include "i18n/language.h"

namespace capacity::check {

// One file's result as text lines (each ending in a line feed) in `lang`,
// which should be the language the findings were worded in; every text
// from the input escaped (common/escape.h); at most 20 findings of one code,
// then a line that counts the others. With `readAt`, each finding is
// followed by an excerpt of its line (excerpt.h).
std::string textLines(const std::string& name, const FileCheck& result,
                      const ReadAt* readAt = nullptr,
                      i18n::Language lang = i18n::Language::English);

// A finding's severity as the text form writes it ("error", "Fehler"); -json
// writes the English word whatever the language.
std::string_view severityWord(Severity s, i18n::Language lang);

// One file's result as one JSON object and a line feed.
std::string jsonLine(const std::string& name, const FileCheck& result);

// The same handed to `write` in pieces of about 64 KiB (it empties each and
// answers 0, or an errno that stops the writing and is returned), the
// findings kept on file read back through `doc`.
int writeJsonLine(const std::string& name, const FileCheck& result, const ReadAt& doc,
                  const std::function<int(std::string&)>& write);

int runCapacityCheck(int argc, char** argv);

}  // namespace capacity::check
