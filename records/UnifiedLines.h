#pragma once
// Following a unified diff line by line: what each line is, and the line
// numbers in the two files of the lines inside hunks. A hunk ends when its
// counts are used up or at a line that cannot belong to it, so a removed
// line "-- x" is never taken for a "--- " file line, and a record cut short
// does not confuse what follows.
#include <cstdint>
#include <string_view>

namespace veltrane::records {

enum class LineKind : std::uint8_t {
  OldFile,    // "--- " outside a hunk
  NewFile,    // "+++ " outside a hunk
  Hunk,       // "@@ -a,b +c,d @@"
  Context,    // " " in a hunk
  Removed,    // "-" in a hunk
  Added,      // "+" in a hunk
  NoNewline,  // "\ No newline at end of file"
  Text,       // anything else: record lines of other kinds, text between files
};

struct HunkRange {
  std::uint64_t oldStart = 0, oldCount = 1;
  std::uint64_t newStart = 0, newCount = 1;
};

// "@@ -a[,b] +c[,d] @@..." (a missing count is 1).
bool ParseHunkHeader(std::string_view line, HunkRange& range);

class UnifiedState {
 public:
  // The kind of the next line; numbers of the line in file 1 and file 2
  // (0 where it has none).
  LineKind Take(std::string_view line, std::uint64_t& oldNumber, std::uint64_t& newNumber);
  LineKind Take(std::string_view line) {
    std::uint64_t a, b;
    return Take(line, a, b);
  }
  bool InHunk() const { return inHunk_; }

 private:
  LineKind Outside(std::string_view line);

  std::uint64_t nextOld_ = 0, nextNew_ = 0;
  std::uint64_t oldLeft_ = 0, newLeft_ = 0;
  bool inHunk_ = false;
};

}  // namespace veltrane::records
