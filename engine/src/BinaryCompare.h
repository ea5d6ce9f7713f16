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

// Maps both files once and compares them window by window (4 MiB, each
// released from the page tables after use; reads of 256 KiB for small files
// or where mapping is refused), on up to four threads for big files, each
// with its own slice: resident memory stays near 4 threads x 2 files x 4 MiB
// = 32 MiB whatever the sizes. The whole common length is read even after the first
// difference, because the record counts every differing byte.
BinaryOutcome CompareBinary(const InputFile& file1, const InputFile& file2);

}  // namespace veltrane::engine

namespace veltrane::engine {

// True when both files hold the same bytes; stops at the first difference.
bool SameBytes(const InputFile& file1, const InputFile& file2);

}  // namespace veltrane::engine
