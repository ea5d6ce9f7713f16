/*
 * Checks a record against both of its files in one pass and condenses the result into blocks of
 * counts that later place the rows. The constructor opens the files, Step drives the check until
 * it ends as Ready or Refused, and only Ready gives rows. Until then check_ holds the streams and
 * the block being built, while Push stores finished blocks and keeps the running totals in end_.
 */
#include "records/SideBySide.h"

#include <algorithm>

#include "records/LineStream.h"
#include "records/UnifiedLines.h"

namespace veltrane::records {

namespace {

// A record line (its sign first) against a file line; lines too long to be
// read whole compare as far as both were read.
bool SameLine(const LineStream::Line& recordLine, const LineStream::Line& fileLine) {
  const std::string_view expected = recordLine.text.substr(1);
  if (!recordLine.cut && !fileLine.cut) return expected == fileLine.text;
  // A cut text is only the start of its line, so unequal lengths prove nothing: if both texts stop
  // at 100 characters, the sign leaves 99 to compare.
  const std::size_t n = std::min(expected.size(), fileLine.text.size());
  return expected.substr(0, n) == fileLine.text.substr(0, n);
}

// Removed and added lines share rows, so the larger count sets the height: 5 equal, 2 removed and
// 3 added give 8 rows. The sum is widened because it can exceed 32 bits.
std::uint64_t RowsOf(std::uint32_t equal, std::uint32_t removed, std::uint32_t added) {
  return std::uint64_t{equal} + std::max(removed, added);
}

}  // namespace

// State that only the check needs, dropped whole when it ends. line1 and line2 count lines already
// accepted, so the next line of file 1 is number line1 + 1.
struct SideBySide::Check {
  Check(const platform::ReadOnlyFile& output, std::uint64_t begin, std::uint64_t end,
        const platform::ReadOnlyFile& file1, std::uint64_t size1, const platform::ReadOnlyFile& file2,
        std::uint64_t size2)
      : begin(begin), record(output, begin, end), one(file1, 0, size1), two(file2, 0, size2) {}

