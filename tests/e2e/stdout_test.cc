// The tool against a standard output that refuses the report: a full disk, a
// closed descriptor, a reader that has gone, a file size limit part way, and
// pipes handed over non-blocking. A caller must never see status 0 without
// the whole report.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

// A report of nearly a megabyte: every template breaks its minimum staffing on
// every day, and each break is one assumption line.
std::string documentWithLargeReport() {
  std::string templates;
  for (int i = 0; i < 200; ++i) {
    if (i) templates += ",";
    templates += "{\"zst_id\":" + std::to_string(i) +
                 ",\"zst_name\":\"night\",\"zst_start_time\":\"22:00\",\"zst_end_time\":\"06:00\","
                 "\"zst_day_mask\":127,\"zst_must_have_roles\":[{\"role_id\":1,\"count\":2}]}";
  }
  return "{\"payload\":{\"year\":2024,\"month\":3,\"shift_templates\":[" + templates + "]}}";
}

// Every way a write can fail, for a report that fits one write (the empty
// document's) and for one of nearly a megabyte that takes many. A failed
// write is status 1 with the reason; a reader that has gone ends the process
// by SIGPIPE, silently, as for any filter in a pipeline. With a file size
// limit the first write gets part of the report through and the next one
// fails: exactly the limit reaches the file.
TEST(Stdout, EveryRefusedWriteIsAFailureAndNeverStatus0) {
  const std::string small = "{}";
  const std::string large = documentWithLargeReport();
  const RunResult whole = runDocument(large);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.out.size(), 512u << 10);
  const fs::path file = fs::temp_directory_path() /
                        ("capacity-stdout-" + std::to_string(::getpid()) + ".out");

  struct Case {
    const char* what;
    const std::string& doc;
    StdoutMode mode;
    int status;
    int signal;
    const char* err;
  } cases[] = {
      {"small report, full disk", small, StdoutMode::DevFull, 1, 0,
       "cannot write report: No space left on device\n"},
      {"large report, full disk", large, StdoutMode::DevFull, 1, 0,
       "cannot write report: No space left on device\n"},
      {"small report, closed stdout", small, StdoutMode::Closed, 1, 0,
       "cannot write report: Bad file descriptor\n"},
      {"large report, closed stdout", large, StdoutMode::Closed, 1, 0,
       "cannot write report: Bad file descriptor\n"},
      {"small report, reader gone", small, StdoutMode::PipeReaderGone, -1, SIGPIPE, ""},
      {"large report, reader gone", large, StdoutMode::PipeReaderGone, -1, SIGPIPE, ""},
      {"small report cut at 100 bytes", small, StdoutMode::FileSizeLimit, 1, 0,
       "cannot write report: File too large\n"},
      {"large report cut at 100 bytes", large, StdoutMode::FileSizeLimit, 1, 0,
       "cannot write report: File too large\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.input = c.doc;
    options.stdoutMode = c.mode;
    if (c.mode == StdoutMode::FileSizeLimit) {
      options.stdoutFile = file.string();
      options.fileSizeLimit = 100;
    }
    const RunResult r = runTool(options);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.signal, c.signal) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    if (c.mode == StdoutMode::FileSizeLimit) {
      EXPECT_EQ(fs::file_size(file), 100u) << c.what;
    }
  }
  fs::remove(file);
}

// A parent may hand over either pipe with O_NONBLOCK set; the flag is part
// of the open file it shares with us. "Not ready yet" must then mean waiting,
// never a rejected input or a lost report. The input is padded to 2 MB, so it
// arrives over many pipe fills after a late start, and the reader takes 64 KiB
// every 10 ms, so the report overfills the pipe again and again.
TEST(Stdout, NonBlockingPipesWaitForTheWriterAndTheReader) {
  const std::string doc = std::string(2u << 20, ' ') + documentWithLargeReport();
  const RunResult blocking = runDocument(doc);
  ASSERT_EQ(blocking.status, 0);
  ASSERT_GT(blocking.out.size(), 512u << 10);

  struct Case {
    const char* what;
    bool stdinNonBlocking;
    bool stdoutNonBlocking;
  } cases[] = {
      {"both pipes blocking, late writer and slow reader", false, false},
      {"stdin non-blocking, the document arrives 0.3 s late", true, false},
      {"stdout non-blocking, the reader is slower than the tool", false, true},
      {"both pipes non-blocking", true, true},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.input = doc;
    options.stdinNonBlocking = c.stdinNonBlocking;
    options.stdoutNonBlocking = c.stdoutNonBlocking;
    options.inputDelayMs = 300;
    options.readerPauseMs = 10;
    const RunResult r = runTool(options);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    // Compared as one truth value: a mismatch would otherwise print megabytes.
    EXPECT_TRUE(maskCreatedAt(r.out) == maskCreatedAt(blocking.out))
        << c.what << ": " << r.out.size() << " bytes, a blocking run wrote " << blocking.out.size();
  }
}

}  // namespace
}  // namespace capacity::e2e
