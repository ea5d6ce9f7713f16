#pragma once
// Byte searches the readers of the output file spend their time in.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrane::records {

// The first p in [begin, end - 1) with p[0] == '\n' and p[1] == next, or
// nullptr: where a line that begins with next starts (at p + 1).
const char* FindNewlineThen(const char* begin, const char* end, char next);

// Bit i set where p[i] == c, for i in [0, 64). Inline: the record index
// calls it for every 64 bytes of a file.
inline std::uint64_t ByteMask64(const char* p, char c) {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))} << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] == c} << i;
#endif
  return mask;
}

// Line feeds in [begin, end).
std::uint64_t CountNewlines(const char* begin, const char* end);

}  // namespace veltrane::records