  std::uint64_t begin;
  LineStream record, one, two;
  UnifiedState unified;
  bool headerPassed = false;
  bool recordDone = false;
  std::uint64_t line1 = 0, line2 = 0;  // lines taken from each file
  std::uint64_t gapLeft = 0;           // unchanged lines to take before the next hunk
  Block current;
};

SideBySide::SideBySide(const platform::ReadOnlyFile& output, std::uint64_t begin, std::uint64_t end, std::string path1,
                       std::string path2)
    : path1_(std::move(path1)), path2_(std::move(path2)), lines1_(file1_, 0, 0, false), lines2_(file2_, 0, 0, false) {
  const platform::Status open1 = file1_.Open(path1_);
  if (!open1.ok()) {
    Refuse("File 1 (" + path1_ + ") cannot be opened: " + open1.description + ".");
    return;
  }
  const platform::Status open2 = file2_.Open(path2_);
  if (!open2.ok()) {
    Refuse("File 2 (" + path2_ + ") cannot be opened: " + open2.description + ".");
    return;
  }
  std::uint64_t size1 = 0, size2 = 0;
  file1_.Size(size1);
  file2_.Size(size2);
  lines1_.Grow(size1);
  lines2_.Grow(size2);
  toCheck_ = (end - begin) + size1 + size2;
  check_ = std::make_unique<Check>(output, begin, end, file1_, size1, file2_, size2);
}

// Defined here because unique_ptr needs the complete Check to delete it, and the header only
// declares it.
SideBySide::~SideBySide() = default;

// Ends the check for good. check_ is gone on return, so a caller holding a reference to it must
// return without using it again.
void SideBySide::Refuse(std::string why) {
  state_ = State::Refused;
  refusal_ = std::move(why);
  check_.reset();
  blocks_.clear();
  blocks_.shrink_to_fit();
  marks_.clear();
}

// Once the check has ended this is the full amount, even after an early refusal. The record's
// position counts from the start of the output file, so begin is taken off.
std::uint64_t SideBySide::Checked() const {
  if (!check_) return toCheck_;
  return (check_->record.Position() - check_->begin) + check_->one.Position() + check_->two.Position();
}

void SideBySide::Push(const Block& block) {
  // Taken before the block is added, so the mark holds where that block starts: marks_[0] is all
  // zeros and marks_[1] belongs to block 256.
  if (blocks_.size() % kMarkEvery == 0) marks_.push_back(end_);
  blocks_.push_back(block);
  end_.row += RowsOf(block.equal, block.removed, block.added);
  end_.line1 += std::uint64_t{block.equal} + block.removed;
  end_.line2 += std::uint64_t{block.equal} + block.added;
}

SideBySide::State SideBySide::Step(std::uint64_t budget) {
  if (state_ != State::Checking) return state_;
  const std::uint64_t stopAt = budget > 0 ? Checked() + budget : UINT64_MAX;
  // Each call below either goes on checking or ends the check (Ready or
  // Refused, which drops check_).
  while (state_ == State::Checking && Checked() < stopAt) {
    // The gap is used up before the record is read further, since a hunk's lines can only match
    // once both files stand at its start.
    if (check_->gapLeft > 0 || check_->recordDone)
      TakeUnchangedLines();
    else
      TakeRecordLine();
  }
  return state_;
}

// File lines must be taken through here: one that bypassed Feed would be absent from the index
// that Rows reads by line number.
bool SideBySide::TakeFileLine(int which, LineStream::Line& line) {
  LineStream& stream = which == 1 ? check_->one : check_->two;
  if (!stream.Next(line)) return false;
  (which == 1 ? lines1_ : lines2_).Feed({line.offset, stream.Position(), line.text});
  return true;
}

// When both files end after the record, the block in progress is pushed, even an empty one if
// there is no other, so a Ready check has at least one block and one mark.
void SideBySide::TakeUnchangedLines() {
  Check& c = *check_;
  LineStream::Line line1, line2;
  const bool has1 = TakeFileLine(1, line1);
  const bool has2 = TakeFileLine(2, line2);
  // Next gives false at the end and on a failed read alike, so the status is tested before a
  // missing line is taken for a shorter file.
  if (!c.one.status().ok() || !c.two.status().ok()) {
    Refuse("The files cannot be read: " +
           (!c.one.status().ok() ? c.one.status().description : c.two.status().description) + ".");
    return;
  }
  if (has1 && has2) {
    AddEqual();
    if (c.gapLeft > 0) --c.gapLeft;
    return;
  }
  if (has1 != has2) {
    Refuse(Changed(has1 ? 2 : 1) + "it has fewer lines than the record says.");
    return;
  }
  if (c.gapLeft > 0) {
    Refuse(Changed(1) + "it has fewer lines than the record says.");
    return;
  }
  // Both files end together after the last hunk.
  if (c.current.equal > 0 || c.current.removed > 0 || c.current.added > 0 || blocks_.empty()) Push(c.current);
  c.current = Block{};
  lines1_.Finish();
  lines2_.Finish();
  check_.reset();
  state_ = State::Ready;
}

void SideBySide::TakeRecordLine() {
  Check& c = *check_;
  LineStream::Line recordLine;
  if (!c.record.Next(recordLine)) {
    if (!c.record.status().ok())
      Refuse("The output file cannot be read: " + c.record.status().description + ".");
    else if (c.unified.InHunk())
      RefuseCutShort();
    else
      c.recordDone = true;
    return;
  }
  if (!c.headerPassed) {
    c.headerPassed = true;
    return;
  }
  // Asked before Take, which may itself end the hunk; the default case needs to know whether the
  // line arrived inside one.
  const bool wasInHunk = c.unified.InHunk();
  const LineKind kind = c.unified.Take(recordLine.text);
  switch (kind) {
    case LineKind::Hunk:
      TakeHunkHeader(recordLine.text);
      break;
    case LineKind::Context: {
      LineStream::Line line2;
      if (!TakeMatchingLine(1, recordLine)) return;
      if (!TakeFileLine(2, line2)) {
        Refuse(Changed(2) + "it has fewer lines than the record says.");
        return;
      }
      AddEqual();
      break;
    }
    case LineKind::Removed:
      if (!TakeMatchingLine(1, recordLine)) return;
      // One more would wrap the count to 0, so the change goes on in a new block without equal
      // lines.
      if (c.current.removed == UINT32_MAX) {
        Push(c.current);
        c.current = Block{};
      }
      ++c.current.removed;
      ++c.line1;
      break;
    case LineKind::Added:
      if (!TakeMatchingLine(2, recordLine)) return;
      if (c.current.added == UINT32_MAX) {
        Push(c.current);
        c.current = Block{};
      }
      ++c.current.added;
      ++c.line2;
      break;
    default:
      if (wasInHunk && kind != LineKind::NoNewline) RefuseCutShort();
      break;
  }
}

void SideBySide::TakeHunkHeader(std::string_view text) {
  Check& c = *check_;
  HunkRange range;
  ParseHunkHeader(text, range);
  // The number of file 1's lines before the hunk. With a count, the start is the hunk's first
  // line, so "-10,3" leaves 9; with count 0 it is the line before the hunk, so "-9,0" also leaves
  // 9.
  const std::uint64_t start1 = range.oldCount > 0 ? range.oldStart - 1 : range.oldStart;
  const std::uint64_t start2 = range.newCount > 0 ? range.newStart - 1 : range.newStart;
  // A start of 0 with a count wrapped in the subtraction above. Both gaps must be equal: with 5
  // and 7 lines taken, starts of 9 and 11 each leave 4.
  if ((range.oldCount > 0 && range.oldStart == 0) || (range.newCount > 0 && range.newStart == 0) || start1 < c.line1 ||
      start2 < c.line2 || start1 - c.line1 != start2 - c.line2) {
    Refuse("The record's hunks do not fit together; it cannot be shown side by side.");
    return;
  }
  c.gapLeft = start1 - c.line1;
}

bool SideBySide::TakeMatchingLine(int which, const LineStream::Line& recordLine) {
  LineStream::Line line;
  if (TakeFileLine(which, line) && SameLine(recordLine, line)) return true;
  // An unfinished record line may itself be why the match failed, so the record is blamed before
  // the file.
  if (!recordLine.ended) {
    RefuseCutShort();
    return false;
  }
  const std::uint64_t taken = which == 1 ? check_->line1 : check_->line2;
  Refuse(Changed(which) + "its line " + std::to_string(taken + 1) + " is not the one in the record.");
  return false;
}

void SideBySide::AddEqual() {
  Check& c = *check_;
  // A block's equal lines come before its change, so an unchanged line after a change has to open
  // a new block.
  if (c.current.removed > 0 || c.current.added > 0 || c.current.equal == UINT32_MAX) {
    Push(c.current);
    c.current = Block{};
  }
  ++c.current.equal;
  ++c.line1, ++c.line2;
}

void SideBySide::RefuseCutShort() { Refuse("The record is cut short; side by side needs the whole record."); }

std::string SideBySide::Changed(int which) const {
  return "File " + std::to_string(which) + " (" + (which == 1 ? path1_ : path2_) + ") has changed since the run: ";
}

// Starts at the last mark at or before row and walks fewer than 256 blocks on: with marks at rows
// 0, 900 and 2000, row 1500 starts from block 256 at row 900. Needs at least one mark; a row past
// the end gives the last block.
std::size_t SideBySide::BlockOfRow(std::uint64_t row, Mark& start) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), row,
                                [](std::uint64_t value, const Mark& m) { return value < m.row; });
  std::size_t block = static_cast<std::size_t>(after - marks_.begin() - 1) * kMarkEvery;
  start = *(after - 1);
  while (block + 1 < blocks_.size()) {
    const Block& b = blocks_[block];
    const std::uint64_t rows = RowsOf(b.equal, b.removed, b.added);
    if (row < start.row + rows) break;
    start.row += rows;
    start.line1 += std::uint64_t{b.equal} + b.removed;
    start.line2 += std::uint64_t{b.equal} + b.added;
    ++block;
  }
  return block;
}

