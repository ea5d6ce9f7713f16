#pragma once
// The outcome of one pair, and the one table that every reader of outcomes
// takes its words from: the report line's head, the token the report's
// readers split off, and the command line's count.
#include <array>
#include <cstddef>
#include <string_view>

#include "veltrane/engine.h"

namespace veltrane::compare {

// What comparing one pair gave, on the engine's own values.
enum class PairResult : int {
  Same = VELTRANE_SAME,
  File1OpenError = VELTRANE_FILE1_OPEN_ERR,
  File2OpenError = VELTRANE_FILE2_OPEN_ERR,
  Different = VELTRANE_DIFFERENT,
  // A stop ended the compare part-way: no verdict, so no report line and no
  // line kind; the walk ends there.
  Stopped = VELTRANE_STOPPED,
};

// The engine's result as a PairResult: a value the engine does not define
// counts as a difference, as the report has always read it.
constexpr PairResult PairResultOf(int engineResult) {
  switch (engineResult) {
    case VELTRANE_STOPPED:
      return PairResult::Stopped;
    case VELTRANE_SAME:
      return PairResult::Same;
    case VELTRANE_FILE1_OPEN_ERR:
      return PairResult::File1OpenError;
    case VELTRANE_FILE2_OPEN_ERR:
      return PairResult::File2OpenError;
    default:
      return PairResult::Different;
  }
}

// The kinds of report line: one per pair result, and a subfolder that
// yielded no pair.
enum class LineKind : int {
  Same = static_cast<int>(PairResult::Same),
  File1OpenError = static_cast<int>(PairResult::File1OpenError),
  File2OpenError = static_cast<int>(PairResult::File2OpenError),
  Different = static_cast<int>(PairResult::Different),
  NoFiles,
};

// For a verdict: never PairResult::Stopped.
constexpr LineKind KindOf(PairResult result) { return static_cast<LineKind>(result); }

struct LineKindWords {
  LineKind kind;
  std::string_view head;   // the line's text before its paths
  std::string_view token;  // the first word, which the report's readers take as the kind
  std::string_view count;  // what the command line's count line calls it
};

// In the order of the command line's count line.
inline constexpr std::array<LineKindWords, 5> kLineKinds = {{
    {LineKind::Same, "  Same ", "Same", "same"},
    {LineKind::Different, "Different ", "Different", "different"},
    {LineKind::File1OpenError, "File1 Open Err. ", "File1", "file 1 open error"},
    {LineKind::File2OpenError, "File2 Open Err.", "File2", "file 2 open error"},
    {LineKind::NoFiles, "No Files ", "No", "no files"},
}};

// The kind's row in kLineKinds.
constexpr std::size_t RowOf(LineKind kind) {
  std::size_t row = 0;
  while (row + 1 < kLineKinds.size() && kLineKinds[row].kind != kind) ++row;
  return row;
}

constexpr const LineKindWords& WordsOf(LineKind kind) { return kLineKinds[RowOf(kind)]; }

}  // namespace veltrane::compare
