// The shortest edit script between two sequences of line keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane::engine {

struct DiffLimits {
  // Edit cost of one middle-snake search after which the search settles
  // for a good split instead of the best; 0 chooses from the input size.
  int64_t expensiveCost = 0;
  // Total search steps after which every part not yet compared is taken
  // as changed whole; 0 chooses from the input size.
  int64_t totalBudget = 0;
};

// Marks in changed1[0..n) and changed2[0..m) (set to 1) the elements of a
// and b that are not part of the common subsequence found; the unmarked
// elements of a and b, taken in order, are equal pair by pair.
//
// Myers' O(ND) algorithm in linear space (divide and conquer on the middle
// snake). The result is minimal while every search stays below the
// expensive cost (always for inputs with fewer than a few thousand edits);
// past it the split is chosen by the furthest-reaching paths, and past the
// total budget the remaining parts are marked changed whole: the result is
// then still a correct edit script, only no longer the shortest.
// Memory: two arrays of n + m + 3 32-bit integers. n and m below 2^30.
void DiffSequences(const uint64_t* a, int64_t n, const uint64_t* b, int64_t m, unsigned char* changed1,
                   unsigned char* changed2, DiffLimits limits = {});

}  // namespace veltrane::engine
