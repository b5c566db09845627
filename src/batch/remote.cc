#include "batch/remote.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "batch/reason.h"
#include "batch/remote_job.h"
#include "batch/summary.h"
#include "i18n/catalogue.h"
#include "io/fd_io.h"
#include "io/month_files.h"

namespace capacity::batch {

namespace fs = std::filesystem;

namespace {

std::string absolute(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string out(resolved);
  ::free(resolved);
  return out;
}

// What the reader of parallel's output and the waiting thread share.
struct SpreadState {
  SpreadState(const Batch& b, const std::string& w, bool j) : batch(b), work(w), json(j) {}
  const Batch& batch;
  const std::string& work;
  bool json = false;
  std::atomic<uint64_t> assessed{0}, failed{0};
  std::mutex output;
  TerminalLine line;
  std::unordered_set<std::string> explained;  // months whose failure line came back
};

// Renames every report that came back with a chunk into OUTDIR, then
// removes the chunk's folders here.
void collectChunk(const SpreadState& s, const std::string& chunk) {
  const fs::path back = fs::path(s.work) / (chunk + ".out");
  std::error_code ec;
  for (fs::recursive_directory_iterator it(back, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || !it->path().filename().string().ends_with(".report.json")) {
      continue;
    }
    const std::string rel = it->path().lexically_relative(back).string();
    const std::string target = s.batch.outDir + "/" + rel;
    const size_t slash = target.find_last_of('/');
    (void)makeFolders(target.substr(0, slash));
    (void)::rename(it->path().c_str(), target.c_str());
  }
  fs::remove_all(back, ec);
  fs::remove_all(fs::path(s.work) / chunk, ec);
}

// parallel's standard output carries each chunk's JSON lines, tagged with
// the chunk: a failed month becomes its reason line here; a chunk's summary
// means its reports are back.
void readOutput(int fd, SpreadState& s) {
  std::string pending;
  char buf[65536];
  for (;;) {
    const ssize_t got = io::readSome(fd, buf, sizeof buf);
    if (got <= 0) break;
    pending.append(buf, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const RemoteLine line = readRemoteLine(std::string_view(pending).substr(start, end - start));
      if (line.kind == RemoteLine::Summary) {
        collectChunk(s, line.chunk);
        s.assessed += line.assessed;
        s.failed += line.failed;
      } else if (line.kind == RemoteLine::Failure) {
        std::lock_guard<std::mutex> lock(s.output);
        s.explained.insert(line.month);
        if (s.json) {
          (void)io::writeAll(STDOUT_FILENO, failureJson(line.month, line.reason));
        } else {
          eraseLine(s.line);
          (void)io::writeAll(STDERR_FILENO, line.reason + "\n");
        }
      }
    }
    pending.erase(0, start);
  }
  ::close(fd);
}

// One folder a chunk, holding a link to each of its months: an empty
// result, or why the folders could not be made.
std::string makeChunks(const Batch& batch, const std::vector<std::string>& todo, size_t size,
                       const std::string& work, const std::string& list) {
  const std::string inDir = absolute(batch.inDir);
  std::ofstream names(list);
  for (size_t i = 0; i < todo.size(); ++i) {
    const std::string chunk = chunkName(i / size);
    if (i % size == 0) names << chunk << '\n';
    const std::string link = work + "/" + chunk + "/" + todo[i];
    if (const int err = makeFolders(link.substr(0, link.find_last_of('/')))) {
      return std::strerror(err);
    }
    if (::symlink((inDir + "/" + todo[i]).c_str(), link.c_str()) != 0) return std::strerror(errno);
  }
  names.close();
  return names ? std::string() : std::string(std::strerror(EIO));
}

pid_t startParallel(const std::vector<std::string>& argv, const std::string& folder, int out) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Its own process group: a Ctrl-C reaches this program alone, which then
  // asks parallel to start no more chunks and to finish those running.
  ::setpgid(0, 0);
  unblockStopSignals();
  ::dup2(out, STDOUT_FILENO);
  if (::chdir(folder.c_str()) != 0) ::_exit(127);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// Lists each month that neither came back nor was explained by its host.
void accountFor(const Batch& batch, const std::vector<std::string>& todo, size_t chunkSize,
                const std::vector<ChunkRun>& chunks, SpreadState& s, PoolResult& result) {
  std::string head;
  for (size_t i = 0; i < todo.size(); ++i) {
    const std::string& month = todo[i];
    if (reportIsCurrent(batch, batch.inDir + "/" + month,
                        batch.outDir + "/" + io::reportPathFor(month), head)) {
      ++result.tally.assessed;
      continue;
    }
    const size_t chunk = i / chunkSize;
    const ChunkRun* ran = chunk < chunks.size() && chunks[chunk].ran ? &chunks[chunk] : nullptr;
    if (ran == nullptr && result.signal != 0) continue;  // not run
    ++result.tally.failed;
    if (s.explained.count(shownPath(batch, month)) != 0) continue;
    std::string why;
    if (ran == nullptr) {
      why = i18n::tr(batch.lang, "not run: parallel did not start its chunk");
    } else {
      std::string ended;
      if (ran->signal != "0") {
        // TRANSLATORS: how a chunk's job ended: the number of the signal that ended it.
        ended = i18n::trf(batch.lang, "signal {0}", {ran->signal});
      } else {
        // TRANSLATORS: how a chunk's job ended: its exit status, a number.
        ended = i18n::trf(batch.lang, "exit status {0}", {ran->exitStatus});
      }
      // TRANSLATORS: {0} is a host's ssh login, {1} how its chunk ended
      // ("exit status 255").
      why = i18n::trf(batch.lang, "no report came back from {0} ({1})", {ran->host, ended});
    }
    const std::string line = failureLine(shownMonth(batch, month), why, batch.lang);
    (void)io::writeAll(s.json ? STDOUT_FILENO : STDERR_FILENO,
                       s.json ? failureJson(shownPath(batch, month), line) : line);
  }
}

RemoteJob describeJob(const Batch& batch, const Options& options, size_t months,
                      const std::string& work) {
  RemoteJob job;
  job.months = months;
  job.hosts = countHosts(options.hosts);
  job.hostsFile = absolute(options.hosts);
  job.chunkFolder = work;
  job.chunkList = work + "/chunks";
  job.jobLog = work + "/joblog";
  job.shownDir = batch.shownDir;
  job.remote = options.remote;
  // The jobs run in another folder: a relative path is taken from here.
  if (job.remote.find('/') != std::string::npos && job.remote[0] != '/') {
    job.remote = absolute(job.remote);
  }
  job.jobs = options.jobs;
  job.toolArgs = options.toolArgs;
  return job;
}

// Waits for parallel, redrawing the progress line on a terminal; a stop
// signal asks parallel to start no more chunks and to finish the running
// ones. Returns parallel's wait status.
int waitForParallel(pid_t pid, SpreadState& s, std::chrono::steady_clock::time_point start,
                    PoolResult& result) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  int status = 0;
  for (int tick = 0; pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0; ++tick) {
    const timespec wait{0, kTickNanos};
    const int sig = sigtimedwait(&stop, nullptr, &wait);
    if (sig > 0 && result.signal == 0) {
      result.signal = sig;
      ::kill(pid, SIGTERM);
    }
    if (progress && tick % kRedrawTicks == kRedrawTicks - 1) {
      Tally t = result.tally;
      t.assessed = s.assessed;
      t.failed = s.failed;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::lock_guard<std::mutex> lock(s.output);
      drawLine(s.line, progressLine(t, seconds, s.batch.terminal));
    }
  }
  return status;
}

}  // namespace

