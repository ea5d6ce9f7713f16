/*
 * Labels each line of a unified diff and numbers the lines inside hunks. A header that parses
 * loads two start numbers and two counts, and the lines after it use the counts up until both are
 * zero or a line does not fit. This state carries over between calls, so lines must be passed in
 * order with none left out.
 */
#include "records/UnifiedLines.h"

namespace veltrane::records {

namespace {

bool ReadNumber(std::string_view& text, std::uint64_t& value) {
  value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // Counts this large are not real; they must not wrap around.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0;
}

bool ReadRange(std::string_view& text, char sign, std::uint64_t& start, std::uint64_t& count) {
  if (text.empty() || text[0] != sign) return false;
  text.remove_prefix(1);
  if (!ReadNumber(text, start)) return false;
  count = 1;
  if (!text.empty() && text[0] == ',') {
    text.remove_prefix(1);
    if (!ReadNumber(text, count)) return false;
  }
  return true;
}

}  // namespace

bool ParseHunkHeader(std::string_view line, HunkRange& range) {
  if (!line.starts_with("@@ ")) return false;
  line.remove_prefix(3);
  if (!ReadRange(line, '-', range.oldStart, range.oldCount)) return false;
  if (line.empty() || line[0] != ' ') return false;
  line.remove_prefix(1);
  if (!ReadRange(line, '+', range.newStart, range.newCount)) return false;
  return line.starts_with(" @@");
}

LineKind UnifiedState::Take(std::string_view line, std::uint64_t& oldNumber, std::uint64_t& newNumber) {
  oldNumber = newNumber = 0;
  if (inHunk_) {
    // An empty line is taken as an empty context line that has lost its leading blank.
    const char sign = line.empty() ? ' ' : line[0];
    LineKind kind = LineKind::Text;
    if (sign == ' ' && oldLeft_ > 0 && newLeft_ > 0) {
      kind = LineKind::Context;
      oldNumber = nextOld_++;
      newNumber = nextNew_++;
      --oldLeft_, --newLeft_;
    } else if (sign == '-' && oldLeft_ > 0) {
      kind = LineKind::Removed;
      oldNumber = nextOld_++;
      --oldLeft_;
    } else if (sign == '+' && newLeft_ > 0) {
      kind = LineKind::Added;
      newNumber = nextNew_++;
      --newLeft_;
    } else if (sign == '\\') {
      // The marker uses up no count, so an open hunk stays open for the lines after it.
      return LineKind::NoNewline;
    } else {
      // Not a line of this hunk: the hunk was cut short.
      inHunk_ = false;
      // The same line is classified afresh, so a header found here opens its own hunk at once.
      return Outside(line);
    }
    if (oldLeft_ == 0 && newLeft_ == 0) inHunk_ = false;
    return kind;
  }
  return Outside(line);
}

LineKind UnifiedState::Outside(std::string_view line) {
  HunkRange range;
  if (line.starts_with("@@ ") && ParseHunkHeader(line, range)) {
    nextOld_ = range.oldStart;
    nextNew_ = range.newStart;
    oldLeft_ = range.oldCount;
    newLeft_ = range.newCount;
    inHunk_ = oldLeft_ > 0 || newLeft_ > 0;
    return LineKind::Hunk;
  }
  if (line.starts_with("--- ")) return LineKind::OldFile;
  if (line.starts_with("+++ ")) return LineKind::NewFile;
  if (line.starts_with("\\")) return LineKind::NoNewline;
  return LineKind::Text;
}

}  // namespace veltrane::records
