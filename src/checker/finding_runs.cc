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

// In place of a text's length: the text is that of the entry before, in the
// same block. A month with a finding on every user repeats one message
// 500,000 times; written once per block, it is neither copied, written to
// the file nor allocated again on the way back.
constexpr uint64_t kSameAsBefore = UINT64_MAX;

uint64_t flagsOf(Severity severity, bool affectsFigures) {
  return static_cast<uint64_t>(severity) | (affectsFigures ? 1u << 8 : 0u);
}

// Findings read back a block at a time, from a run on the file or from
// bytes in memory (`file` null): the entry at its head.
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
    const size_t take = static_cast<size_t>(
        std::min<uint64_t>(std::max<size_t>(n - (buf.size() - pos), 64 * 1024), end - at));
    if (take == 0 || file == nullptr) return false;
    buf.erase(0, pos);
    pos = 0;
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
    if (n > (end - at) + (buf.size() - pos) || !ensure(static_cast<size_t>(n))) return false;
    out.assign(buf.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return true;
  }
  bool atEnd() const { return pos == buf.size() && at == end; }
  // The next entry into head, over the one before: its texts keep their
  // memory, and a text the same as before is not read again. False at the
  // run's end (or a failed read).
  bool next() {
    if (atEnd()) return false;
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

void FindingRuns::putText(std::string_view text, Span& before, bool fresh) {
  if (!fresh && std::string_view(pending_).substr(before.at, before.size) == text) {
    putNumber(pending_, kSameAsBefore);
    return;
  }
  putNumber(pending_, text.size());
  before = {pending_.size(), text.size()};
  pending_.append(text);
}

void FindingRuns::add(const FindingText& f, uint64_t order) {
  append(f, order);
  ++count_;
  if (pending_.size() >= kPendingBytes && !failed_) failed_ = !spill();
}

void FindingRuns::append(const FindingText& f, uint64_t order) {
  const bool fresh = pending_.empty();
  if (fresh) {
    pendingSorted_ = true;
    pendingLow_ = pendingHigh_ = f.offset;
  } else {
    if (f.offset < lastAdded_) pendingSorted_ = false;
    pendingLow_ = std::min(pendingLow_, f.offset);
    pendingHigh_ = std::max(pendingHigh_, f.offset);
  }
  lastAdded_ = f.offset;
  const uint64_t numbers[3] = {order, f.offset, flagsOf(f.severity, f.affectsFigures)};
  pending_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  putText(f.code, code_, fresh);
  putText(f.pointer, pointer_, fresh);
  putText(f.message, message_, fresh);
}

void FindingRuns::sortPending() {
  if (pendingSorted_) return;
  // Rare: the decoder's notes arrive in place order, and the checks after
  // it add a few findings each. Read back, sorted and written again.
  struct Entry {
    uint64_t order;
    Finding finding;
  };
  std::vector<Entry> entries;
  RunReader r;
  r.buf = std::move(pending_);
  while (r.next()) entries.push_back({r.order, r.head});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return before(a.finding.offset, a.order, b.finding.offset, b.order);
  });
  pending_.clear();
  for (const Entry& e : entries) {
    const Finding& f = e.finding;
    append({f.severity, f.affectsFigures, f.offset, f.pointer, f.code, f.message}, e.order);
  }
}

bool FindingRuns::spill() {
  if (file_ == nullptr) file_ = std::tmpfile();
  if (file_ == nullptr) return false;
  sortPending();
  if (::pwrite(::fileno(file_), pending_.data(), pending_.size(), static_cast<off_t>(written_)) !=
      static_cast<ssize_t>(pending_.size())) {
    return false;
  }
  // A block that follows the last run's findings in place order (orders
  // rise) extends it: each block begins with its texts written out.
  if (!runs_.empty() && runs_.back().start + runs_.back().bytes == written_ &&
      runs_.back().lastOffset <= pendingLow_) {
    runs_.back().bytes += pending_.size();
  } else {
    runs_.push_back({written_, pending_.size(), 0});
  }
  runs_.back().lastOffset = pendingHigh_;
  written_ += pending_.size();
  pending_.clear();
  return true;
}

bool FindingRuns::forEach(const std::function<void(Finding&)>& each) {
  sortPending();
  std::vector<RunReader> readers(runs_.size() + (pending_.empty() ? 0 : 1));
  for (size_t i = 0; i < runs_.size(); ++i) {
    readers[i].file = file_;
    readers[i].at = runs_[i].start;
    readers[i].end = runs_[i].start + runs_[i].bytes;
  }
  if (!pending_.empty()) readers.back().buf = std::move(pending_);
  pending_.clear();
  bool whole = !failed_;
  // One source (findings that came in place order) needs no merging.
  if (readers.size() == 1) {
    RunReader& r = readers.front();
    while (r.next()) each(r.head);
    return whole && r.atEnd();
  }
  // The heads of the sources, the one of the smallest place on top.
  const auto later = [&](size_t a, size_t b) {
    return before(readers[b].head.offset, readers[b].order, readers[a].head.offset,
                  readers[a].order);
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
  for (size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].next()) {
      heads.push(i);
    } else if (!readers[i].atEnd()) {
      whole = false;
    }
  }
  while (!heads.empty()) {
    const size_t source = heads.top();
    heads.pop();
    RunReader& r = readers[source];
    each(r.head);
    if (r.next()) {
      heads.push(source);
    } else if (!r.atEnd()) {
      whole = false;
    }
  }
  return whole;
}

}  // namespace capacity::check
