// A small, strict unified-diff patcher for tests and the fuzzer: applies
// the hunks of a record to file 1 and checks every context and deleted line.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace engine_test {

// Lines with their line ends (the last may have none).
inline std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    size_t next = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// Applies every hunk of record (text before the first "@@ " is passed over)
// to original. Returns false, with a reason, when the record does not fit.
inline bool ApplyUnified(const std::string& original, const std::string& record, std::string& result,
                         std::string& reason) {
  std::vector<std::string> source = SplitKeepingEnds(original);
  std::vector<std::string> patch = SplitKeepingEnds(record);
  size_t next = 0;  // next source line to copy
  result.clear();
  size_t p = 0;
  while (p < patch.size() && patch[p].rfind("@@ ", 0) != 0) ++p;
  while (p < patch.size()) {
    const std::string& header = patch[p++];
    long a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(header.c_str(), "@@ -%ld,%ld +%ld,%ld @@", &a, &b, &c, &d) != 4) {
      reason = "bad hunk header: " + header;
      return false;
    }
    size_t start = static_cast<size_t>(b == 0 ? a : a - 1);
    if (start < next || start > source.size()) {
      reason = "hunk out of order: " + header;
      return false;
    }
    while (next < start) result += source[next++];
    long seen1 = 0, seen2 = 0;
    while (p < patch.size() && patch[p].rfind("@@ ", 0) != 0) {
      std::string line = patch[p++];
      if (line.empty() || (line[0] != ' ' && line[0] != '-' && line[0] != '+')) {
        reason = "bad hunk line: " + line;
        return false;
      }
      char sign = line[0];
      std::string body = line.substr(1);
      if (p < patch.size() && patch[p].rfind("\\ No newline at end of file", 0) == 0) {
        if (!body.empty() && body.back() == '\n') body.pop_back();
        ++p;
      }
      if (sign != '+') {
        if (next >= source.size() || source[next] != body) {
          reason = "line does not match: " + line;
          return false;
        }
        ++next;
        ++seen1;
      }
      if (sign != '-') {
        result += body;
        ++seen2;
      }
    }
    if (seen1 != b || seen2 != d) {
      reason = "hunk counts wrong: " + header;
      return false;
    }
  }
  while (next < source.size()) result += source[next++];
  return true;
}

}  // namespace engine_test
