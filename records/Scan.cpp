/*
 * Finds line feeds in a byte range, sixteen positions at a time where SSE2 is there and through
 * memchr for the rest. Both functions return the first match or nullptr and read nothing at or
 * past end, so a buffer needs no padding behind it.
 */
#include "records/Scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrane::records {

const char* FindNewlineThen(const char* begin, const char* end, char next) {
  const char* p = begin;
#if defined(__SSE2__)
  // Sixteen candidates at a time: a line feed here and next one byte on.
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i wanted = _mm_set1_epi8(next);
  // The load at p + 17 reaches byte p + 32, so 33 bytes must be left; with 32 it would read one
  // byte past end.
  while (end - p >= 33) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 17));
    const int mask0 = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a0, newline), _mm_cmpeq_epi8(b0, wanted)));
    const int mask1 = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a1, newline), _mm_cmpeq_epi8(b1, wanted)));
    // The lower half is asked first: when both halves match, the earlier position has to win.
    if ((mask0 | mask1) != 0) return mask0 != 0 ? p + __builtin_ctz(mask0) : p + 16 + __builtin_ctz(mask1);
    p += 32;
  }
  for (; p + 1 < end; ++p)
    if (p[0] == '\n' && p[1] == next) return p;
  return nullptr;
#else
  while (p + 1 < end) {
    // The last byte is left out, since a line feed there has no p[1] to compare.
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - 1 - p));
    if (found == nullptr) return nullptr;
    p = static_cast<const char*>(found);
    if (p[1] == next) return p;
    ++p;
  }
  return nullptr;
#endif
}

const char* FindLineFeed(const char* begin, const char* end) {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), newline));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

}  // namespace veltrane::records
