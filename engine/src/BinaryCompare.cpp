#include "BinaryCompare.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "Parallel.h"

namespace veltrane::engine {

namespace {

// Blocks read and compared at a time: the two blocks of a pair stay in a
// core's cache while they are compared. Measured on 1 GiB pairs, 64 KiB
// reads take less than half the kernel time of 128 KiB ones: the copy out
// of the page cache then lands in the cache instead of going to memory.
constexpr size_t kBlock = size_t{64} << 10;
// Below this a single thread is quicker than starting helpers.
constexpr uint64_t kParallelFrom = uint64_t{16} << 20;
constexpr unsigned kMaxThreads = 4;

struct SliceResult {
  uint64_t differing = 0;
  std::vector<ByteDifference> first;
};

// Counts differing bytes; written so that the compiler vectorises it.
uint64_t CountDiffering(const unsigned char* a, const unsigned char* b, size_t length) {
  uint64_t count = 0;
  constexpr size_t kStep = 4096;
  size_t at = 0;
  while (at < length) {
    size_t piece = length - at < kStep ? length - at : kStep;
    if (std::memcmp(a + at, b + at, piece) != 0) {
      uint32_t local = 0;
      for (size_t i = 0; i < piece; ++i) local += a[at + i] != b[at + i];
      count += local;
    }
    at += piece;
  }
  return count;
}

void CompareBlock(const unsigned char* a, const unsigned char* b, size_t length, uint64_t base, SliceResult& result) {
  if (std::memcmp(a, b, length) == 0) return;
  size_t at = 0;
  while (at < length && result.first.size() < BinaryOutcome::kListed) {
    if (a[at] != b[at]) {
      result.first.push_back({base + at, a[at], b[at]});
      ++result.differing;
    }
    ++at;
  }
  result.differing += CountDiffering(a + at, b + at, length - at);
}

// Hands [begin, end) of both files to visit(a, b, length, offset) block by
// block, straight from memory for a file held there, else read into a
// buffer of the thread's own. visit returns false to stop. Stops too where
// either file comes up short: ReadAt has then marked it changed or failed,
// and the bytes after that are not compared, nor made up.
template <typename Visit>
void ScanBlocks(const InputFile& file1, const InputFile& file2, uint64_t begin, uint64_t end, Visit visit) {
  if (begin >= end) return;
  const auto* bytes1 = reinterpret_cast<const unsigned char*>(file1.Bytes());
  const auto* bytes2 = reinterpret_cast<const unsigned char*>(file2.Bytes());
  if (bytes1 != nullptr && bytes2 != nullptr) {
    visit(bytes1 + begin, bytes2 + begin, static_cast<size_t>(end - begin), begin);
    return;
  }
  const size_t size = static_cast<size_t>(end - begin < kBlock ? end - begin : kBlock);
  std::unique_ptr<unsigned char[]> buffer1(bytes1 != nullptr ? nullptr : new unsigned char[size]);
  std::unique_ptr<unsigned char[]> buffer2(bytes2 != nullptr ? nullptr : new unsigned char[size]);
  for (uint64_t offset = begin; offset < end; offset += kBlock) {
    const size_t want = static_cast<size_t>(end - offset < kBlock ? end - offset : kBlock);
    const unsigned char* a = bytes1 != nullptr ? bytes1 + offset : buffer1.get();
    const unsigned char* b = bytes2 != nullptr ? bytes2 + offset : buffer2.get();
    if (bytes1 == nullptr && file1.ReadAt(offset, reinterpret_cast<char*>(buffer1.get()), want) < want) return;
    if (bytes2 == nullptr && file2.ReadAt(offset, reinterpret_cast<char*>(buffer2.get()), want) < want) return;
    if (!visit(a, b, want, offset)) return;
  }
}

// Slice `index` of `slices` of [0, length), on block borders so that every
// read but the last is a full block.
void SliceBounds(uint64_t length, unsigned index, unsigned slices, uint64_t& begin, uint64_t& end) {
  const uint64_t blocks = (length + kBlock - 1) / kBlock;
  begin = blocks * index / slices * kBlock;
  end = blocks * (index + 1) / slices * kBlock;
  if (end > length) end = length;
  if (begin > end) begin = end;
}

}  // namespace

BinaryOutcome CompareBinary(const InputFile& file1, const InputFile& file2) {
  BinaryOutcome outcome;
  outcome.size1 = file1.Size();
  outcome.size2 = file2.Size();
  const uint64_t common = outcome.size1 < outcome.size2 ? outcome.size1 : outcome.size2;

  const unsigned slices = common >= kParallelFrom ? HelperThreads(kMaxThreads) : 1;
  std::vector<SliceResult> results(slices);
  RunJobs(slices, [&](unsigned index) {
    uint64_t begin = 0, end = 0;
    SliceBounds(common, index, slices, begin, end);
    SliceResult& result = results[index];
    ScanBlocks(file1, file2, begin, end,
               [&result](const unsigned char* a, const unsigned char* b, size_t length, uint64_t offset) {
                 CompareBlock(a, b, length, offset, result);
                 return true;
               });
  });
  for (SliceResult& slice : results) {
    outcome.differingBytes += slice.differing;
    for (const ByteDifference& difference : slice.first) {
      if (outcome.firstDifferences.size() == BinaryOutcome::kListed) break;
      outcome.firstDifferences.push_back(difference);
    }
  }
  return outcome;
}

bool SameBytes(const InputFile& file1, const InputFile& file2) {
  if (file1.Size() != file2.Size()) return false;
  const uint64_t size = file1.Size();
  const unsigned slices = size >= kParallelFrom ? HelperThreads(kMaxThreads) : 1;
  std::atomic<bool> differ{false};
  RunJobs(slices, [&](unsigned index) {
    uint64_t begin = 0, end = 0;
    SliceBounds(size, index, slices, begin, end);
    ScanBlocks(file1, file2, begin, end,
               [&differ](const unsigned char* a, const unsigned char* b, size_t length, uint64_t) {
                 if (differ.load(std::memory_order_relaxed)) return false;
                 if (std::memcmp(a, b, length) == 0) return true;
                 differ.store(true, std::memory_order_relaxed);
                 return false;
               });
  });
  // A file that could not be read to its end is not the same.
  return !differ.load() && file1.Intact() && file2.Intact();
}

}  // namespace veltrane::engine
