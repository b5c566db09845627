#include "checker/run_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "checker/document.h"
#include "checker/excerpt.h"
#include "common/escape.h"
#include "common/utf8.h"
#include "flags/flags.h"
#include "i18n/catalogue.h"
#include "io/fd_io.h"
#include "records/json_writer.h"

namespace capacity::check {

namespace {

struct Options {
  bool json = false;
  bool strict = false;
};

std::array<flags::Flag, 2> optionTable(Options& options) {
  return {{
      {"json", i18n::N_("print one JSON object per file and line"), &options.json},
      {"strict", i18n::N_("exit with status 1 when a file has warnings"), &options.strict},
  }};
}

constexpr std::string_view kStdinName = "<stdin>";

constexpr flags::Operand kOperands[] = {
    // TRANSLATORS: the operand's name in the -h listing, in capitals: one or
    // more files.
    {i18n::N_("FILE..."),
     i18n::N_("department months, each checked in turn (default: standard input, also for -)")},
};

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
  }
  return "warning";
}

}  // namespace

std::string_view severityWord(Severity s, i18n::Language lang) {
  switch (s) {
    // TRANSLATORS: the severity of a finding in "month.json:3:5: error: ...".
    case Severity::Error:
      return i18n::tr(lang, "error");
    case Severity::Warning:
      return i18n::tr(lang, "warning");
    case Severity::Note:
      return i18n::tr(lang, "note");
  }
  return i18n::tr(lang, "warning");
}

namespace {

// Whether -strict fails the file for it: notes tell of nothing that changes
// the figures.
bool warns(const FileCheck& result) {
  if (result.warnings > 0) return true;
  for (const Finding& f : result.findings) {
    if (f.severity != Severity::Note) return true;
  }
  return false;
}

// The result for a file that cannot be opened.
FileCheck openFailure(int err, i18n::Language lang) {
  FileCheck failed;
  Finding f;
  f.severity = Severity::Error;
  f.code = "read-error";
  // TRANSLATORS: {0} is the system's reason, in English ("No such file or directory").
  f.message = i18n::trf(lang, "cannot open: {0}", {std::strerror(err)});
  failed.findings.push_back(std::move(f));
  return failed;
}

// A JSON string whose every character a terminal would act on is a \u
// escape: the JSON writer escapes C0 controls, and here DEL, C1 controls
// and bidi controls join them, so a -json line printed to a terminal is as
// safe as the text form.
//
// Written in place: the JSON writer appends to `out`, and only a string
// with a byte from DEL up is decoded again. -json writes a pointer, a code
// and a message for each of up to 500,000 findings, nearly all plain ASCII;
// decoding every character of them took a third of the run's CPU on
// bench/gen large-labels (bench/run, "capacity_check against
// capacity_analysis").
// Whether a byte of `text` is DEL or above, eight bytes at a time: adding 1
// to each byte sets its top bit exactly when it is 0x7F, and a byte from
// 0x80 up has it set already (its carry into the next byte changes nothing
// then).
bool hasByteFromDel(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kTops = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t x = 0;
    std::memcpy(&x, text.data() + i, sizeof x);
    if (((x + kOnes) | x) & kTops) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x7F) return true;
  }
  return false;
}

void appendJsonForTerminal(std::string& out, std::string_view text) {
  const size_t start = out.size();
  records::appendJsonString(out, text);
  // The writer's escapes are ASCII below DEL: the text tells.
  if (!hasByteFromDel(text)) return;
  const std::string json = out.substr(start);
  out.resize(start);
  const auto* p = reinterpret_cast<const unsigned char*>(json.data());
  for (size_t i = 0; i < json.size();) {
    const DecodedRune d = decodeRune(p + i, json.size() - i);
    const size_t width = d.width > 0 ? static_cast<size_t>(d.width) : 1;
    if (d.valid && (isControlRune(d.rune) || isBidiControl(d.rune))) {
      out += "\\u";
      appendHex(out, static_cast<uint32_t>(d.rune), 4);
    } else {
      out.append(json, i, width);
    }
    i += width;
  }
}

// Text output shows this many findings of one code; the rest are counted.
constexpr size_t kShownPerCode = 20;

}  // namespace

std::string textLines(const std::string& name, const FileCheck& result, const ReadAt* readAt,
                      i18n::Language lang) {
  std::string out;
  std::map<std::string, size_t, std::less<>> perCode;
  for (const Finding& f : result.findings) {
    if (++perCode[f.code] > kShownPerCode) continue;
    std::string line = name + ':' + std::to_string(f.line) + ':' + std::to_string(f.column) + ": " +
                       std::string(severityWord(f.severity, lang)) + ": ";
    if (!f.pointer.empty()) line += f.pointer + ": ";
    line += f.message;
    appendEscapedUntrusted(out, line);
    out += '\n';
    if (readAt != nullptr && f.line != 0) {
      out += excerptLines(excerptAt(*readAt, f.offset, f.column));
    }
  }
  // Counted by the check, those it did not keep too.
  for (const auto& [code, count] : result.perCode) {
    size_t& n = perCode[code];
    n = std::max(n, count);
  }
  for (const auto& [code, count] : perCode) {
    if (count <= kShownPerCode) continue;
    appendEscapedUntrusted(out, name);
    const size_t more = count - kShownPerCode;
    // TRANSLATORS: {0} is a count, {1} a finding's code such as "extra-key".
    out += ": " +
           i18n::trnf(lang, "{0} more finding {1} is not shown (-json lists every one)",
                      "{0} more findings {1} are not shown (-json lists every one)", more,
                      {std::to_string(more), code}) +
           "\n";
  }
  return out;
}

std::string jsonLine(const std::string& name, const FileCheck& result) {
  std::string out;
  (void)writeJsonLine(name, result, ReadAt(), [&out](std::string& piece) {
    out += piece;
    piece.clear();
    return 0;
  });
  return out;
}

