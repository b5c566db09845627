// The words of a batch spread over hosts: GNU parallel's command line, the
// size of a chunk, and what comes back (each chunk's JSON lines and
// parallel's job log).
//
// A chunk is one parallel job and one folder here, CHUNK, that holds a
// symbolic link to each of its months at the month's relative path. rsync
// copies the months it points to into a fresh folder on a host in one
// transfer (--transferfile CHUNK, links followed), capacity_assess_many runs
// there with -json from CHUNK into CHUNK.out, rsync brings CHUNK.out back
// (--return), and the folder on the host is removed (--cleanup). Here, each
// report is then renamed into OUTDIR, so a report that exists is whole.
//
// One transfer each way per chunk, not per month: over ssh every session
// costs a login on the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capacity::batch {

struct RemoteJob {
  size_t months = 0;        // months to assess
  size_t hosts = 1;         // logins in the hosts file
  std::string hostsFile;    // absolute
  std::string chunkFolder;  // absolute: where the chunk folders are made
  std::string chunkList;    // the chunk folders' names, one a line
  std::string jobLog;       // parallel --joblog
  std::string shownDir;     // the folder the remote runs name the months under
  std::string remote;       // the capacity_assess_many run on each host
  unsigned jobs = 0;        // threads on each host; 0: one per core there
  std::vector<std::string> toolArgs;
};

// Chunks running at once on each host: while one is assessed, the next
// one's months are on their way.
inline constexpr size_t kChunksPerHost = 2;
// Chunks are no larger than this, so a host that ends early takes work from
// the rest, and no smaller than needed to give each host several.
inline constexpr size_t kMaxChunkMonths = 500;
inline constexpr size_t kChunksPerSlot = 4;

// Months per chunk: about four chunks for each slot (hosts times
// kChunksPerHost), at most kMaxChunkMonths. 2000 months on 2 hosts: 125.
size_t chunkMonths(const RemoteJob& job);

// The logins in a hosts file: its lines that are neither empty nor comments.
size_t countHosts(const std::string& hostsFile);

// The name of chunk `index` (from 0): c000001.
std::string chunkName(size_t index);

// argv for GNU parallel, run in the folder that holds the chunks.
std::vector<std::string> parallelCommand(const RemoteJob& job);

// A text as one word for a POSIX shell: 'it'\''s' for it's.
std::string shellWord(std::string_view text);

struct ChunkRun {
  bool ran = false;
  std::string host;
  // How it ended, as parallel's log writes the numbers: the signal that
  // ended it ("15"), or "0" and its exit status ("255").
  std::string signal;
  std::string exitStatus;
};

// parallel's job log, by chunk (the job's sequence number less one).
std::vector<ChunkRun> readJobLog(const std::string& path);

// One line of parallel's output: CHUNK, a tab, and a line of the remote
// run's standard output (-json).
struct RemoteLine {
  enum Kind { Other, Failure, Summary } kind = Other;
  std::string chunk;
  std::string month;   // Failure: the month as named
  std::string reason;  // Failure: the reason line, without its line feed
  uint64_t assessed = 0, failed = 0;  // Summary
};
RemoteLine readRemoteLine(std::string_view line);

}  // namespace capacity::batch
