#include "batch/remote_job.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "common/utf8.h"

namespace capacity::batch {

namespace {

// The JSON string that starts at text[at] (after its opening quote), as
// capacity_assess_many -json writes them (records::appendJsonString).
// False when it is not a whole string.
bool readJsonString(std::string_view text, size_t& at, std::string& out) {
  out.clear();
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at >= text.size()) return false;
    const char e = text[at++];
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned code = 0;
        if (at + 4 > text.size() ||
            std::from_chars(text.data() + at, text.data() + at + 4, code, 16).ptr !=
                text.data() + at + 4) {
          return false;
        }
        at += 4;
        // Only control bytes, U+2028 and U+2029 are written this way: no
        // surrogate pairs.
        appendUtf8(out, static_cast<char32_t>(code));
        break;
      }
      default: out += e; break;  // '"', '\\', '/'
    }
  }
  return false;
}

// The value of "key": a string, or the digits of a number.
bool field(std::string_view line, std::string_view key, std::string& out) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  size_t at = line.find(quoted);
  if (at == std::string_view::npos) return false;
  at += quoted.size();
  if (at < line.size() && line[at] == '"') return readJsonString(line, ++at, out);
  const size_t end = line.find_first_of(",}", at);
  out = std::string(line.substr(at, end - at));
  return true;
}

uint64_t count(std::string_view line, std::string_view key) {
  std::string text;
  uint64_t n = 0;
  if (field(line, key, text)) std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

}  // namespace

size_t chunkMonths(const RemoteJob& job) {
  const size_t slots = std::max<size_t>(1, job.hosts) * kChunksPerHost * kChunksPerSlot;
  const size_t even = (job.months + slots - 1) / slots;
  return std::clamp<size_t>(even, 1, kMaxChunkMonths);
}

size_t countHosts(const std::string& hostsFile) {
  std::ifstream in(hostsFile);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++n;
  }
  return std::max<size_t>(n, 1);
}

std::string shellWord(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string chunkName(size_t index) {
  std::string digits = std::to_string(index + 1);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return "c" + digits;
}

std::vector<std::string> parallelCommand(const RemoteJob& job) {
  // The months are named as they are here, whatever the folder on the host.
  // On this machine (":" in the hosts file) parallel copies nothing and the
  // chunk is found where it was made.
  std::string command = "{ [ -d {} ] || cd " + shellWord(job.chunkFolder) + "; } && " +
                        shellWord(job.remote) + " -json -show-as " + shellWord(job.shownDir);
  if (job.jobs > 0) command += " -jobs " + std::to_string(job.jobs);
  command += " {} {}.out";
  if (!job.toolArgs.empty()) {
    command += " --";
    for (const std::string& a : job.toolArgs) command += " " + shellWord(a);
  }
  // rsync 3.2.4 and later protect arguments themselves and would take
  // parallel's quotes for part of a name, unless asked for the old way.
  // -L copies the months the chunk's links point to; the rest are
  // parallel's own options for rsync.
  return {"env", "RSYNC_OLD_ARGS=1", "parallel",
          "--arg-file", job.chunkList, "--tag",
          "-j", std::to_string(kChunksPerHost),
          "--joblog", job.jobLog, "--halt", "never",
          "--sshloginfile", job.hostsFile, "--workdir", "...",
          "--rsync-opts", "-rLDzR",
          "--transferfile", "{}", "--return", "{}.out", "--cleanup",
          command};
}

std::vector<ChunkRun> readJobLog(const std::string& path) {
  // Seq Host Starttime JobRuntime Send Receive Exitval Signal Command,
  // tab-separated after a header line; Seq numbers the jobs from 1.
  std::vector<ChunkRun> chunks;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; f.size() < 8 && std::getline(fields, x, '\t');) f.push_back(x);
    size_t seq = 0;
    if (f.size() < 8 ||
        std::from_chars(f[0].data(), f[0].data() + f[0].size(), seq).ptr != f[0].data() + f[0].size() ||
        seq == 0) {
      continue;
    }
    if (chunks.size() < seq) chunks.resize(seq);
    ChunkRun& c = chunks[seq - 1];
    c.ran = true;
    c.host = f[1];
    c.signal = f[7];
    c.exitStatus = f[6];
  }
  return chunks;
}

RemoteLine readRemoteLine(std::string_view tagged) {
  RemoteLine r;
  const size_t tab = tagged.find('\t');
  if (tab == std::string_view::npos) return r;
  r.chunk = std::string(tagged.substr(0, tab));
  const std::string_view line = tagged.substr(tab + 1);
  std::string text;
  if (field(line, "reason", r.reason) && field(line, "failed", r.month)) {
    r.kind = RemoteLine::Failure;
  } else if (field(line, "assessed", text)) {
    r.kind = RemoteLine::Summary;
    r.assessed = count(line, "assessed");
    r.failed = count(line, "failed");
  }
  return r;
}

}  // namespace capacity::batch
