// How often each line key occurs in either file: which lines have no match
// at all, and which are unique on both sides (anchors for large diffs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::engine {

constexpr uint32_t kNoPartner = UINT32_MAX;

struct KeyStats {
  // Per line of each side: 1 when its key does not occur on the other side.
  std::vector<unsigned char> unmatched1;
  std::vector<unsigned char> unmatched2;
  // Per line of side 1: the line of side 2 with the same key when that key
  // occurs exactly once on each side, else kNoPartner. Filled on request.
  std::vector<uint32_t> partner1;
};

// Counts the keys a[0..n) and b[0..m): scattered into 256 buckets by their
// top bits (on helper threads), then counted bucket by bucket in a table
// small enough for a core's cache. Deterministic whatever the threads.
// Memory: 16 bytes per line of both sides, at most 256 MiB (larger inputs
// are scattered a range of buckets at a time), plus the per-line results.
// n and m below 2^31. Throws std::bad_alloc when memory runs out.
void CountKeys(const uint64_t* a, size_t n, const uint64_t* b, size_t m, bool wantPartners, unsigned threads,
               KeyStats& stats);

}  // namespace veltrane::engine
