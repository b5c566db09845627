// capacity_assess_many's command line:
//
//   capacity_assess_many [-jobs N] [-hosts FILE] [-json] INDIR OUTDIR [-- TOOL_OPTION...]
//
// Options use the toolset's flag syntax (flags/flags.h) and may stand before,
// between or after the two folders. The first "--" ends them: what follows
// are capacity_analysis's own options, read by capacity_analysis's own
// parser (cli/options.h), so `-- -reserve-pct 0.15` means here exactly what
// it means to the tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "i18n/language.h"

namespace capacity::batch {

struct Options {
  std::string inDir;
  std::string outDir;
  unsigned jobs = 0;         // threads; 0 means one per core
  std::string hosts;         // ssh logins, one a line (GNU parallel's --sshloginfile)
  std::string remote = "capacity_assess_many";  // the program run on each host
  std::string shownAs;       // the folder month names are shown under ("" = inDir)
  bool json = false;         // a JSON summary on standard output
  engine::RunOptions run;    // from the TOOL_OPTIONs
  std::vector<std::string> toolArgs;  // the TOOL_OPTIONs as given, for the remote runs
};

enum class ParseStatus { Run, Help, ToolHelp, Error };

struct ParseResult {
  ParseStatus status = ParseStatus::Run;
  Options options;
  std::string message;  // Error only: one line without its line feed
  std::string hint;     // Error only: a second line that says what to write, or empty
};

// args excludes the program name; messages in `lang`.
ParseResult parseOptions(const std::vector<std::string_view>& args,
                         i18n::Language lang = i18n::Language::English);

// The usage listing of the options and operands (flags/flags.h), for -h and
// after an error.
std::string usageText(std::string_view program, i18n::Language lang = i18n::Language::English);

}  // namespace capacity::batch
