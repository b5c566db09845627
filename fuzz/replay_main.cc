// A fuzz target's entry point run over fixed inputs, without libFuzzer: each
// argument is a file or a directory of files (in name order), handed to
// LLVMFuzzerTestOneInput one at a time, each in a child process, so that one
// broken property (FUZZ_CHECK aborts) does not hide the inputs after it.
// The exit status is 1 when any input failed, and when an argument holds no
// input, which would otherwise pass by checking nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

enum class Replay { Passed, Failed, Unreadable };

Replay replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Replay::Unreadable;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "FAILED: %s\n", file.c_str());
    return Replay::Failed;
  }
  return Replay::Passed;
}

}  // namespace

int main(int argc, char** argv) {
  bool allPassed = true;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else {
      files.emplace_back(argv[i]);
    }
    size_t replayed = 0;
    size_t failed = 0;
    for (const auto& f : files) {
      const Replay r = replay(f);
      replayed += r != Replay::Unreadable ? 1 : 0;
      failed += r == Replay::Failed ? 1 : 0;
    }
    if (replayed == 0) std::fprintf(stderr, "%s: no input to replay\n", argv[i]);
    std::printf("%s: %zu inputs replayed, %zu failed\n", argv[i], replayed, failed);
    allPassed = allPassed && replayed > 0 && failed == 0;
  }
  return allPassed ? 0 : 1;
}
