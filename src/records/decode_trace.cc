#include "records/decode_trace.h"

namespace capacity::records {

namespace {

std::string& nextSegment(DecodeTrace& trace) {
  if (trace.depth == trace.path.size()) trace.path.emplace_back();
  std::string& segment = trace.path[trace.depth++];
  segment.clear();
  return segment;
}

}  // namespace

void enterIndex(DecodeTrace& trace, size_t index) { nextSegment(trace) += std::to_string(index); }

void enterKey(DecodeTrace& trace, std::string_view key) {
  std::string& out = nextSegment(trace);
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
}

std::string currentPointer(const DecodeTrace& trace) {
  std::string out;
  for (size_t i = 0; i < trace.depth; ++i) {
    out += '/';
    out += trace.path[i];
  }
  return out;
}

}  // namespace capacity::records
