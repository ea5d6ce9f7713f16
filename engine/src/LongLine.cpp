/*
 * Hashes, compares and copies single lines by reading them through ByteCursor, one piece at a
 * time. With normalising options CodeLength first finds where the code part ends, then
 * NormalisedBytes reads that part and hands on only the bytes that count. Hashing and comparing
 * use the same two helpers, so both see the same bytes under the same options.
 */
#include "LongLine.h"

#include <string>
#include <string_view>

#include "LineHash.h"

namespace veltrane::engine {

namespace {

constexpr size_t kPiece = size_t{1} << 20;

// Offset from `begin` of the first comment marker in the line, or content
// when there is none (or no comment handling).
uint64_t CodeLength(const InputFile& file, uint64_t begin, uint64_t content, const std::string& marker,
                    bool* hasComment) {
  *hasComment = false;
  // An empty marker would be found at offset 0 and leave no code, so it must return before the
  // search.
  if (marker.empty() || content < marker.size()) return content;
  // Pieces overlap by marker.size() - 1 bytes so that no match is missed.
  std::string window;
  uint64_t windowStart = 0;  // offset from begin of window[0]
  ByteCursor cursor(file, begin, begin + content);
  const char* data = nullptr;
  for (size_t got; (got = cursor.NextPiece(data)) > 0;) {
    window.append(data, got);
    size_t at = std::string_view(window).find(marker);
    if (at != std::string_view::npos) {
      *hasComment = true;
      return windowStart + at;
    }
    // With marker "//", a first piece of 1048576 bytes ending in "/" keeps 1 byte and moves
    // windowStart to 1048575. If the next piece starts with "/", the match is at 0 and the result
    // is 1048575.
    size_t keep = marker.size() - 1 < window.size() ? marker.size() - 1 : window.size();
    windowStart += window.size() - keep;
    window.erase(0, window.size() - keep);
  }
  return content;
}

// Normalised bytes of [begin, begin + code) one by one.
class NormalisedBytes {
 public:
  NormalisedBytes(const InputFile& file, uint64_t begin, uint64_t code, const CompareOptions& options)
      : cursor_(file, begin, begin + code), options_(options) {}
  bool Next(char& c) {
    for (;;) {
      if (!cursor_.Next(c)) return false;
      if (options_.ignoreSpace && IsBlank(c)) continue;
      if (options_.ignoreCase) c = FoldCase(c);
      return true;
    }
  }

 private:
  ByteCursor cursor_;
  const CompareOptions& options_;
};

}  // namespace

ByteCursor::ByteCursor(const InputFile& file, uint64_t begin, uint64_t end)
    : file_(file),
      position_(begin),
      end_(end),
      buffer_(new char[end - begin < kPiece ? static_cast<size_t>(end - begin) + 1 : kPiece]) {}

bool ByteCursor::Load() {
  if (position_ >= end_) return false;
  // The buffer holds min(kPiece, the whole range).
  size_t want = static_cast<size_t>(end_ - position_ < kPiece ? end_ - position_ : kPiece);
  fill_ = file_.ReadAt(position_, buffer_.get(), want);
  at_ = 0;
  position_ += fill_;
  // Bytes that did arrive are still handed out. The next Load finds position_ at end_ and reports
  // the end, so callers see a shorter line, not an error.
  if (fill_ < want) end_ = position_;  // the file shrank: stop there
  return fill_ > 0;
}

size_t ByteCursor::NextPiece(const char*& data) {
  if (at_ == fill_ && !Load()) return 0;
  // This points into buffer_, so the bytes must be used before the next call refills it.
  data = buffer_.get() + at_;
  size_t got = fill_ - at_;
  at_ = fill_;
  return got;
}

uint64_t LongLineHash(const InputFile& file, uint64_t begin, uint64_t content, unsigned lineEnd,
                      const CompareOptions& options, bool* commentOnly) {
  *commentOnly = false;
  hashing::Hasher hasher;
  if (!options.normalises()) {
    ByteCursor cursor(file, begin, begin + content);
    const char* data = nullptr;
    for (size_t got; (got = cursor.NextPiece(data)) > 0;) hasher.Add(data, got);
    return hasher.Finish(lineEnd);
  }
  bool hasComment = false;
  uint64_t code = CodeLength(file, begin, content, options.commentMarker, &hasComment);
  // A blank line without a marker is not comment-only. For "  // x" code is 2 and both bytes are
  // blank, so the flag is set; a marker at offset 0 leaves nothing to read and blank stays true.
  if (hasComment) {
    bool blank = true;
    ByteCursor cursor(file, begin, begin + code);
    for (char c; blank && cursor.Next(c);) blank = IsBlank(c);
    *commentOnly = blank;
  }
  NormalisedBytes bytes(file, begin, code, options);
  for (char c; bytes.Next(c);) hasher.Put(c);
  return hasher.Finish(0);
}

bool LongLinesAlike(const InputFile& file1, uint64_t begin1, uint64_t content1, const InputFile& file2, uint64_t begin2,
                    uint64_t content2, const CompareOptions& options) {
  if (!options.normalises()) {
    if (content1 != content2) return false;
    ByteCursor a(file1, begin1, begin1 + content1), b(file2, begin2, begin2 + content2);
    for (char x = 0, y = 0;;) {
      bool more1 = a.Next(x), more2 = b.Next(y);
      if (more1 != more2) return false;
      if (!more1) return true;
      if (x != y) return false;
    }
  }
  bool comment = false;
  uint64_t code1 = CodeLength(file1, begin1, content1, options.commentMarker, &comment);
  uint64_t code2 = CodeLength(file2, begin2, content2, options.commentMarker, &comment);
  // Lengths say nothing here: with ignoreCase and ignoreSpace, "A b" and "ab" both give two equal
  // bytes and end together.
  NormalisedBytes a(file1, begin1, code1, options), b(file2, begin2, code2, options);
  for (char x, y;;) {
    bool more1 = a.Next(x), more2 = b.Next(y);
    if (more1 != more2) return false;
    if (!more1) return true;
    if (x != y) return false;
  }
}

void AppendFileBytes(const InputFile& file, uint64_t begin, uint64_t length, OutputRecord& record) {
  ByteCursor cursor(file, begin, begin + length);
  const char* data = nullptr;
  // A record that is not held writes itself out on reaching kMaxBuffered, so a huge line is not
  // gathered whole.
  for (size_t got; (got = cursor.NextPiece(data)) > 0;) record.AppendBytes(data, got);
}

}  // namespace veltrane::engine