platform::Status SideBySide::Rows(std::uint64_t first, std::size_t count, std::vector<Row>& rows,
                                  std::size_t maxBytes) {
  rows.clear();
  if (state_ != State::Ready || first >= RowCount() || count == 0) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, RowCount() - first));
  // Which line of each file every row shows (UINT64_MAX: none).
  std::vector<std::uint64_t> left, right;
  left.reserve(count);
  right.reserve(count);
  std::vector<bool> change;
  change.reserve(count);
  Mark start;
  std::size_t block = BlockOfRow(first, start);
  std::uint64_t row = first;
  while (left.size() < count && block < blocks_.size()) {
    const Block& b = blocks_[block];
    // For a block of 2 equal, 1 removed and 3 added at row 10, with line indexes 20 and 30, row 12
    // shows 22 and 32, while row 13 shows nothing on the left and 33 on the right.
    const std::uint64_t within = row - start.row;
    if (within < b.equal) {
      left.push_back(start.line1 + within);
      right.push_back(start.line2 + within);
      change.push_back(false);
    } else {
      const std::uint64_t k = within - b.equal;
      left.push_back(k < b.removed ? start.line1 + b.equal + k : UINT64_MAX);
      right.push_back(k < b.added ? start.line2 + b.equal + k : UINT64_MAX);
      change.push_back(true);
    }
    ++row;
    if (row - start.row >= RowsOf(b.equal, b.removed, b.added)) {
      start.row = row;
      start.line1 += std::uint64_t{b.equal} + b.removed;
      start.line2 += std::uint64_t{b.equal} + b.added;
      ++block;
    }
  }
  auto readSide = [maxBytes](RecordLines& lines, const std::vector<std::uint64_t>& wanted,
                             std::vector<RecordLines::Line>& got) -> platform::Status {
    got.clear();
    // The lines one side shows are consecutive, as its blank rows use up no line, so a single read
    // from low to high covers them without exceeding count.
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const std::uint64_t line : wanted)
      if (line != UINT64_MAX) low = std::min(low, line), high = std::max(high, line);
    if (low == UINT64_MAX) return {};
    platform::Status status = lines.Read(low, static_cast<std::size_t>(high - low + 1), got, maxBytes);
    // got[i] is line low + i.
    return status;
  };
  std::vector<RecordLines::Line> got1, got2;
  platform::Status status = readSide(lines1_, left, got1);
  if (!status.ok()) return status;
  status = readSide(lines2_, right, got2);
  if (!status.ok()) return status;
  const std::uint64_t low1 = got1.empty() ? 0 : got1.front().index;
  const std::uint64_t low2 = got2.empty() ? 0 : got2.front().index;
  for (std::size_t i = 0; i < left.size(); ++i) {
    Row shown;
    shown.changed = change[i];
    // If fewer lines came back than were asked for, this side keeps number 0 and no text.
    if (left[i] != UINT64_MAX && left[i] - low1 < got1.size()) {
      const RecordLines::Line& line = got1[static_cast<std::size_t>(left[i] - low1)];
      shown.left = {left[i] + 1, line.text, line.cut};
    }
    if (right[i] != UINT64_MAX && right[i] - low2 < got2.size()) {
      const RecordLines::Line& line = got2[static_cast<std::size_t>(right[i] - low2)];
      shown.right = {right[i] + 1, line.text, line.cut};
    }
    if (!shown.changed && shown.left.text != shown.right.text) shown.changed = true;
    rows.push_back(shown);
  }
  return {};
}

