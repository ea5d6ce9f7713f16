/*
 * Builds the texts of report lines, stores the lines and takes a line's text apart again. A result
 * line is a head from kLineKinds directly followed by the pair text, and TextWithQuotedPaths and
 * ParseReportLine both rely on that layout, so a change to PairText must be carried into them.
 */
#include "compare/RunReport.h"

#include "text/TextHelpers.h"

namespace veltrane::compare {

std::string PairText(std::string_view file1, std::string_view file2, std::string_view options) {
  std::string text;
  // The fixed parts take 9 characters, or 11 with " /", so 12 covers both.
  text.reserve(file1.size() + file2.size() + options.size() + 12);
  text += '<';
  text += file1;
  text += "> and <";
  text += file2;
  text += '>';
  if (!options.empty()) {
    text += " /";
    text += options;
  }
  return text;
}

// Not for Stopped: RowOf would end on its last row and the line would start with "No Files ".
std::string ResultLine(PairResult result, std::string_view pairText) {
  std::string line(WordsOf(KindOf(result)).head);
  line += pairText;
  return line;
}

std::string NoFilesLine(std::string_view folder) {
  std::string line(WordsOf(LineKind::NoFiles).head);
  line += folder;
  return line;
}

std::string TextWithQuotedPaths(const ReportLine& line, text::HighBytes high) {
  const std::string path1 = text::QuotePathIfNeeded(line.path1, {.high = high});
  const bool quoted1 = path1 != line.path1;
  if (line.kind == LineKind::NoFiles) return quoted1 ? NoFilesLine(path1) : line.text;
  const std::string path2 = text::QuotePathIfNeeded(line.path2, {.high = high});
  const std::string_view head = WordsOf(line.kind).head;
  // For paths "a" and "b c" the pair takes 1 + 3 + 9 = 13 characters; what follows head and pair
  // is the option part.
  const std::size_t pairLength = line.path1.size() + line.path2.size() + std::string_view("<> and <>").size();
  // The length test keeps the append below in range, as append throws when its start lies past the
  // end.
  if ((!quoted1 && path2 == line.path2) || line.text.size() < head.size() + pairLength) return line.text;
  std::string text(head);
  text += '<';
  text += path1;
  text += "> and <";
  text += path2;
  text += '>';
  text.append(line.text, head.size() + pairLength);  // " /" and the options, if any
  return text;
}

std::string SummaryLine(long long pairCount) { return "Compare " + text::NumberText(pairCount) + " pair files."; }

std::string ProgressPrefix(std::string_view pairText) {
  std::string text = "Compare ";
  text += pairText;
  return text;
}

void RunReport::Prepend(ReportLine line) {
  // Counted first, because the move below leaves line.text unspecified.
  textSize_ += line.text.size() + kLineEnd.size();
  lines_.push_back(std::move(line));
}

void RunReport::Clear() {
  lines_.clear();
  textSize_ = 0;
  ++generation_;
}

std::string RunReport::Text() const {
  std::string text;
  text.reserve(textSize_);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    text += it->text;
    text += kLineEnd;
  }
  return text;
}

namespace {

// Text after position `from` up to the next ">", or "" when none follows.
std::string UpToClosing(std::string_view text, std::size_t from) {
  const auto close = text.find('>', from);
  if (close == std::string_view::npos) return {};
  return std::string(text.substr(from, close - from));
}

// Position just past the next "<" at or after from; from itself when none.
std::size_t PastOpening(std::string_view text, std::size_t from) {
  const auto open = text.find('<', from);
  return open == std::string_view::npos ? from : open + 1;
}

}  // namespace

ParsedLine ParseReportLine(std::string_view line) {
  ParsedLine parsed;
  std::string remainder;
  // The Same head starts with two blanks, so trimming comes before the split.
  parsed.token = text::SplitFirstToken(text::TrimBlanks(line), remainder);
  const std::size_t first = PastOpening(remainder, 0);
  parsed.path1 = UpToClosing(remainder, first);
  parsed.path2 = UpToClosing(remainder, PastOpening(remainder, first));
  return parsed;
}

}  // namespace veltrane::compare
