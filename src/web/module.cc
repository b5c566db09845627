// The C++ side of the WebAssembly module (scripts/build-web; em++ only): the
// programs' own run functions and the engine's C entry point, called from
// src/web/module.js. Nothing here assesses, checks or writes a page: every
// rule stays in the units the native programs are made of.
//
// A program runs as it does natively, on descriptors 0, 1 and 2, which are
// pointed at files of the module's in-memory file system for the call, so
// its output arrives byte for byte and binary-safe (emscripten's own
// standard output splits at line feeds and decodes text).
//
//   capacity_web_run_program("capacity_analysis", 3, {"capacity_analysis",
//       "-run-id", "w7"}, "/run/stdin", "/run/stdout", "/run/stderr")  -> 0
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "calendar/zone.h"
#include "checker/run_check.h"
#include "cli/run.h"
#include "engine/capacity.h"
#include "i18n/catalogue.h"
#include "i18n/language.h"
#include "inputs/input_kind.h"
#include "view/run.h"

namespace {

using RunFunction = int (*)(int, char**);

struct Program {
  const char* name;
  RunFunction run;
};

constexpr Program kPrograms[] = {
    {"capacity_analysis", capacity::cli::runCapacityAnalysis},
    {"capacity_check", capacity::check::runCapacityCheck},
    {"capacity_view", capacity::view::runCapacityView},
};

// Points `fd` at `path` and returns a copy of what it was, or -1. An output
// that is a file is emptied; one that is a device (module.js streams output
// through one) cannot be.
int redirect(int fd, const char* path, int flags) {
  const int file = ::open(path, flags, 0600);
  if (file < 0) return -1;
  struct stat st {};
  if ((flags & O_WRONLY) != 0 && ::fstat(file, &st) == 0 && S_ISREG(st.st_mode)) {
    (void)::ftruncate(file, 0);
  }
  const int saved = ::dup(fd);
  if (saved < 0 || ::dup2(file, fd) < 0) {
    ::close(file);
    if (saved >= 0) ::close(saved);
    return -1;
  }
  ::close(file);
  return saved;
}

// The language a program's texts are in for one call, set the way a shell
// would set it for a native program: LANGUAGE alone, so that the programs'
// own choice (i18n/language.h) decides. English unless the caller asks:
// emscripten fills the module's LANG from the browser, and a page or a
// package's caller that asks for nothing gets the same bytes everywhere.
void setLanguage(const char* language) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LANGUAGE", language != nullptr && language[0] != '\0' ? language : "en", 1);
}

void restore(int fd, int saved) {
  if (saved < 0) return;
  ::dup2(saved, fd);
  ::close(saved);
}

}  // namespace

extern "C" {

// Runs the program `name` with argv[0 .. argc), standard input read from the
// file or device `in` and standard output and error written to `out` and
// `err` (files created or emptied, or devices), its texts in `language`
// ("de", "en"; "" for English). Returns its exit status; -1 for a name that
// is no program here, -2 when the files cannot be set up.
EMSCRIPTEN_KEEPALIVE int capacity_web_run_program(const char* name, int argc, char** argv,
                                                  const char* in, const char* out, const char* err,
                                                  const char* language) {
  RunFunction run = nullptr;
  for (const Program& p : kPrograms) {
    if (std::strcmp(p.name, name) == 0) run = p.run;
  }
  if (run == nullptr) return -1;
  const int written = O_WRONLY | O_CREAT;
  const int savedIn = redirect(STDIN_FILENO, in, O_RDONLY);
  const int savedOut = redirect(STDOUT_FILENO, out, written);
  const int savedErr = redirect(STDERR_FILENO, err, written);
  setLanguage(language);
  int status = -2;
  if (savedIn >= 0 && savedOut >= 0 && savedErr >= 0) status = run(argc, argv);
  restore(STDIN_FILENO, savedIn);
  restore(STDOUT_FILENO, savedOut);
  restore(STDERR_FILENO, savedErr);
  return status;
}

// The version of the tzdata package whose Europe/Berlin file is embedded.
EMSCRIPTEN_KEEPALIVE const char* capacity_web_zone_data_version() { return CAPACITY_TZDATA_VERSION; }

// 1 when the zone reader finds the embedded Europe/Berlin file. The module
// refuses to start otherwise: its figures would silently be UTC's.
EMSCRIPTEN_KEEPALIVE int capacity_web_zone_is_berlin() {
  return capacity::calendar::loadBerlin().name == "Europe/Berlin" ? 1 : 0;
}

// capacity_assess (engine/capacity.h) with the run's fields as arguments,
// since JavaScript does not lay out C structs. The creation time comes in
// whole seconds, exact as a double up to 2^53.
EMSCRIPTEN_KEEPALIVE int capacity_web_assess(const capacity_zone* zone, const char* document,
                                             size_t length, const char* runId, double reservePct,
                                             double nowSeconds, int nowNanoseconds,
                                             capacity_result* result) {
  if (!(nowSeconds >= -0x1p53 && nowSeconds <= 0x1p53)) return CAPACITY_BAD_ARGUMENT;
  capacity_run run;
  capacity_run_defaults(&run);
  run.run_id = runId;
  run.reserve_pct = reservePct;
  run.now_unix_seconds = static_cast<int64_t>(nowSeconds);
  run.now_nanoseconds = nowNanoseconds;
  return capacity_assess(zone, document, length, &run, result);
}

// What capacity_view takes the bytes for (inputs/input_kind.h): 0 a report, 1 a
// month, 2 not decided by these bytes (not an object, or cut short before
// a deciding key). The page offers a month's report for download only.
EMSCRIPTEN_KEEPALIVE int capacity_web_input_kind(const char* bytes, size_t length) {
  switch (capacity::view::guessKind(std::string_view(bytes, length)).kind) {
    case capacity::view::InputKind::Report: return 0;
    case capacity::view::InputKind::Month: return 1;
    case capacity::view::InputKind::Undecided: break;
  }
  return 2;
}

// The catalogue of a language code ("de"; any other gives English's, which
// has no messages) as one JSON object (i18n/catalogue.h, catalogueJson),
// NUL-terminated: a literal compiled into the module.
EMSCRIPTEN_KEEPALIVE const char* capacity_web_catalogue(const char* language) {
  capacity::i18n::Language lang = capacity::i18n::Language::English;
  if (!capacity::i18n::knownLanguage(language, lang)) lang = capacity::i18n::Language::English;
  return capacity::i18n::catalogueJson(lang).data();
}

// The language code ("de", "en") of a browser's language tag ("de-AT",
// "en-GB"), or "" when the programs have no texts in it.
EMSCRIPTEN_KEEPALIVE const char* capacity_web_language_of(const char* tag) {
  capacity::i18n::Language lang = capacity::i18n::Language::English;
  if (!capacity::i18n::knownLanguage(tag, lang)) return "";
  return capacity::i18n::languageCode(lang).data();
}

}  // extern "C"
