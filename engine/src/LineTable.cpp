#include "LineTable.h"

#include <cstring>
#include <new>

#include "LineHash.h"
#include "LongLine.h"
#include "Parallel.h"

namespace veltrane::engine {

namespace {

constexpr size_t kChunk = size_t{2} << 20;
constexpr uint64_t kSliceFrom = uint64_t{8} << 20;  // smaller files: one slice

struct Slice {
  uint64_t from = 0;  // lines starting in [from, to) belong to the slice
  uint64_t to = 0;
  std::vector<uint64_t> begin;
  std::vector<unsigned char> flags;
  std::vector<uint64_t> hash;
  bool ok = true;
};

class SliceSplitter {
 public:
  SliceSplitter(const InputFile& file, const CompareOptions& options, Slice& slice)
      : file_(file), options_(options), normaliser_(options), slice_(slice) {}

  void Run() {
    const uint64_t size = file_.Size();
    uint64_t at = slice_.from;
    // A slice that starts inside a line begins at the next line start.
    if (at > 0) {
      at = NextLineStart(at - 1);
      if (at == kNone) return;
    }
    size_t guess = static_cast<size_t>((slice_.to - slice_.from) / 48 + 16);
    slice_.begin.reserve(guess);
    slice_.flags.reserve(guess);
    slice_.hash.reserve(guess);
    // Small files get a small buffer: a run compares many of them.
    uint64_t span = size - at + 1;
    buffer_.resize(span < kChunk ? static_cast<size_t>(span) : kChunk);
    bufferStart_ = at;
    bufferFill_ = 0;
    while (at < slice_.to && at < size) {
      // Make sure the buffer holds the whole line starting at `at`.
      size_t offset = static_cast<size_t>(at - bufferStart_);
      const char* found = nullptr;
      for (;;) {
        found = static_cast<const char*>(
            std::memchr(buffer_.data() + offset + scanned_, '\n', bufferFill_ - offset - scanned_));
        if (found != nullptr) break;
        scanned_ = bufferFill_ - offset;
        if (bufferStart_ + bufferFill_ >= size) break;
        if (scanned_ >= kLongLine) break;  // a long line: taken piece by piece below
        if (!Refill(at)) break;
        offset = 0;
      }
      if (found == nullptr && scanned_ >= kLongLine && bufferStart_ + bufferFill_ < size) {
        at = AddLongLine(at, bufferStart_ + bufferFill_);
        bufferStart_ = at;
        bufferFill_ = 0;
        scanned_ = 0;
        continue;
      }
      scanned_ = 0;
      offset = static_cast<size_t>(at - bufferStart_);
      const char* line = buffer_.data() + offset;
      size_t content;
      unsigned char end;
      uint64_t next;
      if (found == nullptr) {  // last line, without line end
        content = bufferFill_ - offset;
        end = kNoLineEnd;
        next = at + content;
        if (content == 0) break;  // the file shrank
      } else {
        size_t lf = static_cast<size_t>(found - line);
        next = at + lf + 1;
        if (lf > 0 && line[lf - 1] == '\r')
          content = lf - 1, end = kCrLf;
        else
          content = lf, end = kLf;
      }
      Add(at, line, content, end);
      at = next;
    }
    last_ = at;
  }

  uint64_t End() const { return last_; }

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};

  // First line start after `from` (a position holding LF or not).
  uint64_t NextLineStart(uint64_t from) {
    std::vector<char> probe(4096);
    const uint64_t size = file_.Size();
    while (from < size) {
      size_t got = file_.ReadAt(from, probe.data(), probe.size());
      if (got == 0) return kNone;
      const void* lf = std::memchr(probe.data(), '\n', got);
      if (lf != nullptr) return from + static_cast<size_t>(static_cast<const char*>(lf) - probe.data()) + 1;
      from += got;
    }
    return kNone;
  }

  // Moves the line starting at `keep` to the front of the buffer and reads
  // more after it, growing the buffer for a line longer than it.
  bool Refill(uint64_t keep) {
    size_t kept = static_cast<size_t>(bufferStart_ + bufferFill_ - keep);
    size_t offset = static_cast<size_t>(keep - bufferStart_);
    if (kept > 0 && offset > 0) std::memmove(buffer_.data(), buffer_.data() + offset, kept);
    bufferStart_ = keep;
    bufferFill_ = kept;
    if (buffer_.size() - kept < kChunk / 2 && buffer_.size() < file_.Size() - bufferStart_ + 1)
      buffer_.resize(buffer_.size() * 2);
    size_t got = file_.ReadAt(bufferStart_ + bufferFill_, buffer_.data() + bufferFill_, buffer_.size() - bufferFill_);
    bufferFill_ += got;
    return got > 0;
  }

