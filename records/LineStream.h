#pragma once
// Reads a stretch of a file front to back, line by line, in large blocks
// (pread into one reused buffer, never a mapping).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"

namespace veltrane::records {

class LineStream {
 public:
  // The bytes read at a time. Small enough that the buffer stays in the
  // processor's nearer caches between the copy the system makes into it and
  // the search for line feeds that follows, which with 1 MiB blocks took a
  // tenth longer (the record index of 200,000 records, 16 MB); large enough
  // that the calls are few (2,000 for the 254 MB record of a 200 MB pair).
  static constexpr std::size_t kBlock = 64 * 1024;
  // Lines are handed out up to this many bytes; the rest of a longer line is
  // passed over.
  static constexpr std::size_t kLongestLine = 64 * 1024;

  struct Line {
    std::uint64_t offset = 0;
    std::string_view text;  // without the line feed; valid until the next call
    bool cut = false;       // the line is longer than text
    bool ended = false;     // a line feed ends it (false for a last line without one)
  };

  // [start, end) of file; atLineStart tells whether start begins a line.
  LineStream(const platform::ReadOnlyFile& file, std::uint64_t start, std::uint64_t end, bool atLineStart = true);

  // The next line from the current position; false at the end of the data
  // or on a read error (status()). With passOverRest false, a cut line
  // leaves the stream inside it: call MoveTo before reading on.
  bool Next(Line& line, bool passOverRest = true);

  enum class Skip { Found, Limit, End };
  // Moves to the start of the next line whose first byte is first (the
  // current line counts when the position is at its start). Limit: nothing
  // found before the offset limit; the position is then where the search
  // stopped, possibly inside a line. End: nothing found before the end.
  Skip SkipToLineStartingWith(char first, std::uint64_t limit);

  // Moves past the line feed that ends the line the position is in (the rest
  // of a long line handed out cut). Limit: no line feed before the offset
  // limit, the position is where the search stopped; End: none before the
  // end of the data.
  Skip SkipLineRest(std::uint64_t limit);

  // Goes on reading at offset, which begins a line.
  void MoveTo(std::uint64_t offset);

  // For a reader that takes whole lines out of the buffer itself: the bytes
  // held from the position on (read first when none are; empty at the end
  // of the data or on a read error), valid until the next call.
  std::string_view Held();
  // Moves on by count bytes of Held(), to the start of a line.
  void TakeLines(std::size_t count) {
    pos_ += count;
    atLineStart_ = true;
  }

  std::uint64_t Position() const { return bufferOffset_ + pos_; }
  bool AtLineStart() const { return atLineStart_; }
  const platform::Status& status() const { return status_; }

 private:
  // Keeps buffer_[keep, size_) at the front and reads on behind it; false
  // when nothing more could be read.
  bool Fill(std::size_t keep);

  const platform::ReadOnlyFile& file_;
  std::uint64_t end_;
  static constexpr std::size_t kBufferBytes = kBlock + kLongestLine;  // the block and room for the longest line
  // Left uninitialised: only the pages a read fills are touched, which
  // matters to a stream over a few bytes (a small part of a file).
  std::unique_ptr<char[]> buffer_;
  std::uint64_t bufferOffset_;  // file offset of buffer_[0]
  std::size_t size_ = 0;        // bytes held
  std::size_t pos_ = 0;         // next byte to look at
  bool atLineStart_;
  std::string cutLine_;  // the handed-out part of a line passed over
  platform::Status status_;
};

}  // namespace veltrane::records
