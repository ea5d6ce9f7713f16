// Writing a line edit script as a unified diff.
#pragma once

#include <cstdint>
#include <vector>

#include "LineReader.h"
#include "LineTable.h"
#include "OutputRecord.h"

namespace veltrane::engine {

// Per raw line of each file: kKept lines pair up in order with the kKept
// lines of the other file; kChanged lines are deleted (file 1) or inserted
// (file 2); kIgnored lines are left out of the comparison (comment-only):
// printed as deleted/inserted when they fall inside a hunk, but they never
// make a hunk on their own.
enum LineState : unsigned char { kKept = 0, kChanged = 1, kIgnored = 2 };

struct UnifiedInput {
  const char* path1;
  const char* path2;
  const LineTable* table1;
  const LineTable* table2;
  const std::vector<unsigned char>* state1;
  const std::vector<unsigned char>* state2;
  LineReader* reader1;
  LineReader* reader2;
  // Changes separated by fewer kept lines than this share one hunk (>= 1).
  int32_t mergeDistance;
  // Whether a stop asked (StopAsked) ends the diff between two hunks.
  bool heedStop = false;
};

constexpr int kContextLines = 3;

// Appends "--- path1", "+++ path2" and the hunks ("@@ -a,b +c,d @@", up to
// three lines of context, raw line bytes, "\ No newline at end of file"
// after a printed last line without line end). Context lines come from
// file 1. Hunks never overlap: when the merge distance splits changes
// fewer than 2 * 3 kept lines apart, the kept lines between them are shared
// out as trailing and leading context. False when a heeded stop ended it
// before its last hunk.
bool WriteUnifiedDiff(const UnifiedInput& input, OutputRecord& record);

}  // namespace veltrane::engine
