// Hashing line contents, raw or normalised by the ignore options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Options.h"

namespace veltrane::engine {

namespace hashing {

constexpr uint64_t kSeed = 0x9e3779b97f4a7c15ULL;
constexpr uint64_t kMul1 = 0xa0761d6478bd642fULL;
constexpr uint64_t kMul2 = 0xe7037ed1a0b428dbULL;

// 64 x 64 -> 128-bit multiply folded back to 64 bits: a strong, cheap mix.
#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;
inline uint64_t Mix(uint64_t a, uint64_t b) {
  Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}
#else
inline uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32, bLow = b & 0xffffffffu, bHigh = b >> 32;
  uint64_t low = aLow * bLow, mid1 = aHigh * bLow, mid2 = aLow * bHigh, high = aHigh * bHigh;
  uint64_t carry = ((low >> 32) + (mid1 & 0xffffffffu) + (mid2 & 0xffffffffu)) >> 32;
  uint64_t productLow = low + (mid1 << 32) + (mid2 << 32);
  uint64_t productHigh = high + (mid1 >> 32) + (mid2 >> 32) + carry;
  return productLow ^ productHigh;
}
#endif

inline uint64_t Load64(const char* p) {
  uint64_t value;
  std::memcpy(&value, p, 8);
  return value;
}

// Streams bytes in 16-byte steps; the same byte sequence always gives the
// same value however it is fed.
class Hasher {
 public:
  void Add(const char* data, size_t length) {
    while (fill_ == 0 && length >= 16) {
      state_ = Mix(Load64(data) ^ kMul1, Load64(data + 8) ^ state_);
      data += 16;
      length -= 16;
      total_ += 16;
    }
    while (length > 0) {
      Put(*data++);
      --length;
    }
  }
  void Put(char c) {
    pending_[fill_++] = c;
    if (fill_ == 16) {
      state_ = Mix(Load64(pending_) ^ kMul1, Load64(pending_ + 8) ^ state_);
      fill_ = 0;
      total_ += 16;
    }
  }
  uint64_t Finish(uint64_t extra) {
    uint64_t low = 0, high = 0;
    if (fill_ > 0) {
      char tail[16] = {};
      std::memcpy(tail, pending_, fill_);
      low = Load64(tail);
      high = Load64(tail + 8);
    }
    uint64_t length = total_ + fill_;
    uint64_t value = Mix(low ^ kMul1 ^ length, high ^ state_ ^ extra);
    return Mix(value ^ kMul2, kSeed);
  }

 private:
  uint64_t state_ = kSeed;
  uint64_t total_ = 0;
  char pending_[16] = {};
  unsigned fill_ = 0;
};

}  // namespace hashing

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// What the comparison sees of one line under the ignore options.
class LineNormaliser {
 public:
  explicit LineNormaliser(const CompareOptions& options);

  // Length of the part of the line before the comment marker (all of it
  // without a marker or comment handling). Sets *hasComment.
  size_t CodeLength(const char* line, size_t length, bool* hasComment) const;

  // True for a line of nothing but blanks and a comment: it is left out.
  bool IsCommentOnly(const char* line, size_t length) const;

  // Hash of the normalised line; equal normalised lines hash alike. When
  // commentOnly is given, also tells whether IsCommentOnly holds.
  uint64_t Hash(const char* line, size_t length, bool* commentOnly = nullptr) const;

  // Whether two lines are equal once normalised.
  bool Equal(const char* line1, size_t length1, const char* line2, size_t length2) const;

 private:
  const CompareOptions& options_;
  unsigned char map_[256];   // byte as compared (case folded or not)
  unsigned char keep_[256];  // 0 for bytes passed over (blanks under 's')
};

// Hash of a raw line and its line end (0 none, 1 LF, 2 CR LF).
inline uint64_t RawLineHash(const char* line, size_t length, unsigned lineEnd) {
  hashing::Hasher hasher;
  hasher.Add(line, length);
  return hasher.Finish(lineEnd);
}

}  // namespace veltrane::engine
