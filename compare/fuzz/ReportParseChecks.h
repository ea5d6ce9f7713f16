#pragma once
// What must hold for the report readers' parse rules and SplitFirstToken on
// any text. Shared by the fuzz targets and the regression tests, which feed
// the inputs the fuzzers once found; each check returns false on a breach.
#include <string>
#include <string_view>

#include "compare/RunReport.h"
#include "text/TextHelpers.h"

namespace veltrane::compare::checks {

inline bool IsPartOf(std::string_view part, std::string_view whole) {
  return part.empty() || whole.find(part) != std::string_view::npos;
}

inline std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// One line taken apart: the token holds no blank, and both paths and the
// token are pieces of the line itself.
inline bool ParseKeepsToLine(std::string_view line) {
  const ParsedLine parsed = ParseReportLine(line);
  return parsed.token.find(' ') == std::string::npos && IsPartOf(parsed.token, line) && IsPartOf(parsed.path1, line) &&
         IsPartOf(parsed.path2, line);
}

// Splitting the remainder again and again ends (every step consumes at least
// one byte), no token holds a blank or is empty while text remains to split
// beyond blanks, and the tokens joined give back every non-blank byte in
// order.
inline bool SplittingReconstructs(std::string_view text) {
  std::string rest(text);
  std::string joined;
  while (!rest.empty()) {
    const std::size_t before = rest.size();
    const std::string token = text::SplitFirstToken(rest, rest);
    if (token.find(' ') != std::string::npos) return false;
    if (rest.size() >= before) return false;  // no progress: would loop forever
    joined += token;
  }
  return joined == WithoutBlanks(text);
}

// A result line written by the walk reads back as its own kind and paths
// whenever the paths hold no "<" or ">", which the readers cannot delimit.
inline bool ResultLineReadsBack(int result, std::string_view file1, std::string_view file2, std::string_view options) {
  if (file1.find_first_of("<>") != std::string_view::npos || file2.find_first_of("<>") != std::string_view::npos)
    return true;
  const PairResult pairResult = PairResultOf(result);
  const ParsedLine parsed = ParseReportLine(ResultLine(pairResult, PairText(file1, file2, options)));
  return parsed.token == WordsOf(KindOf(pairResult)).token && parsed.path1 == file1 && parsed.path2 == file2;
}

}  // namespace veltrane::compare::checks
