// Reading the bytes of chosen lines of a file, front to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "InputFile.h"
#include "LineTable.h"

namespace veltrane::engine {

// Serves lines through a window of a few MiB that moves forward through the
// file, so asking for lines in increasing order reads every byte about once.
// Asking for an earlier line re-reads from there. A line longer than the
// window gets a window of its own size.
class LineReader {
 public:
  LineReader(const InputFile& file, const LineTable& table);

  // The full line i, line end included. Valid until the next call. A file
  // that shrank since its table was built gives a shorter view.
  std::string_view Line(size_t i);
  const InputFile& File() const { return file_; }
  // Lines [first, last) are about to be asked for: reads just their bytes
  // when the window does not hold them (printing a hunk needs no more).
  void Prepare(size_t first, size_t last);
  // The line without its line end.
  std::string_view Content(size_t i) {
    std::string_view full = Line(i);
    size_t end = table_.End(i);
    return full.substr(0, full.size() >= end ? full.size() - end : 0);
  }

 private:
  const InputFile& file_;
  const LineTable& table_;
  std::vector<char> window_;
  uint64_t windowStart_ = 0;
  size_t windowFill_ = 0;
};

}  // namespace veltrane::engine
