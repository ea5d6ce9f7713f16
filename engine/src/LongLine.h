// Lines too long to hold in memory whole (a file of one 4 GiB line): read
// piece by piece from the file for hashing, comparing and printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "InputFile.h"
#include "Options.h"
#include "OutputRecord.h"

namespace veltrane::engine {

// Lines longer than this take the piecewise path everywhere.
constexpr uint64_t kLongLine = uint64_t{16} << 20;

// The bytes of [begin, end) of a file, front to back, through a small buffer.
class ByteCursor {
 public:
  ByteCursor(const InputFile& file, uint64_t begin, uint64_t end);
  // The next piece (empty at the end or when the file shrank).
  size_t NextPiece(const char*& data);
  bool Next(char& c) {
    if (at_ == fill_ && !Load()) return false;
    c = buffer_[at_++];
    return true;
  }

 private:
  bool Load();

  const InputFile& file_;
  uint64_t position_;
  uint64_t end_;
  std::unique_ptr<char[]> buffer_;
  size_t fill_ = 0;
  size_t at_ = 0;
};

// Hash of a line of `content` bytes at `begin` (line end `lineEnd`), the
// same value LineNormaliser::Hash or RawLineHash gives for it; sets
// *commentOnly for a comment-only line when options normalise.
uint64_t LongLineHash(const InputFile& file, uint64_t begin, uint64_t content, unsigned lineEnd,
                      const CompareOptions& options, bool* commentOnly);

// Whether two lines (content lengths given) are alike: bytes equal, or
// equal once normalised when options normalise.
bool LongLinesAlike(const InputFile& file1, uint64_t begin1, uint64_t content1, const InputFile& file2, uint64_t begin2,
                    uint64_t content2, const CompareOptions& options);

// Appends `length` bytes at `begin` of the file to the record.
void AppendFileBytes(const InputFile& file, uint64_t begin, uint64_t length, OutputRecord& record);

}  // namespace veltrane::engine
