#pragma once
// The lines of one record, for showing it: found in one pass over the
// record (in slices, so a window stays responsive), with a checkpoint every
// 128 lines and after every long line; any stretch of lines is then read
// back from the file with at most one checkpoint's worth of lines before it.
// The record itself is never held: a record of a quarter gigabyte costs a
// few megabytes here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"
#include "records/UnifiedLines.h"

namespace veltrane::records {

// One line as another reader met it: where it starts, where the next one
// starts, its first bytes.
struct LineFeed {
  std::uint64_t offset = 0;
  std::uint64_t next = 0;
  std::string_view text;
};

class RecordLines {
 public:
  // The lines of [begin, end) of file; with skipFirstLine the first line
  // (the record's header) is left out.
  RecordLines(const platform::ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end, bool skipFirstLine);

  // Finds lines on, about budget bytes (0: to the end). A read error ends
  // the scan (Scanned()) with the lines found so far, and is returned.
  platform::Status Scan(std::uint64_t budget = 0);
  bool Scanned() const { return scanned_; }
  // The record grew to newEnd (the last record of a growing file).
  void Grow(std::uint64_t newEnd);
  std::uint64_t Begin() const { return begin_; }
  std::uint64_t End() const { return end_; }
  // How far the scan has got.
  std::uint64_t ScannedTo() const { return scanOffset_; }

  // Lines found so far (all of them once Scanned()).
  std::uint64_t LineCount() const { return lineCount_ + (tailPending_ ? 1 : 0); }
  // Line numbers (0-based, in the record) of the hunk headers found so far.
  const std::vector<std::uint64_t>& Hunks() const { return hunks_; }

  struct Line {
    std::uint64_t index = 0;
    LineKind kind = LineKind::Text;
    std::uint64_t oldNumber = 0, newNumber = 0;  // in file 1 and file 2; 0 = none
    std::uint64_t offset = 0;
    std::string_view text;  // without the line feed, at most maxBytes
    bool cut = false;       // the line is longer than text
  };
  // Lines [first, first + count) as far as found; the texts stay valid
  // until the next call.
  platform::Status Read(std::uint64_t first, std::size_t count, std::vector<Line>& lines, std::size_t maxBytes = 8192);

  // The first line from fromLine on (forward), or the last before fromLine
  // (backward), that holds needle; false when none does. Scans as far as it
  // has to.
  struct Match {
    std::uint64_t line = 0;
    std::size_t column = 0;  // byte in the line
  };
  bool Find(std::string_view needle, std::uint64_t fromLine, bool forward, Match& match, platform::Status& status);

  // Find in steps, for a window that must stay responsive while it searches
  // a record of gigabytes: the first line from fromLine on that holds
  // needle, else the first before it (forward), or the last before fromLine,
  // else the last from it on (backward). The lines are found first, in
  // steps as well.
  class Search {
   public:
    Search(std::string_view needle, std::uint64_t fromLine, bool forward);
    enum class State { Running, Found, Absent, Failed };
    State state() const { return state_; }
    const Match& match() const { return match_; }
    const platform::Status& status() const { return status_; }
    // How much of the search is done, from 0 to 1.
    double Progress() const;

   private:
    friend class RecordLines;
    enum class Phase { Lines, Start, First, Second };
    std::string needle_;
    std::uint64_t fromLine_;
    bool forward_;
    State state_ = State::Running;
    Phase phase_ = Phase::Lines;
    Match match_;
    platform::Status status_;
    // A pass looks at matches that start in [low_, high_) (forward: from
    // low_ up, at_ the next start to look at; backward: from high_ down,
    // at_ the end of the stretch still to look at).
    std::uint64_t low_ = 0, high_ = 0, at_ = 0;
    std::uint64_t from_ = 0;  // the offset of fromLine
    std::uint64_t done_ = 0, total_ = 1;
  };
  // Goes on with search for about budget bytes (0: to its end).
  void Continue(Search& search, std::uint64_t budget);

  // The line that holds the byte at offset (found so far).
  std::uint64_t LineAt(std::uint64_t offset) const;

  // For lines read by someone else (the side-by-side check reads whole
  // files once): Feed every line in order, then Finish at the end.
  void Feed(const LineFeed& line);
  void Finish() { scanned_ = true; }

  // Bytes of memory the line places take.
  std::size_t MemoryBytes() const;

 private:
  struct Checkpoint {
    std::uint64_t offset;
    std::uint64_t line;
    UnifiedState state;
  };
  static constexpr std::uint64_t kLinesPerCheckpoint = 128;
  static constexpr std::uint64_t kBytesPerCheckpoint = 64 * 1024;

  void Take(std::uint64_t start, std::uint64_t next, std::string_view text);
  const Checkpoint& CheckpointBefore(std::uint64_t line) const;
  const Checkpoint& CheckpointAtOffset(std::uint64_t offset) const;
  std::uint64_t OffsetOfLine(std::uint64_t line, platform::Status& status);

  // The steps of Continue. A pass reads the record in blocks of this many
  // bytes (and the needle's length less one, where blocks overlap).
  static constexpr std::size_t kSearchBlock = 1 << 20;
  struct BlockLook {
    std::uint64_t hit = UINT64_MAX;  // where a match starts, if one was found
    bool passOver = false;           // the pass has no more blocks to read
    std::uint64_t spent = 0;         // bytes read, counted against the budget
  };
  // Finds the record's lines within budget (0: all), adding what it read to
  // spent; false when the search must wait for another step or failed.
  bool FindSearchLines(Search& search, std::uint64_t budget, std::uint64_t& spent);
  // Where the first pass looks, from the line the search starts at.
  void StartSearch(Search& search);
  // One block of the current pass, forward or backward; a read failure
  // fails the search.
  BlockLook LookForward(Search& search, std::vector<char>& block);
  BlockLook LookBackward(Search& search, std::vector<char>& block);
  // After the first pass, the second; after the second, no match.
  void EndSearchPass(Search& search);
  static void FailSearch(Search& search, const platform::Status& status);

  const platform::ReadOnlyFile& file_;
  std::uint64_t begin_, end_;
  bool skipFirstLine_;

  std::vector<Checkpoint> checkpoints_;
  std::vector<std::uint64_t> hunks_;
  std::uint64_t scanOffset_;  // the next line to find starts here
  std::uint64_t lineCount_ = 0;
  UnifiedState state_;
  bool firstLineSkipped_ = false;
  bool tailPending_ = false;  // a last line without line feed, counted but not taken
  // A long line whose line feed is still to be found: where it starts, its
  // first bytes, how far it was passed over.
  bool inLongLine_ = false;
  std::uint64_t longStart_ = 0, longSkipped_ = 0;
  std::string longText_;
  bool scanned_ = false;

  std::string text_;  // the texts handed out by Read
};

}  // namespace veltrane::records
