#include "LineHash.h"

#include <string_view>

namespace veltrane::engine {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of the word is zero (exact as a yes/no answer).
inline bool HasZeroByte(uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; }

inline bool HasBlank(uint64_t word) { return HasZeroByte(word ^ (kOnes * ' ')) || HasZeroByte(word ^ (kOnes * '\t')); }

// ASCII A-Z to a-z in all eight bytes; other bytes unchanged.
inline uint64_t FoldWord(uint64_t word) {
  uint64_t low7 = word & ~kHighs;
  uint64_t aboveZ = low7 + kOnes * (0x7f - 'Z');
  uint64_t fromA = low7 + kOnes * (0x80 - 'A');
  uint64_t upper = ~word & (fromA ^ aboveZ) & kHighs;
  return word | (upper >> 2);
}

}  // namespace

size_t LineNormaliser::CodeLength(const char* line, size_t length, bool* hasComment) const {
  *hasComment = false;
  const std::string& marker = options_.commentMarker;
  if (marker.empty() || length < marker.size()) return length;
  std::string_view text(line, length);
  size_t at = text.find(marker);
  if (at == std::string_view::npos) return length;
  *hasComment = true;
  return at;
}

bool LineNormaliser::IsCommentOnly(const char* line, size_t length) const {
  bool hasComment = false;
  size_t code = CodeLength(line, length, &hasComment);
  if (!hasComment) return false;
  for (size_t i = 0; i < code; ++i) {
    if (!IsBlank(line[i])) return false;
  }
  return true;
}

uint64_t LineNormaliser::Hash(const char* line, size_t length, bool* commentOnly) const {
  bool hasComment = false;
  size_t code = CodeLength(line, length, &hasComment);
  if (commentOnly != nullptr) {
    bool blank = hasComment;
    for (size_t i = 0; i < code && blank; ++i) blank = IsBlank(line[i]);
    *commentOnly = blank;
  }
  hashing::Hasher hasher;
  if (!options_.ignoreCase && !options_.ignoreSpace) {
    hasher.Add(line, code);
    return hasher.Finish(0);
  }
  // Normalised bytes gathered in blocks: hashing whole blocks is much
  // quicker than feeding the hasher byte by byte, and gives the same value.
  // Eight bytes at a time while a word holds no blank (bit tricks on the
  // word: fold A-Z, test for ' ' and TAB); byte by byte otherwise, where
  // every byte is written and the fill moves only for kept ones.
  char block[256 + 8];  // fill stays below 256 between words: 255 + 8 at most
  size_t fill = 0;
  size_t i = 0;
  for (; i + 8 <= code; i += 8) {
    uint64_t word = hashing::Load64(line + i);
    if (options_.ignoreSpace && word == kOnes * ' ') continue;  // indentation
    if (options_.ignoreSpace && HasBlank(word)) {
      for (size_t k = 0; k < 8; ++k) {
        unsigned char c = static_cast<unsigned char>(line[i + k]);
        block[fill] = static_cast<char>(map_[c]);
        fill += keep_[c];
      }
    } else {
      if (options_.ignoreCase) word = FoldWord(word);
      std::memcpy(block + fill, &word, 8);
      fill += 8;
    }
    if (fill >= 256) {
      hasher.Add(block, fill);
      fill = 0;
    }
  }
  for (; i < code; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    block[fill] = static_cast<char>(map_[c]);
    fill += keep_[c];
  }
  hasher.Add(block, fill);
  return hasher.Finish(0);
}

LineNormaliser::LineNormaliser(const CompareOptions& options) : options_(options) {
  for (unsigned c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    map_[c] = static_cast<unsigned char>(options.ignoreCase ? FoldCase(byte) : byte);
    keep_[c] = options.ignoreSpace && IsBlank(byte) ? 0 : 1;
  }
}

bool LineNormaliser::Equal(const char* line1, size_t length1, const char* line2, size_t length2) const {
  // Equal bytes normalise alike; most kept pairs are such.
  if (length1 == length2 && std::memcmp(line1, line2, length1) == 0) return true;
  bool comment = false;
  size_t end1 = CodeLength(line1, length1, &comment);
  size_t end2 = CodeLength(line2, length2, &comment);
  if (!options_.ignoreCase && !options_.ignoreSpace) {
    return end1 == end2 && std::memcmp(line1, line2, end1) == 0;
  }
  size_t i = 0, j = 0;
  for (;;) {
    if (options_.ignoreSpace) {
      while (i < end1 && IsBlank(line1[i])) ++i;
      while (j < end2 && IsBlank(line2[j])) ++j;
    }
    if (i == end1 || j == end2) return i == end1 && j == end2;
    char c1 = line1[i++], c2 = line2[j++];
    if (options_.ignoreCase) {
      c1 = FoldCase(c1);
      c2 = FoldCase(c2);
    }
    if (c1 != c2) return false;
  }
}

}  // namespace veltrane::engine
