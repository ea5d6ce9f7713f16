// The lines of one file as flat arrays: where each starts, how it ends,
// and the hash the comparison uses. The bytes themselves are not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "InputFile.h"
#include "Options.h"

namespace veltrane::engine {

enum LineEnd : unsigned char { kNoLineEnd = 0, kLf = 1, kCrLf = 2 };
// Flag bit beside the line end: the line is left out of the comparison.
constexpr unsigned char kLeftOut = 0x10;

// A line ends at LF; a CR just before the LF belongs to the line end. The
// last line may have no line end. An empty file has no lines.
// Memory: 17 bytes a line.
struct LineTable {
  std::vector<uint64_t> begin;       // one per line, plus the end of the last line
  std::vector<unsigned char> flags;  // LineEnd, | kLeftOut for comment-only lines
  std::vector<uint64_t> hash;        // raw content + line end, or the normalised content

  size_t Count() const { return flags.size(); }
  unsigned char End(size_t i) const { return flags[i] & 0x3; }
  bool LeftOut(size_t i) const { return (flags[i] & kLeftOut) != 0; }
  uint64_t FullLength(size_t i) const { return begin[i + 1] - begin[i]; }
  // Length without the line end.
  uint64_t ContentLength(size_t i) const { return FullLength(i) - End(i); }
};

// Reads the file in blocks of a few MiB (in slices on up to `threads`
// threads for large files), splits it into lines and hashes them. Without
// normalising options the hash covers the raw bytes and the line end; with
// them, the normalised content only, and comment-only lines are flagged
// kLeftOut. Returns false when memory runs out.
bool BuildLineTable(const InputFile& file, const CompareOptions& options, unsigned threads, LineTable& table);

}  // namespace veltrane::engine
