/*
 * Serves lines as views into one buffered stretch of the file, which Line refills from the wanted
 * line onwards and Prepare fills beforehand with an exact range.
 */
#include "LineReader.h"

namespace veltrane::engine {

namespace {
constexpr size_t kWindow = size_t{2} << 20;
}

LineReader::LineReader(const InputFile& file, const LineTable& table) : file_(file), table_(table) {}

std::string_view LineReader::Line(size_t i) {
  const uint64_t start = table_.begin[i];
  const uint64_t length = table_.FullLength(i);
  if (start < windowStart_ || start + length > windowStart_ + windowFill_) {
    uint64_t rest = file_.Size() > start ? file_.Size() - start : 0;
    size_t want = static_cast<size_t>(rest < kWindow ? rest : kWindow);
    // A 5 MiB line raises want from 2 MiB to 5 MiB, keeping its view in one piece.
    if (want < length) want = static_cast<size_t>(length);
    if (window_.size() < want) window_.resize(want);
    windowStart_ = start;
    windowFill_ = file_.ReadAt(start, window_.data(), want);
  }
  size_t offset = static_cast<size_t>(start - windowStart_);
  size_t available = windowFill_ - offset;
  // The buffer never shrinks, so windowFill_, not its size, bounds the valid bytes.
  return std::string_view(window_.data() + offset, length < available ? static_cast<size_t>(length) : available);
}

void LineReader::Prepare(size_t first, size_t last) {
  if (first >= last) return;
  const uint64_t start = table_.begin[first];
  // The table ends with an extra entry, so last may equal the line count.
  const uint64_t end = table_.begin[last];
  if (start >= windowStart_ && end <= windowStart_ + windowFill_) return;
  // Larger ranges are left to Line, window by window.
  if (end - start > kWindow) return;
  size_t want = static_cast<size_t>(end - start);
  if (window_.size() < want) window_.resize(want);
  windowStart_ = start;
  windowFill_ = file_.ReadAt(start, window_.data(), want);
}

}  // namespace veltrane::engine
