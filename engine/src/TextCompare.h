// Comparing two files as text: a line diff, written as a unified diff.
#pragma once

#include <cstdint>
#include <string_view>

#include "InputFile.h"
#include "Options.h"
#include "OutputRecord.h"

namespace veltrane::engine {

// Stopped: a stop asked (StopPairs) was heeded before the verdict, or while
// the diff was written, between two hunks.
enum class TextVerdict { Same, Different, NoMemory, Stopped };

struct TextRequest {
  const char* path1;
  const char* path2;
  const InputFile* file1;
  const InputFile* file2;
  CompareOptions options;
  int32_t mergeDistance;
  // The result the record's header names for differing files (a one-sided
  // pair keeps its open error).
  const char* differentHeadline = "Different";
};

// Compares the line sequences of the two files. The verdict depends only on
// whether they are equal: without options, line ends CR LF and LF count
// alike; with options, lines are compared normalised and comment-only lines
// are left out. When they differ, appends the "Different" record header and
// the unified diff to record; without options that diff takes file 1 to file 2 byte for
// byte (line ends included). On Same nothing is appended.
TextVerdict CompareText(const TextRequest& request, OutputRecord& record);

}  // namespace veltrane::engine
