#include "BinaryCompare.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "Parallel.h"

namespace veltrane::engine {

namespace {

// Mapped windows: large enough that mapping costs little, small enough
// that 4 threads x 2 files x kWindow stays far below 64 MiB.
constexpr size_t kWindow = size_t{4} << 20;
// Reads, where mapping is refused: blocks that stay in the caches.
constexpr size_t kBlock = size_t{256} << 10;
// Below this a single thread is quicker than starting helpers.
constexpr uint64_t kParallelFrom = uint64_t{64} << 20;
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

// A read-only mapping of the first `length` bytes of a file. Windows of it
// are released after use (MADV_DONTNEED: the pages stay in the page cache,
// only this process's page tables let go), so the resident size stays a few
// windows whatever the file size. One mapping for the whole compare keeps
// the threads off the address-space lock that a mapping per window takes.
class FileMapping {
 public:
  FileMapping(const InputFile& file, uint64_t length) : length_(static_cast<size_t>(length)) {
    if (length_ == 0) return;
    void* data = ::mmap(nullptr, length_, PROT_READ, MAP_SHARED, file.Fd(), 0);
    if (data != MAP_FAILED) data_ = static_cast<const unsigned char*>(data);
  }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), length_);
  }
  bool Ok() const { return data_ != nullptr; }
  const unsigned char* At(uint64_t offset) const { return data_ + offset; }
  // offset is a multiple of the page size (windows start at multiples of
  // 256 KiB).
  void Release(uint64_t offset, size_t length) const {
    ::madvise(const_cast<unsigned char*>(data_ + offset), length, MADV_DONTNEED);
  }

 private:
  const unsigned char* data_ = nullptr;
  size_t length_ = 0;
};

bool StillHolds(const InputFile& file, uint64_t size) {
  struct stat now {};
  return ::fstat(file.Fd(), &now) == 0 && static_cast<uint64_t>(now.st_size) >= size;
}

void CompareSlice(const InputFile& file1, const InputFile& file2, uint64_t begin, uint64_t end, SliceResult& result);

void CompareSliceMapped(const FileMapping& map1, const FileMapping& map2, const InputFile& file1,
                        const InputFile& file2, uint64_t begin, uint64_t end, SliceResult& result) {
  for (uint64_t offset = begin; offset < end; offset += kWindow) {
    size_t length = static_cast<size_t>(end - offset < kWindow ? end - offset : kWindow);
    // Touching a mapped page past the end of a file that shrank would
    // kill the process (SIGBUS); checking the sizes before each window
    // narrows that to a file cut during one window's memcmp. A file that
    // shrank goes on with reads, which simply come up short.
    if (!StillHolds(file1, offset + length) || !StillHolds(file2, offset + length)) {
      CompareSlice(file1, file2, offset, end, result);
      return;
    }
    CompareBlock(map1.At(offset), map2.At(offset), length, offset, result);
    map1.Release(offset, length);
    map2.Release(offset, length);
  }
}

void CompareSlice(const InputFile& file1, const InputFile& file2, uint64_t begin, uint64_t end, SliceResult& result) {
  const size_t size = static_cast<size_t>(end - begin < kBlock ? end - begin : kBlock);
  std::unique_ptr<unsigned char[]> buffer1(new unsigned char[size]);
  std::unique_ptr<unsigned char[]> buffer2(new unsigned char[size]);
  for (uint64_t offset = begin; offset < end; offset += kBlock) {
    size_t want = static_cast<size_t>(end - offset < kBlock ? end - offset : kBlock);
    size_t got1 = file1.ReadAt(offset, reinterpret_cast<char*>(buffer1.get()), want);
    size_t got2 = file2.ReadAt(offset, reinterpret_cast<char*>(buffer2.get()), want);
    // A file that shrank while being read: the missing part counts as
    // differing from whatever the other file holds there.
    if (got1 < want) std::memset(buffer1.get() + got1, 0, want - got1);
    if (got2 < want) std::memset(buffer2.get() + got2, 0, want - got2);
    CompareBlock(buffer1.get(), buffer2.get(), want, offset, result);
  }
}

}  // namespace

BinaryOutcome CompareBinary(const InputFile& file1, const InputFile& file2) {
  BinaryOutcome outcome;
  outcome.size1 = file1.Size();
  outcome.size2 = file2.Size();
  uint64_t common = outcome.size1 < outcome.size2 ? outcome.size1 : outcome.size2;

  unsigned slices = common >= kParallelFrom ? HelperThreads(kMaxThreads) : 1;
  std::vector<SliceResult> results(slices);
  // Small files: two reads beat setting up mappings.
  const bool mapped = common > kBlock;
  FileMapping map1(file1, mapped ? common : 0), map2(file2, mapped ? common : 0);
  const bool useMaps = mapped && map1.Ok() && map2.Ok();
  // Slice borders on block multiples so that every read is a full block.
  uint64_t blocks = (common + kBlock - 1) / kBlock;
  RunJobs(slices, [&](unsigned index) {
    uint64_t begin = blocks * index / slices * kBlock;
    uint64_t end = blocks * (index + 1) / slices * kBlock;
    if (end > common) end = common;
    if (begin >= end) return;
    if (useMaps)
      CompareSliceMapped(map1, map2, file1, file2, begin, end, results[index]);
    else
      CompareSlice(file1, file2, begin, end, results[index]);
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

}  // namespace veltrane::engine

namespace veltrane::engine {

bool SameBytes(const InputFile& file1, const InputFile& file2) {
  if (file1.Size() != file2.Size()) return false;
  const uint64_t size = file1.Size();
  if (size == 0) return true;
  if (size <= kBlock) {
    const size_t length = static_cast<size_t>(size);
    std::unique_ptr<char[]> small1(new char[length]), small2(new char[length]);
    return file1.ReadAt(0, small1.get(), length) == length && file2.ReadAt(0, small2.get(), length) == length &&
           std::memcmp(small1.get(), small2.get(), length) == 0;
  }
  FileMapping map1(file1, size), map2(file2, size);
  std::unique_ptr<char[]> buffer1, buffer2;
  for (uint64_t offset = 0; offset < size; offset += kWindow) {
    size_t length = static_cast<size_t>(size - offset < kWindow ? size - offset : kWindow);
    if (map1.Ok() && map2.Ok() && StillHolds(file1, offset + length) && StillHolds(file2, offset + length)) {
      bool equal = std::memcmp(map1.At(offset), map2.At(offset), length) == 0;
      map1.Release(offset, length);
      map2.Release(offset, length);
      if (!equal) return false;
      continue;
    }
    if (!buffer1) {
      buffer1.reset(new char[kWindow]);
      buffer2.reset(new char[kWindow]);
    }
    if (file1.ReadAt(offset, buffer1.get(), length) != length ||
        file2.ReadAt(offset, buffer2.get(), length) != length || std::memcmp(buffer1.get(), buffer2.get(), length) != 0)
      return false;
  }
  return true;
}

}  // namespace veltrane::engine
