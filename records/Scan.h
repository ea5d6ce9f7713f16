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

// Bit i of newlines set where p[i] is a line feed, for i in [0, 64); of
// before, where p[i] is one and p[i + 1] is next (so p[64] is read too).
// Inline: the record index does this for every 64 bytes of a file.
struct LineMarks {
  std::uint64_t newlines = 0;
  std::uint64_t before = 0;
};
inline LineMarks MarkLines64(const char* p, char next) {
  std::uint64_t newlines = 0, nexts = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i wanted = _mm_set1_epi8(next);
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    newlines |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)))}
                << (16 * i);
    nexts |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))} << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    newlines |= std::uint64_t{p[i] == '\n'} << i;
    nexts |= std::uint64_t{p[i] == next} << i;
  }
#endif
  return {newlines, newlines & ((nexts >> 1) | (std::uint64_t{p[64] == next} << 63))};
}

// Line feeds in [begin, end).
std::uint64_t CountNewlines(const char* begin, const char* end);

}  // namespace veltrane::records