PoolResult runOnHosts(const Batch& batch, const std::vector<std::string>& months,
                      const Options& options) {
  const auto start = std::chrono::steady_clock::now();
  PoolResult result;
  result.tally.total = months.size();

  // Step 1: what is current is decided here, where the reports are.
  std::vector<std::string> todo;
  std::string head;
  for (const std::string& month : months) {
    if (reportIsCurrent(batch, batch.inDir + "/" + month,
                        batch.outDir + "/" + io::reportPathFor(month), head)) {
      ++result.tally.skipped;
    } else {
      todo.push_back(month);
    }
  }
  if (todo.empty()) return result;

  // Step 2: the chunks, in a hidden folder of OUTDIR, so that the reports
  // that come back are renamed into place on the same file system.
  const std::string work = absolute(batch.outDir) + "/.capacity_assess_many." +
                           std::to_string(::getpid());
  const RemoteJob job = describeJob(batch, options, todo.size(), work);
  const size_t chunkSize = chunkMonths(job);
  int out[2] = {-1, -1};
  const int madeWork = makeFolders(work);
  std::string trouble = madeWork != 0 ? std::string(std::strerror(madeWork))
                                      : makeChunks(batch, todo, chunkSize, work, job.chunkList);
  if (trouble.empty() && ::pipe2(out, O_CLOEXEC) != 0) trouble = std::strerror(errno);
  if (!trouble.empty()) {
    // TRANSLATORS: {1} is the system's reason, in English.
    (void)io::writeAll(
        STDERR_FILENO,
        std::string(kProgram) +
            i18n::trf(batch.terminal, "cannot prepare the chunks in {0}: {1}", {work, trouble}) +
            "\n");
    std::error_code ec;
    fs::remove_all(work, ec);
    result.tally.failed += todo.size();
    return result;
  }

  // Step 3: parallel, while this thread waits for it or a stop signal.
  const pid_t pid = startParallel(parallelCommand(job), work, out[1]);
  ::close(out[1]);
  SpreadState s(batch, work, options.json);
  std::thread reader(readOutput, out[0], std::ref(s));
  const int status = waitForParallel(pid, s, start, result);
  reader.join();
  eraseLine(s.line);
  if (result.signal == 0) result.signal = pendingStopSignal();
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    (void)io::writeAll(STDERR_FILENO,
                       std::string(kProgram) +
                           std::string(i18n::tr(batch.terminal,
                                                "GNU parallel did not run (apt-get install "
                                                "parallel)")) +
                           "\n");
  }

  // Step 4: reports of chunks whose summary never came, then every month
  // accounted for.
  const std::vector<ChunkRun> chunks = readJobLog(job.jobLog);
  for (size_t c = 0; c * chunkSize < todo.size(); ++c) collectChunk(s, chunkName(c));
  accountFor(batch, todo, chunkSize, chunks, s, result);
  std::error_code ec;
  fs::remove_all(work, ec);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace capacity::batch
