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

// Reads both files in blocks of a few MiB (on up to four threads for big
// files, each with its own slice), so memory stays below 2 * 4 * kBlock
// whatever the sizes. The whole common length is read even after the first
// difference, because the record counts every differing byte.
BinaryOutcome CompareBinary(const InputFile& file1, const InputFile& file2);

}  // namespace veltrane::engine
