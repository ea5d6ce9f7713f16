#pragma once
// Searching the records of an output file for a text, in steps so that a
// window stays responsive: how many lines of the record shown hold it (and
// how many of them come before the match shown), and which record of a
// list is the next one to hold it. The bytes are compared as they are, as
// the search in a record's lines compares them (RecordLines::Search).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"
#include "records/RecordIndex.h"

namespace veltrane::records {

// A stretch of a file read block by block for the places needle starts at.
class NeedleScan {
 public:
  NeedleScan(std::string needle, std::uint64_t begin, std::uint64_t end);
  // Looks on over about budget bytes (0: to the end); visit(offset, lineStart)
  // for each place needle starts, with the start of its line (begin when no
  // line feed came before it), returns false to stop. True once at the end
  // or stopped.
  template <typename Visit>
  bool Step(const platform::ReadOnlyFile& file, std::uint64_t budget, Visit visit);
  bool Done() const { return done_; }
  const platform::Status& status() const { return status_; }
  std::uint64_t At() const { return at_; }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::string needle_;
  std::uint64_t begin_, end_, at_;
  std::uint64_t lineStart_;  // of the line at_ is in
  bool done_ = false;
  platform::Status status_;
  std::vector<char> block_;
};

// The lines of a record that hold needle: all, and those that start before
// mark (the offset of the line of the match shown).
class MatchCount {
 public:
  // The record [begin, end); bodyBegin: where its lines start (after its
  // header line).
  MatchCount(std::string needle, std::uint64_t bodyBegin, std::uint64_t end, std::uint64_t mark);
  bool Step(const platform::ReadOnlyFile& file, std::uint64_t budget);
  bool Done() const { return scan_.Done(); }
  std::uint64_t Lines() const { return lines_; }
  std::uint64_t LinesBefore() const { return before_; }
  const platform::Status& status() const { return scan_.status(); }

 private:
  NeedleScan scan_;
  std::uint64_t mark_;
  std::uint64_t lines_ = 0, before_ = 0;
  std::uint64_t lastLine_ = UINT64_MAX;
};

// The first of records (indexes in the index, in the order to look at
// them) whose lines, after its header line, hold needle.
class RecordsSearch {
 public:
  RecordsSearch(std::string needle, std::vector<std::size_t> records);
  // Looks on over about budget bytes (0: to the end); true once done.
  bool Step(const RecordIndex& index, const platform::ReadOnlyFile& file, std::uint64_t budget);
  bool Done() const { return done_; }
  // The place in records of the one found; kNone when none holds needle.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t Found() const { return found_; }
  // The record found (an index in the index), kNone when none.
  std::size_t FoundRecord() const { return found_ == kNone ? kNone : records_[found_]; }
  // Records looked through so far, of all.
  std::size_t Looked() const { return next_; }
  std::size_t Count() const { return records_.size(); }
  const platform::Status& status() const { return status_; }

 private:
  std::string needle_;
  std::vector<std::size_t> records_;
  std::size_t next_ = 0;              // the record being looked at
  std::unique_ptr<NeedleScan> scan_;  // of a large record
  std::vector<char> whole_;           // a small record, read whole
  std::size_t found_ = kNone;
  bool done_ = false;
  platform::Status status_;
};

// The rows of a list of rows rows in the order a search goes on in from row
// current: the rows after it, then round from the first (backward: before
// it, then round from the last), current itself not among them; every row
// when current is -1 (no row chosen), from the first (backward: the last).
std::vector<std::size_t> SearchOrder(std::size_t rows, long long current, bool forward);

// Where the lines of a record start: after its header line when it has one
// (a header of this system's own), at its start otherwise; end when the
// header line has no end within the record.
std::uint64_t BodyBegin(const RecordIndex& index, const platform::ReadOnlyFile& file, std::size_t record);

}  // namespace veltrane::records
