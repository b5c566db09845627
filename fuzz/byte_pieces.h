// Input handed over in small pieces, as a slow pipe would: the fuzz targets
// decode the same bytes this way and in memory, and compare the outcomes.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/json_reader.h"

// The bytes in pieces of 1 to 8, their sizes drawn from `seed`; `fed` counts
// what has been handed over.
inline capacity::records::ByteSource piecesOf(std::string_view bytes, size_t& fed,
                                              uint32_t& seed) {
  return [bytes, &fed, &seed](char* buf, size_t n) -> ssize_t {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = std::min<size_t>({n, bytes.size() - fed, 1 + ((seed >> 16) & 7)});
    std::memcpy(buf, bytes.data() + fed, piece);
    fed += piece;
    return static_cast<ssize_t>(piece);
  };
}
