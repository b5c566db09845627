// For the unit tests: the bytes of a file in the source tree (examples,
// cases), whole. A file that cannot be read gives the empty string, which
// the test's own expectations then reject.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace capacity {

inline std::string readSourceFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace capacity
