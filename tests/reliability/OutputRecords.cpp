/*
 * Splits the text of an output file into records and judges whether each is whole.
 * ReadOutputRecords goes through the lines once: a header line closes the open record and starts
 * the next, and other lines gather in one body shared by all records in turn. Finish then checks
 * that body by the rules for the record's result and mode. The checkers return an empty text for a
 * good body, otherwise the first problem found.
 */
#include "OutputRecords.h"

#include <cstdio>

#include "Hostile.h"

namespace veltrane::reliability {

namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The line of a text pair too large for the line tables, decided byte for byte.
const std::string kByteForByte = "too large to diff in memory; compared byte for byte";

// Checks the body of a text "Different" record: "--- ", "+++ ", then hunks.
std::string TextBodyProblem(const std::vector<std::string>& body) {
  if (body.size() < 3 || !StartsWith(body[0], "--- ") || !StartsWith(body[1], "+++ ")) return "no file lines";
  std::size_t i = 2;
  while (i < body.size()) {
    unsigned long a, b, c, d;
    // For "@@ -1,1 +1,1 @@" b and d become 1, the numbers of old and new lines the hunk must hold.
    // The start lines a and c are not checked further.
    if (std::sscanf(body[i].c_str(), "@@ -%lu,%lu +%lu,%lu @@", &a, &b, &c, &d) != 4)
      return "not a hunk line: " + body[i];
    ++i;
    unsigned long old = 0, now = 0;
    // The counts decide where a hunk ends. Lines with a backslash count for neither side, so they
    // are also taken once both counts are met.
    while (i < body.size() && (old < b || now < d || StartsWith(body[i], "\\"))) {
      const char sign = body[i].empty() ? '?' : body[i][0];
      if (sign == ' ')
        ++old, ++now;
      else if (sign == '-')
        ++old;
      else if (sign == '+')
        ++now;
      else if (sign != '\\')
        return "stray line in a hunk: " + body[i];
      ++i;
    }
    // Catches too many lines as well as too few: with counts 1 and 1, two '-' lines before the '+'
    // give old = 2.
    if (old != b || now != d) return "hunk cut short";
  }
  return {};
}

std::string BinaryBodyProblem(const std::vector<std::string>& body) {
  if (body.size() < 3 || !StartsWith(body[0], "sizes: ") || !StartsWith(body[1], "first difference at offset: ") ||
      !StartsWith(body[2], "differing bytes in the common length "))
    return "binary listing cut short";
  // The three head lines are enough; a listing without offset lines passes.
  for (std::size_t i = 3; i < body.size(); ++i)
    if (!StartsWith(body[i], "offset ")) return "stray line in a binary listing";
  return {};
}

// A "Different" record: the diff or the binary listing, or one of the
// bodies of a pair the engine could not compare to the end.
std::string DifferentBodyProblem(const std::vector<std::string>& body, bool binary) {
  if (body.size() == 1 && body[0] == "out of memory: not compared to the end") return {};
  // At most one such line for each file; another line among them clears the flag, and the body is
  // checked as a diff or listing.
  bool changed = !body.empty() && body.size() <= 2;
  for (const std::string& line : body)
    changed &= line == "file 1: changed while it was read" || line == "file 2: changed while it was read";
  if (changed) return {};
  if (!binary && !body.empty() && body[0] == kByteForByte)
    return BinaryBodyProblem(std::vector<std::string>(body.begin() + 1, body.end()));
  return binary ? BinaryBodyProblem(body) : TextBodyProblem(body);
}

void Finish(OutputRecord& record, const std::vector<std::string>& body, bool endedWithLineEnd) {
  // A problem found in the header is kept, and whole is left as it was.
  if (!record.problem.empty()) return;
  if (!endedWithLineEnd) {
    record.problem = "no line end at the end";
  } else if (record.result == "Same") {
    const bool byteForByte = !record.binary && body.size() == 1 && body[0] == kByteForByte;
    if (!body.empty() && !byteForByte) record.problem = "a same pair with a body";
  } else if (record.result == "Different") {
    record.problem = DifferentBodyProblem(body, record.binary);
  } else if (record.result == "File1 Open Err." || record.result == "File2 Open Err.") {
    if (body.size() != 1) record.problem = "an open error takes one reason line";
  } else {
    record.problem = "unknown result";
  }
  record.whole = record.problem.empty();
}

}  // namespace

std::vector<OutputRecord> ReadOutputRecords(const std::string& text) {
  std::vector<OutputRecord> records;
  std::vector<std::string> body;
  bool open = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool lineEnd = end != std::string::npos;
    // The last line may lack its line end. Then start moves past the size and the loop stops.
    if (!lineEnd) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (StartsWith(line, "=== ")) {
      if (open) Finish(records.back(), body, true);
      body.clear();
      OutputRecord record;
      // In "=== Same (text): a b" open1 is 8 and close is 14, which gives "Same", "text" and the
      // names from 17 on. The first match counts, so brackets in file names do no harm.
      const auto open1 = line.find(" (");
      const auto close = line.find("): ");
      if (open1 == std::string::npos || close == std::string::npos || close < open1) {
        record.problem = "header does not parse";
      } else {
        record.result = line.substr(4, open1 - 4);
        const std::string mode = line.substr(open1 + 2, close - open1 - 2);
        record.binary = mode == "binary";
        if (mode != "binary" && mode != "text") record.problem = "unknown mode";
        record.names = line.substr(close + 3);
      }
      records.push_back(record);
      open = true;
      // Finish is skipped, so a header cut short is not marked whole.
      if (!lineEnd) {
        records.back().problem = "no line end at the end";
        open = false;
      }
      continue;
    }
    // Each line before the first header becomes a faulty record of its own.
    if (!open) {
      OutputRecord stray;
      stray.problem = "text outside any record";
      records.push_back(stray);
      continue;
    }
    body.push_back(line);
    if (!lineEnd) {
      Finish(records.back(), body, false);
      open = false;
    }
  }
  if (open) Finish(records.back(), body, true);
  return records;
}

}  // namespace veltrane::reliability