// Compares strictly with row. Blocks of 5 equal, 2 removed, 3 added and of 4, 1, 0 have changes at
// rows 5 and 12: forward from 5 gives 12, and backward from 6 gives 5, the start of the change row
// is in.
std::uint64_t SideBySide::NextChange(std::uint64_t row, bool forward) const {
  if (state_ != State::Ready || blocks_.empty() || RowCount() == 0) return RowCount();
  Mark start;
  std::size_t block = BlockOfRow(std::min(row, RowCount() - 1), start);
  if (forward) {
    while (block < blocks_.size()) {
      const Block& b = blocks_[block];
      const std::uint64_t changeRow = start.row + b.equal;
      if ((b.removed > 0 || b.added > 0) && changeRow > row) return changeRow;
      start.row += RowsOf(b.equal, b.removed, b.added);
      ++block;
    }
    return RowCount();
  }
  // Blocks can only be summed forwards, so going back scans one marked group at a time, keeps the
  // last change before row, and turns to the group before it when there is none.
  std::size_t m = static_cast<std::size_t>(
      std::upper_bound(marks_.begin(), marks_.end(), row,
                       [](std::uint64_t value, const Mark& mark) { return value < mark.row; }) -
      marks_.begin() - 1);
  while (true) {
    std::uint64_t at = marks_[m].row;
    std::uint64_t found = RowCount();
    const std::size_t last = std::min(blocks_.size(), (m + 1) * kMarkEvery);
    for (std::size_t k = m * kMarkEvery; k < last && at < row; ++k) {
      const Block& b = blocks_[k];
      if ((b.removed > 0 || b.added > 0) && at + b.equal < row) found = at + b.equal;
      at += RowsOf(b.equal, b.removed, b.added);
    }
    if (found != RowCount()) return found;
    if (m == 0) return RowCount();
    --m;
  }
}

