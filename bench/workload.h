// Deterministic department months for the benchmarks (see gen.cc for the
// kinds and what they contain).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace capacity::bench {

inline constexpr uint64_t kDefaultSeed = 20240301;

// The document of one kind (S, L, XL, large, large-labels, users, skipped, nested); no result for
// an unknown kind. The same kind and seed always give the same bytes.
std::optional<std::string> makeWorkload(std::string_view kind, uint64_t seed = kDefaultSeed);

}  // namespace capacity::bench
