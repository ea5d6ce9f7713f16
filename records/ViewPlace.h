#pragma once
// Where a record's view stands when it is switched between its unified
// lines and both files side by side: at the same hunk, told by the line of
// file 1 it starts at.
#include <cstdint>
#include <vector>

#include "records/RecordLines.h"
#include "records/SideBySide.h"

namespace veltrane::records {

// The line of file 1 (from 1) that the hunk at or before row of the unified
// lines starts at; 0 when row is before the first hunk found.
std::uint64_t HunkStartAtRow(RecordLines& lines, std::uint64_t row);

// The line of file 1 that the hunk a view of rows rows from top stands at
// starts at: the hunk last gone to (its header's row wentTo; UINT64_MAX for
// none) while its header is in view, as a view at the record's end cannot
// bring a last short hunk to its top; else the hunk at or before top.
std::uint64_t HunkStartInView(RecordLines& lines, std::uint64_t top, std::uint64_t rows, std::uint64_t wentTo);

// The row of the unified lines of the hunk header of the last hunk that
// starts at or before line1 of file 1 (the first hunk when none does); 0
// without hunks. The lines must be scanned as far as they are wanted.
std::uint64_t HunkRowOfLine1(RecordLines& lines, std::uint64_t line1);

// The top row side by side opens at for the hunk that starts at line1 of
// file 1 (0: the first change), a few rows of what is unchanged above it.
std::uint64_t SideTopRowOfHunk(const SideBySide& side, std::uint64_t line1);

// The top row for the next (or previous) change after (before) the one a
// view with top row stands at, with SideTopRowOfHunk's rows above it; top
// itself when there is none.
std::uint64_t SideTopRowOfNextChange(const SideBySide& side, std::uint64_t top, bool forward);

// The partners (PairChangedLines) of lines read around a screen, whose read
// may start inside a run of removed and added lines: unless it starts at the
// record's start, such a first run has lines the read did not see, so its
// lines get no partner rather than a wrong one. A run cut at the read's end
// is paired as the whole run is, as far as the read shows it.
std::vector<std::size_t> PairLinesInView(const std::vector<LineKind>& kinds, bool fromRecordStart);

}  // namespace veltrane::records
