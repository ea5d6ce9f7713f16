// Byte-for-byte comparison of two files in large blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "InputFile.h"

namespace veltrane::engine {

struct ByteDifference {
  uint64_t offset;
  unsigned char byte1;
  unsigned char byte2;
};

struct BinaryOutcome {
  static constexpr size_t kListed = 32;  // differences listed in the record

  uint64_t size1 = 0;
  uint64_t size2 = 0;
  // Differing bytes within the common length min(size1, size2).
  uint64_t differingBytes = 0;
  // The first kListed differences in the common length, in offset order.
  std::vector<ByteDifference> firstDifferences;

  bool Same() const { return size1 == size2 && differingBytes == 0; }
  // First offset where the files differ: a differing byte, or the end of
  // the shorter file. Meaningful when !Same().
  uint64_t FirstDifferingOffset() const {
    uint64_t common = size1 < size2 ? size1 : size2;
    return firstDifferences.empty() ? common : firstDifferences.front().offset;
  }
};

// Compares the files block by block (64 KiB reads into buffers that stay in
// the cache; files held in memory are compared in place), on up to four
// threads for big files, each with its own slice: memory stays near 4
// threads x 2 files x 64 KiB whatever the sizes. The whole common length is
// read even after the first difference, because the record counts every
// differing byte. A file that comes up short (InputFile::Intact) is not
// compared past that point.
BinaryOutcome CompareBinary(const InputFile& file1, const InputFile& file2);

// True when both files hold the same bytes; stops at the first difference.
// False too when either file could not be read to its end.
bool SameBytes(const InputFile& file1, const InputFile& file2);

}  // namespace veltrane::engine
