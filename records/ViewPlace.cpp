#include "records/ViewPlace.h"

#include <algorithm>
#include <vector>

#include "records/ChangedWords.h"

namespace veltrane::records {

namespace {

// Unchanged rows kept above a change that side by side opens at.
constexpr std::uint64_t kRowsAboveChange = 3;

// The file-1 start of the hunk whose header is line row; 0 when it cannot
// be read.
std::uint64_t HunkStart(RecordLines& lines, std::uint64_t row) {
  std::vector<RecordLines::Line> read;
  if (!lines.Read(row, 1, read, 256).ok() || read.empty()) return 0;
  HunkRange range;
  if (!ParseHunkHeader(read[0].text, range)) return 0;
  // A hunk that adds to an empty file 1 starts "-0,0": its place is line 1.
  return std::max<std::uint64_t>(range.oldStart, 1);
}

}  // namespace

std::uint64_t HunkStartAtRow(RecordLines& lines, std::uint64_t row) {
  const std::vector<std::uint64_t>& hunks = lines.Hunks();
  const auto after = std::upper_bound(hunks.begin(), hunks.end(), row);
  if (after == hunks.begin()) return 0;
  return HunkStart(lines, *(after - 1));
}

std::uint64_t HunkStartInView(RecordLines& lines, std::uint64_t top, std::uint64_t rows, std::uint64_t wentTo) {
  if (wentTo >= top && wentTo - top < rows && std::binary_search(lines.Hunks().begin(), lines.Hunks().end(), wentTo))
    return HunkStart(lines, wentTo);
  return HunkStartAtRow(lines, top);
}

std::uint64_t HunkRowOfLine1(RecordLines& lines, std::uint64_t line1) {
  const std::vector<std::uint64_t> hunks = lines.Hunks();
  if (hunks.empty()) return 0;
  // Hunks follow file 1 in order: the last one that starts at or before it.
  std::size_t low = 0, high = hunks.size();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (HunkStart(lines, hunks[middle]) <= line1) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return hunks[low];
}

std::uint64_t SideTopRowOfHunk(const SideBySide& side, std::uint64_t line1) {
  std::uint64_t row = side.FirstChange();
  if (line1 > 0) {
    // The hunk's first change: at its first line, or the next after it.
    const std::uint64_t start = side.RowOfLine1(line1);
    row = start == 0 ? side.FirstChange() : side.NextChange(start - 1, true);
    if (row >= side.RowCount()) row = start;
  }
  if (row >= side.RowCount()) return 0;
  return row > kRowsAboveChange ? row - kRowsAboveChange : 0;
}

std::uint64_t SideTopRowOfNextChange(const SideBySide& side, std::uint64_t top, bool forward) {
  // The change the view stands at is the one those rows above lead to.
  const std::uint64_t row = side.NextChange(top + kRowsAboveChange, forward);
  if (row >= side.RowCount()) return top;
  return row > kRowsAboveChange ? row - kRowsAboveChange : 0;
}

std::vector<std::size_t> PairLinesInView(const std::vector<LineKind>& kinds, bool fromRecordStart) {
  // A run cut at the end pairs as the whole run does, as far as it goes;
  // one cut at the start would pair its lines with the wrong ones.
  std::size_t begin = 0;
  if (!fromRecordStart)
    while (begin < kinds.size() && (kinds[begin] == LineKind::Removed || kinds[begin] == LineKind::Added)) ++begin;
  std::vector<std::size_t> partners(kinds.size(), kNoPartner);
  const std::vector<std::size_t> inner =
      PairChangedLines(std::vector<LineKind>(kinds.begin() + static_cast<std::ptrdiff_t>(begin), kinds.end()));
  for (std::size_t i = 0; i < inner.size(); ++i)
    if (inner[i] != kNoPartner) partners[begin + i] = begin + inner[i];
  return partners;
}

}  // namespace veltrane::records
