#include "checker/finding_runs.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <queue>
#include <string>

namespace capacity::check {

namespace {

bool before(uint64_t offsetA, uint64_t orderA, uint64_t offsetB, uint64_t orderB) {
  return offsetA != offsetB ? offsetA < offsetB : orderA < orderB;
}

void putNumber(std::string& out, uint64_t v) {
  char bytes[8];
  std::memcpy(bytes, &v, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

void putText(std::string& out, const std::string& text) {
  putNumber(out, text.size());
  out += text;
}

// In place of a text's length: the text is that of the entry before, in the
// same run. A month with a finding on every user repeats one message
// 500,000 times; written once per run, it is neither written to the file
// nor allocated again on the way back.
constexpr uint64_t kSameAsBefore = UINT64_MAX;

void putTextOnce(std::string& out, const std::string& text, const std::string* before) {
  if (before != nullptr && *before == text) {
    putNumber(out, kSameAsBefore);
  } else {
    putText(out, text);
  }
}

// One run read back a block at a time: the entry at its head.
struct RunReader {
  std::FILE* file = nullptr;
  uint64_t at = 0;   // next byte of the file to read
  uint64_t end = 0;  // the run's end in the file
  std::string buf;
  size_t pos = 0;
  uint64_t order = 0;
  Finding head;

  // At least n unread bytes in buf, unless the run ends first.
  bool ensure(size_t n) {
    if (buf.size() - pos >= n) return true;
    buf.erase(0, pos);
    pos = 0;
    const size_t want = std::max<size_t>(n - buf.size(), 64 * 1024);
    const size_t take = static_cast<size_t>(std::min<uint64_t>(want, end - at));
    const size_t had = buf.size();
    buf.resize(had + take);
    const ssize_t got = ::pread(::fileno(file), buf.data() + had, take, static_cast<off_t>(at));
    if (got < 0 || static_cast<size_t>(got) != take) return false;
    at += take;
    return buf.size() - pos >= n;
  }
  bool number(uint64_t& v) {
    if (!ensure(sizeof v)) return false;
    std::memcpy(&v, buf.data() + pos, sizeof v);
    pos += sizeof v;
    return true;
  }
  // A text into `out`, which holds the entry before's (kSameAsBefore).
  bool text(std::string& out) {
    uint64_t n = 0;
    if (!number(n)) return false;
    if (n == kSameAsBefore) return true;
    if (n > end || !ensure(static_cast<size_t>(n))) return false;
    out.assign(buf.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return true;
  }
  // The next entry into head, over the one before: its texts keep their
  // memory, and a text the same as before is not read again. False at the
  // run's end (or a failed read).
  bool next() {
    if (pos == buf.size() && at == end) return false;
    uint64_t flags = 0;
    head.line = 1;
    head.column = 1;
    if (!number(order) || !number(head.offset) || !number(flags) || !text(head.code) ||
        !text(head.pointer) || !text(head.message)) {
      return false;
    }
    head.severity = static_cast<Severity>(flags & 0xFF);
    head.affectsFigures = (flags >> 8 & 1) != 0;
    return true;
  }
};

}  // namespace

FindingRuns::~FindingRuns() {
  if (file_ != nullptr) std::fclose(file_);
}

void FindingRuns::add(Finding finding, uint64_t order) {
  memory_.push_back({order, std::move(finding)});
  ++count_;
  if (memory_.size() >= kFindingsInMemory && !failed_) failed_ = !spill();
}

bool FindingRuns::spill() {
  if (file_ == nullptr) file_ = std::tmpfile();
  if (file_ == nullptr) return false;
  sortMemory();
  std::string bytes;
  bytes.reserve(lastRunBytes_);
  const Finding* before = nullptr;
  for (const Entry& e : memory_) {
    putNumber(bytes, e.order);
    putNumber(bytes, e.finding.offset);
    putNumber(bytes, static_cast<uint64_t>(e.finding.severity) |
                         (e.finding.affectsFigures ? 1u << 8 : 0u));
    putTextOnce(bytes, e.finding.code, before ? &before->code : nullptr);
    putTextOnce(bytes, e.finding.pointer, before ? &before->pointer : nullptr);
    putTextOnce(bytes, e.finding.message, before ? &before->message : nullptr);
    before = &e.finding;
  }
  if (::pwrite(::fileno(file_), bytes.data(), bytes.size(), static_cast<off_t>(written_)) !=
      static_cast<ssize_t>(bytes.size())) {
    return false;
  }
  runs_.push_back({written_, bytes.size()});
  lastRunBytes_ = bytes.size();
  written_ += bytes.size();
  memory_.clear();
  return true;
}

void FindingRuns::sortMemory() {
  const auto placeOrder = [](const Entry& a, const Entry& b) {
    return before(a.finding.offset, a.order, b.finding.offset, b.order);
  };
  // The decoder notes keys in document order, so a run is mostly found
  // sorted: a check of it is cheaper than moving the findings' texts.
  if (!std::is_sorted(memory_.begin(), memory_.end(), placeOrder)) {
    std::sort(memory_.begin(), memory_.end(), placeOrder);
  }
}

bool FindingRuns::forEach(const std::function<void(Finding&)>& each) {
  sortMemory();
  std::vector<RunReader> readers(runs_.size());
  for (size_t i = 0; i < runs_.size(); ++i) {
    readers[i].file = file_;
    readers[i].at = runs_[i].start;
    readers[i].end = runs_[i].start + runs_[i].bytes;
  }
  // The heads of the runs and of the findings in memory (index
  // readers.size()), the one of the smallest place on top.
  size_t inMemory = 0;
  const auto headOf = [&](size_t source, uint64_t& offset, uint64_t& order) {
    if (source == readers.size()) {
      offset = memory_[inMemory].finding.offset;
      order = memory_[inMemory].order;
    } else {
      offset = readers[source].head.offset;
      order = readers[source].order;
    }
  };
  const auto later = [&](size_t a, size_t b) {
    uint64_t offA = 0, ordA = 0, offB = 0, ordB = 0;
    headOf(a, offA, ordA);
    headOf(b, offB, ordB);
    return before(offB, ordB, offA, ordA);
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
  bool whole = !failed_;
  for (size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].next()) heads.push(i);
  }
  if (!memory_.empty()) heads.push(readers.size());
  while (!heads.empty()) {
    const size_t source = heads.top();
    heads.pop();
    if (source == readers.size()) {
      each(memory_[inMemory].finding);
      if (++inMemory < memory_.size()) heads.push(source);
      continue;
    }
    RunReader& r = readers[source];
    each(r.head);
    if (r.next()) {
      heads.push(source);
    } else if (r.at != r.end || r.pos != r.buf.size()) {
      whole = false;
    }
  }
  return whole;
}

}  // namespace capacity::check
