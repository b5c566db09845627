// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "inputs/load.h"
#include "io/fd_io.h"

namespace capacity::view {

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

int writeOutput(std::string_view what, const std::string& text) {
  if (const int err = io::writeAll(STDOUT_FILENO, text)) {
    writeError(std::string(kProgram) + ": cannot write " + std::string(what) + ": " +
               std::strerror(err) + "\n");
    return 1;
  }
  return 0;
}

bool writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : io::writeAll(fd, text);
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": cannot write: " +
               std::strerror(err) + "\n");
  }
  return err == 0;
}

bool makeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    writeError(std::string(kProgram) + ": " + sourceName(folder) + ": cannot make the folder: " +
               std::strerror(errno) + "\n");
    return false;
  }
  return true;
}

std::string folderBase(const std::string& folder) {
  return folder + (folder.ends_with('/') ? "" : "/");
}

std::string printedName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const bool folderOnly = slash != std::string::npos && slash + 1 == path.size();
  return sourceName(slash == std::string::npos || folderOnly ? path : path.substr(slash + 1));
}

bool readWhole(const std::string& path, std::string& bytes) {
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
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": cannot read: " +
               std::strerror(err) + "\n");
  }
  return err == 0;
}

}  // namespace capacity::view