  // A line starting at `at` with no LF before `searched`: finds its end
  // and hashes it straight from the file. Returns the next line start.
  uint64_t AddLongLine(uint64_t at, uint64_t searched) {
    const uint64_t size = file_.Size();
    std::vector<char> probe(1 << 20);
    uint64_t lf = size;
    for (uint64_t from = searched; from < size;) {
      size_t got = file_.ReadAt(from, probe.data(), probe.size());
      if (got == 0) break;
      const void* found = std::memchr(probe.data(), '\n', got);
      if (found != nullptr) {
        lf = from + static_cast<size_t>(static_cast<const char*>(found) - probe.data());
        break;
      }
      from += got;
    }
    uint64_t content = lf - at;
    unsigned char end = kNoLineEnd;
    uint64_t next = lf;
    if (lf < size) {
      next = lf + 1;
      end = kLf;
      char before = 0;
      if (lf > at && file_.ReadAt(lf - 1, &before, 1) == 1 && before == '\r')
        end = kCrLf, --content;
      else
        content = lf - at;
    }
    bool commentOnly = false;
    uint64_t hash = LongLineHash(file_, at, content, end, options_, &commentOnly);
    slice_.begin.push_back(at);
    slice_.flags.push_back(static_cast<unsigned char>(end | (commentOnly ? kLeftOut : 0)));
    slice_.hash.push_back(hash);
    return next;
  }

  void Add(uint64_t at, const char* line, size_t content, unsigned char end) {
    slice_.begin.push_back(at);
    if (options_.normalises()) {
      bool commentOnly = false;
      slice_.hash.push_back(normaliser_.Hash(line, content, &commentOnly));
      slice_.flags.push_back(static_cast<unsigned char>(end | (commentOnly ? kLeftOut : 0)));
    } else {
      slice_.flags.push_back(end);
      slice_.hash.push_back(RawLineHash(line, content, end));
    }
  }

  const InputFile& file_;
  const CompareOptions& options_;
  LineNormaliser normaliser_;
  Slice& slice_;
  std::vector<char> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferFill_ = 0;
  size_t scanned_ = 0;  // bytes after the line start already searched for LF
  uint64_t last_ = 0;
};

}  // namespace

bool BuildLineTable(const InputFile& file, const CompareOptions& options, unsigned threads, LineTable& table) {
  table.begin.clear();
  table.flags.clear();
  table.hash.clear();
  const uint64_t size = file.Size();
  unsigned count = size >= kSliceFrom && threads > 1 ? threads : 1;
  std::vector<Slice> slices(count);
  std::vector<uint64_t> ends(count, 0);
  for (unsigned i = 0; i < count; ++i) {
    slices[i].from = size / count * i;
    slices[i].to = i + 1 == count ? size : size / count * (i + 1);
  }
  RunJobs(count, [&](unsigned i) {
    try {
      SliceSplitter splitter(file, options, slices[i]);
      splitter.Run();
      ends[i] = splitter.End();
    } catch (const std::bad_alloc&) {
      slices[i].ok = false;
    }
  });
  size_t lines = 0;
  std::vector<size_t> sliceLines(count);
  for (unsigned i = 0; i < count; ++i) {
    if (!slices[i].ok) return false;
    sliceLines[i] = slices[i].flags.size();
    lines += sliceLines[i];
  }
  try {
    if (count == 1) {
      table.begin = std::move(slices[0].begin);
      table.flags = std::move(slices[0].flags);
      table.hash = std::move(slices[0].hash);
    } else {
      table.begin.reserve(lines + 1);
      table.flags.reserve(lines);
      table.hash.reserve(lines);
      for (Slice& slice : slices) {
        table.begin.insert(table.begin.end(), slice.begin.begin(), slice.begin.end());
        table.flags.insert(table.flags.end(), slice.flags.begin(), slice.flags.end());
        table.hash.insert(table.hash.end(), slice.hash.begin(), slice.hash.end());
        std::vector<uint64_t>().swap(slice.begin);
        std::vector<unsigned char>().swap(slice.flags);
        std::vector<uint64_t>().swap(slice.hash);
      }
    }
    // End of the last line: where the last slice with lines stopped.
    uint64_t end = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (sliceLines[i] > 0) end = ends[i];
    }
    table.begin.push_back(end);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace veltrane::engine
