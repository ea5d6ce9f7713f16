/*
 * Walks a range of a file line by line through one buffer that slides forward. The buffer holds
 * size_ bytes from file offset bufferOffset_ on, and pos_ is the next one to hand out. Next, Held
 * and the two skips share this position and call Fill when they run out, so they can be mixed.
 * Fill moves the bytes, so a view into the buffer lasts only until the next call that may refill.
 * After a read error, status_ keeps Fill from reading again.
 */
#include "records/LineStream.h"

#include <algorithm>
#include <cstring>

#include "records/Scan.h"

namespace veltrane::records {

LineStream::LineStream(const platform::ReadOnlyFile& file, std::uint64_t start, std::uint64_t end, bool atLineStart)
    : file_(file), end_(end), bufferOffset_(start), atLineStart_(atLineStart) {}

// The caller must name the start of a line, as that is taken for granted here. An offset inside
// the held bytes, or just at their end, needs no new read.
void LineStream::MoveTo(std::uint64_t offset) {
  if (offset >= bufferOffset_ && offset <= bufferOffset_ + size_) {
    pos_ = static_cast<std::size_t>(offset - bufferOffset_);
  } else {
    bufferOffset_ = offset;
    size_ = pos_ = 0;
  }
  atLineStart_ = true;
}

bool LineStream::Fill(std::size_t keep) {
  if (!status_.ok()) return false;
  if (buffer_ == nullptr) buffer_.reset(new char[kBufferBytes]);
  // keep must not exceed pos_. With 100 bytes held and keep 70, the last 30 move to the front,
  // bufferOffset_ grows by 70 and pos_ falls by 70.
  if (keep > 0) {
    std::memmove(buffer_.get(), buffer_.get() + keep, size_ - keep);
    bufferOffset_ += keep;
    size_ -= keep;
    pos_ -= keep;
  }
  const std::uint64_t from = bufferOffset_ + size_;
  if (from >= end_ || size_ >= kBufferBytes) return false;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes - size_, end_ - from));
  std::size_t got = 0;
  status_ = file_.ReadAt(from, buffer_.get() + size_, want, got);
  if (!status_.ok()) return false;
  // A short read: the file is shorter now than it was; what is there counts.
  if (got < want) end_ = from + got;
  size_ += got;
  return got > 0;
}

bool LineStream::Next(Line& line, bool passOverRest) {
  if (pos_ == size_ && !Fill(pos_)) return false;
  line = Line{};
  line.offset = Position();
  std::size_t searched = pos_;
  while (true) {
    const void* found = std::memchr(buffer_.get() + searched, '\n', size_ - searched);
    if (found != nullptr) {
      const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get());
      line.text = std::string_view(buffer_.get() + pos_, newline - pos_);
      line.ended = true;
      pos_ = newline + 1;
      atLineStart_ = true;
      return true;
    }
    if (size_ - pos_ >= kLongestLine) break;
    const std::size_t held = size_ - pos_;
    if (!Fill(pos_)) {
      // The data ends inside this line.
      line.text = std::string_view(buffer_.get() + pos_, size_ - pos_);
      pos_ = size_;
      atLineStart_ = false;
      return status_.ok() && !line.text.empty();
    }
    // Fill has moved the line's start to the front; the bytes before this point are known to hold
    // no line feed.
    searched = pos_ + held;
  }
  // A long line: hand out its start, pass over the rest.
  cutLine_.assign(buffer_.get() + pos_, kLongestLine);
  line.text = cutLine_;
  line.cut = true;
  pos_ += kLongestLine;
  atLineStart_ = false;
  // The stream now stands inside the line, which SkipLineRest can finish.
  if (!passOverRest) return true;
  while (true) {
    const void* found = std::memchr(buffer_.get() + pos_, '\n', size_ - pos_);
    if (found != nullptr) {
      pos_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get()) + 1;
      line.ended = true;
      atLineStart_ = true;
      return true;
    }
    pos_ = size_;
    // Data that ends here still leaves a valid cut line, with ended false; only a read error makes
    // the call fail.
    if (!Fill(pos_)) return status_.ok();
  }
}

std::string_view LineStream::Held() {
  if (pos_ == size_ && !Fill(pos_)) return {};
  return std::string_view(buffer_.get() + pos_, size_ - pos_);
}

LineStream::Skip LineStream::SkipLineRest(std::uint64_t limit) {
  while (true) {
    if (pos_ < size_) {
      const void* found = std::memchr(buffer_.get() + pos_, '\n', size_ - pos_);
      if (found != nullptr) {
        pos_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get()) + 1;
        atLineStart_ = true;
        return Skip::Found;
      }
      pos_ = size_;
    }
    // Tested only once the held bytes are searched, so a line feed beyond limit can still be
    // found.
    if (Position() >= limit) return Skip::Limit;
    if (!Fill(pos_)) return Skip::End;
  }
}

LineStream::Skip LineStream::SkipToLineStartingWith(char first, std::uint64_t limit) {
  if (pos_ == size_ && !Fill(pos_)) return Skip::End;
  // The search below needs a line feed before first, which a line starting right here has already
  // left behind.
  if (atLineStart_ && buffer_[pos_] == first) return Skip::Found;
  while (true) {
    const char* hit = FindNewlineThen(buffer_.get() + pos_, buffer_.get() + size_, first);
    if (hit != nullptr) {
      pos_ = static_cast<std::size_t>(hit - buffer_.get()) + 1;
      atLineStart_ = true;
      return Skip::Found;
    }
    // The last byte may be a line feed whose next byte is still to come.
    const bool lastIsNewline = buffer_[size_ - 1] == '\n';
    if (bufferOffset_ + size_ >= limit) {
      pos_ = size_;
      atLineStart_ = lastIsNewline;
      return Skip::Limit;
    }
    // Keeps the last byte, so that a line feed there and the first byte of the next read lie side
    // by side for the search.
    pos_ = size_ - 1;
    if (!Fill(pos_)) {
      pos_ = size_;
      atLineStart_ = lastIsNewline;
      return Skip::End;
    }
  }
}

}  // namespace veltrane::records
