// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "i18n/catalogue.h"
#include "inputs/load.h"
#include "io/fd_io.h"

namespace capacity::view {

namespace {

// Each thing written to standard output has its own sentence, whole, so
// that a translation may order its words; {0} is the system's reason.
struct CannotWrite {
  std::string_view what;
  std::string_view message;
};
constexpr CannotWrite kCannotWrite[] = {
    {"page", i18n::N_("cannot write page: {0}")},
    {"summary", i18n::N_("cannot write summary: {0}")},
    {"choices", i18n::N_("cannot write choices: {0}")},
};

// "capacity_view: FILE: cannot read: No such file or directory"; `why` is
// worded already.
void writeFileError(const std::string& path, std::string_view why, i18n::Language lang) {
  writeError(std::string(kProgram) + ": " + sourceName(path, lang) + ": " + std::string(why) +
             "\n");
}

}  // namespace

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

int writeOutput(std::string_view what, const std::string& text, i18n::Language lang) {
  if (const int err = io::writeAll(STDOUT_FILENO, text)) {
    std::string_view message = kCannotWrite[0].message;
    for (const CannotWrite& c : kCannotWrite) {
      if (c.what == what) message = c.message;
    }
    writeError(std::string(kProgram) + ": " + i18n::trf(lang, message, {std::strerror(err)}) + "\n");
    return 1;
  }
  return 0;
}

bool writeFile(const std::string& path, const std::string& text, i18n::Language lang) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : io::writeAll(fd, text);
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) writeCannotWrite(path, std::strerror(err), lang);
  return err == 0;
}

void writeCannotWrite(const std::string& path, std::string_view reason, i18n::Language lang) {
  // TRANSLATORS: a file named before the colon cannot be written; {0} is
  // the system's reason.
  writeFileError(path, i18n::trcf(lang, "a file", "cannot write: {0}", {std::string(reason)}),
                 lang);
}

bool makeFolder(const std::string& folder, i18n::Language lang) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    writeFileError(folder, i18n::trf(lang, "cannot make the folder: {0}", {std::strerror(errno)}),
                   lang);
    return false;
  }
  return true;
}

std::string folderBase(const std::string& folder) {
  return folder + (folder.ends_with('/') ? "" : "/");
}

std::string printedName(const std::string& path, i18n::Language lang) {
  const size_t slash = path.find_last_of('/');
  const bool folderOnly = slash != std::string::npos && slash + 1 == path.size();
  return sourceName(slash == std::string::npos || folderOnly ? path : path.substr(slash + 1), lang);
}

bool readWhole(const std::string& path, std::string& bytes, i18n::Language lang) {
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  char chunk[65536];
  while (err == 0) {
    const ssize_t n = io::readSome(fd, chunk, sizeof chunk);
    if (n < 0) err = errno;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  if (fd > STDIN_FILENO) ::close(fd);
  if (err != 0) {
    writeFileError(path, i18n::trf(lang, "cannot read: {0}", {std::strerror(err)}), lang);
  }
  return err == 0;
}

}  // namespace capacity::view
