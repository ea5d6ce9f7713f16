#pragma once
// Both files of a text record side by side, aligned by the record's hunks.
//
// Only when both files are still there and still what the run compared:
// a check walks the record and both files once, front to back, and the
// files must give what the record says of them, which is
// - every line of file 1 that a hunk shows (context and removed lines) and
//   every added line of file 2, byte for byte;
// - between hunks and after the last, the same number of lines on both
//   sides, at the line numbers the hunks give.
// Context lines are checked against file 1 only, and unchanged lines
// between hunks are not compared with each other: with ignore options they
// stand for lines of the other file that are equal only when normalised.
// A row the record calls unchanged whose two sides differ is shown as
// changed all the same.
//
// The rows are kept as blocks (unchanged lines, then removed and added
// ones), 12 bytes a change; the texts are read from the files when shown.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"
#include "records/LineStream.h"
#include "records/RecordLines.h"

namespace veltrane::records {

class SideBySide {
 public:
  // The text record [begin, end) of output, for file 1 at path1 and file 2
  // at path2.
  SideBySide(const platform::ReadOnlyFile& output, std::uint64_t begin, std::uint64_t end, std::string path1,
             std::string path2);
  ~SideBySide();

  enum class State { Checking, Ready, Refused };
  // Checks on, about budget bytes of the three files (0: to the end).
  State Step(std::uint64_t budget = 0);
  State state() const { return state_; }
  // Why the files cannot be shown side by side, once Refused.
  const std::string& Refusal() const { return refusal_; }
  // Bytes of the three files checked so far, and in all.
  std::uint64_t Checked() const;
  std::uint64_t ToCheck() const { return toCheck_; }

  std::uint64_t RowCount() const { return end_.row; }
  struct Side {
    std::uint64_t number = 0;  // line in the file, from 1; 0 on the side a change has no line
    std::string_view text;
    bool cut = false;
  };
  struct Row {
    Side left, right;
    bool changed = false;
  };
  // Rows [first, first + count); texts valid until the next call.
  platform::Status Rows(std::uint64_t first, std::size_t count, std::vector<Row>& rows, std::size_t maxBytes = 8192);

  // The first row of the next (or previous) change after (before) row;
  // RowCount() when there is none.
  std::uint64_t NextChange(std::uint64_t row, bool forward) const;
  // The first row of the first change; RowCount() when there is none.
  std::uint64_t FirstChange() const;
  // The row that shows line (from 1) of file 1, or the nearest before it.
  std::uint64_t RowOfLine1(std::uint64_t line) const;

  std::size_t MemoryBytes() const;

 private:
  struct Block {
    std::uint32_t equal = 0;  // unchanged lines, before the change
    std::uint32_t removed = 0, added = 0;
  };
  struct Mark {  // where every kMarkEvery-th block starts
    std::uint64_t row, line1, line2;
  };
  static constexpr std::size_t kMarkEvery = 256;
  struct Check;

  void Refuse(std::string why);
  void RefuseCutShort();
  void Push(const Block& block);

  // The steps of the check, each on check_ while the state is Checking.
  // One unchanged line of each file: in a gap before a hunk, or after the
  // record's last hunk, where both files must end together.
  void TakeUnchangedLines();
  // The record's next line, followed in the files.
  void TakeRecordLine();
  // Where a hunk starts: the files' lines before it are unchanged ones.
  void TakeHunkHeader(std::string_view text);
  // File which's (1 or 2) next line, fed to its line index; false at its end.
  bool TakeFileLine(int which, LineStream::Line& line);
  // File which's next line, which must be the one the record shows;
  // refuses, and returns false, when it is not.
  bool TakeMatchingLine(int which, const LineStream::Line& recordLine);
  // One more unchanged line of both files in the current block.
  void AddEqual();
  // The start of a refusal for a file that no longer matches its record.
  std::string Changed(int which) const;
  // The block that holds row, with where it starts.
  std::size_t BlockOfRow(std::uint64_t row, Mark& start) const;

  std::string path1_, path2_;
  platform::ReadOnlyFile file1_, file2_;
  RecordLines lines1_, lines2_;
  std::unique_ptr<Check> check_;
  State state_ = State::Checking;
  std::string refusal_;
  std::uint64_t toCheck_ = 0;

  std::vector<Block> blocks_;
  std::vector<Mark> marks_;
  Mark end_{0, 0, 0};  // where the next block would start
};

}  // namespace veltrane::records