// Walks the blocks itself because NextChange looks only after the given row and would pass over a
// change at row 0.
std::uint64_t SideBySide::FirstChange() const {
  if (state_ != State::Ready) return RowCount();
  std::uint64_t row = 0;
  for (const Block& b : blocks_) {
    if (b.removed > 0 || b.added > 0) return row + b.equal;
    row += RowsOf(b.equal, b.removed, b.added);
  }
  return RowCount();
}

std::uint64_t SideBySide::RowOfLine1(std::uint64_t line) const {
  if (state_ != State::Ready || blocks_.empty() || RowCount() == 0 || line == 0) return 0;
  const std::uint64_t index = line - 1;
  std::size_t m = 0;
  while (m + 1 < marks_.size() && marks_[m + 1].line1 <= index) ++m;
  Mark at = marks_[m];
  for (std::size_t k = m * kMarkEvery; k < blocks_.size(); ++k) {
    const Block& b = blocks_[k];
    const std::uint64_t lines = std::uint64_t{b.equal} + b.removed;
    if (index < at.line1 + lines) {
      const std::uint64_t within = index - at.line1;
      return within < b.equal ? at.row + within : at.row + b.equal + (within - b.equal);
    }
    at.row += RowsOf(b.equal, b.removed, b.added);
    at.line1 += lines;
  }
  return RowCount() > 0 ? RowCount() - 1 : 0;
}

// Counts capacity, which the vectors hold on to even when cleared; a check in progress is not
// included.
std::size_t SideBySide::MemoryBytes() const {
  return blocks_.capacity() * sizeof(Block) + marks_.capacity() * sizeof(Mark) + lines1_.MemoryBytes() +
         lines2_.MemoryBytes();
}

}  // namespace veltrane::records
