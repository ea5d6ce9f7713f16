#pragma once
// The run report: one line per pair handed to the engine and one per
// subfolder that yielded no pair, newest line first, each ended by CR LF.
//
// The report grows by prepending, but it is stored oldest first and rendered
// on demand, so adding a line costs O(1) however long the run. Beside each
// line it keeps the pair's kind and its two paths exactly as compared, so the
// follow-up dialogs never have to take paths back out of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/PairResult.h"
#include "text/TextHelpers.h"

namespace veltrane::compare {

struct ReportLine {
  LineKind kind;
  std::string text;   // the line's exact text, without CR LF
  std::string path1;  // file 1 (or the subfolder of a NoFiles line)
  std::string path2;  // file 2 ("" for a NoFiles line)
  // An open error whose file is there but could not be opened or read (no
  // permission, no descriptor left, a read error): trouble, not a
  // difference. An absent file, or one that is not a regular file, is not.
  // A NoFiles line of a subfolder that could not be listed is unreadable too.
  bool unreadable = false;
};

// "<" file1 "> and <" file2 ">", then " /" and the option text when it is
// not empty.
std::string PairText(std::string_view file1, std::string_view file2, std::string_view options);

// The result's line head (kLineKinds) followed by the pair text.
std::string ResultLine(PairResult result, std::string_view pairText);

// "No Files " and the subfolder's path with its trailing separator.
std::string NoFilesLine(std::string_view folder);

// "Compare ", the count with a leading blank when not negative, " pair files."
std::string SummaryLine(long long pairCount);

// "Compare " and the pair text: the progress text shows this directly
// followed by the report as it was before the pair.
std::string ProgressPrefix(std::string_view pairText);

// The line's text with its paths as QuotePathIfNeeded writes them for a
// reader that takes high bytes so; the text itself when no path needs
// quotes. The line's own text is never changed: this is how the command
// line prints it.
std::string TextWithQuotedPaths(const ReportLine& line, text::HighBytes high = text::HighBytes::Utf8);

inline constexpr std::string_view kLineEnd = "\r\n";

class RunReport {
 public:
  void Prepend(ReportLine line);
  void Clear();

  bool Empty() const { return lines_.empty(); }
  std::size_t LineCount() const { return lines_.size(); }
  // 0 is the newest line.
  const ReportLine& Newest(std::size_t index) const { return lines_[lines_.size() - 1 - index]; }
  // 0 is the oldest line.
  const ReportLine& Oldest(std::size_t index) const { return lines_[index]; }

  // The report as text: newest line first, every line followed by CR LF.
  std::string Text() const;
  std::size_t TextSize() const { return textSize_; }

  // Counts the clearings: a viewer that shows the report's lines tells by
  // it that the lines it holds are gone.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::vector<ReportLine> lines_;  // oldest first
  std::size_t textSize_ = 0;
  std::uint64_t generation_ = 0;
};

// A report line taken apart by the readers' rules: blanks trimmed at both
// ends, the kind token split off, then the first path (after the first "<" up
// to the next ">") and the second path (after the second "<" up to the next
// ">"); a path without its closing ">" is "".
struct ParsedLine {
  std::string token;
  std::string path1;
  std::string path2;
};
ParsedLine ParseReportLine(std::string_view line);

}  // namespace veltrane::compare