namespace {

// The end of a finding's object from its code on, made again only when the
// code, the message or affectsFigures differ from the finding before's:
// findings of one kind in a row repeat their code, and often their message
// (an unknown key on each of 500,000 users).
struct RepeatedTail {
  std::string code;
  std::string message;
  bool figures = false;
  std::string json;

  void append(std::string& out, const Finding& f) {
    using namespace std::string_view_literals;
    if (json.empty() || f.affectsFigures != figures || f.code != code || f.message != message) {
      code = f.code;
      message = f.message;
      figures = f.affectsFigures;
      json.assign(",\"code\":"sv);
      appendJsonForTerminal(json, code);
      json += ",\"message\":"sv;
      appendJsonForTerminal(json, message);
      json += figures ? ",\"affectsFigures\":true}"sv : ",\"affectsFigures\":false}"sv;
    }
    out += json;
  }
};

}  // namespace

int writeJsonLine(const std::string& name, const FileCheck& result, const ReadAt& doc,
                  const std::function<int(std::string&)>& write) {
  // Written a block at a time: a month may have 500,000 findings.
  constexpr size_t kBlock = 64 * 1024;
  std::string out;
  out.reserve(kBlock + 4096);
  out += "{\"file\":";
  appendJsonForTerminal(out, name);
  out += ",\"accepted\":";
  out += result.accepted ? "true" : "false";
  out += ",\"findings\":[";
  bool first = true;
  int err = 0;
  RepeatedTail tail;
  // The start of an object up to its line, one per severity.
  std::string head[3];
  for (const Severity s : {Severity::Error, Severity::Warning, Severity::Note}) {
    head[static_cast<size_t>(s)] =
        std::string("{\"severity\":\"") + severityName(s) + "\",\"line\":";
  }
  // The constant parts of an object, their lengths known when compiled.
  using namespace std::string_view_literals;
  forEachFinding(result, doc, [&](const Finding& f) {
    if (err != 0) return;
    if (!first) out += ',';
    first = false;
    out += head[static_cast<size_t>(f.severity)];
    // The line, the column and what lies between them, in one piece.
    char place[2 * 20 + 24];
    constexpr std::string_view kColumn = ",\"column\":", kPointer = ",\"pointer\":";
    char* end = std::to_chars(place, place + 20, f.line).ptr;
    end = std::copy(kColumn.begin(), kColumn.end(), end);
    end = std::to_chars(end, end + 20, f.column).ptr;
    end = std::copy(kPointer.begin(), kPointer.end(), end);
    out.append(place, end);
    appendJsonForTerminal(out, f.pointer);
    tail.append(out, f);
    if (out.size() >= kBlock) err = write(out);
  });
  if (err != 0) return err;
  out += "]}\n";
  return write(out);
}

int runCapacityCheck(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, "capacity_check");
  const i18n::Language textLanguage = i18n::languageOfEnvironment();
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);
  const auto line = flags::readCommandLine<Options>(optionTable, args, textLanguage);
  const flags::ParseResult& parsed = line.parsed;
  if (parsed.outcome != flags::Outcome::Run) {
    (void)io::writeAll(
        STDERR_FILENO,
        flags::stopMessage(parsed,
                           flags::usageOf<Options>(program, optionTable, kOperands, textLanguage)));
    return flags::stopStatus(parsed.outcome);
  }
  const Options& options = line.options;
  // -json is read by programs: its messages stay in English.
  const i18n::Language lang = options.json ? i18n::Language::English : textLanguage;
  std::vector<std::string> files(args.begin() + static_cast<ptrdiff_t>(parsed.firstOperand),
                                 args.end());
  if (files.empty()) files.emplace_back("-");

  // The same zone and clock as a run: the current month is Berlin's.
  const calendar::Zone zone = calendar::loadBerlin();
  const calendar::Instant current = calendar::now(zone);
  bool rejected = false;
  bool warned = false;
  for (const std::string& path : files) {
    // The file, or standard input for "-", held open until its excerpts
    // are written.
    const bool isStdin = path == "-";
    const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int openErrno = errno;
    std::optional<DocumentOnFd> doc;
    FileCheck result;
    if (fd < 0) {
      result = openFailure(openErrno, lang);
    } else {
      doc.emplace(fd);
      // Text shows kShownPerCode findings of each code: the check keeps no more.
      CheckedMonth month;
      // -json lists every finding, most of them kept on a temporary file.
      result =
          checkDocument(doc->source(), doc->readAt(), zone, current, month,
                        options.json ? Keep{SIZE_MAX, true} : Keep{kShownPerCode, false}, lang);
    }
    const std::string name = isStdin ? std::string(kStdinName) : path;
    rejected = rejected || !result.accepted;
    warned = warned || warns(result);
    const ReadAt readAt = doc ? doc->readAt() : ReadAt();
    const auto toStdout = [](std::string& piece) {
      const int err = io::writeAll(STDOUT_FILENO, piece);
      piece.clear();
      return err;
    };
    std::string text;
    const int err = options.json ? writeJsonLine(name, result, readAt, toStdout)
                                 : (text = textLines(name, result, doc ? &readAt : nullptr, lang),
                                    toStdout(text));
    doc.reset();
    if (fd >= 0 && !isStdin) ::close(fd);
    if (err != 0) {
      // TRANSLATORS: {0} is the system's reason, in English ("No space left on device").
      (void)io::writeAll(STDERR_FILENO,
                         i18n::trf(lang, "cannot write: {0}", {std::strerror(err)}) + "\n");
      return 2;
    }
  }
  if (rejected) return 2;
  return options.strict && warned ? 1 : 0;
}

}  // namespace capacity::check
