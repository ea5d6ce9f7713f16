/*
 * Builds the fixed parts of a record by appending pieces to the caller's OutputRecord. Paths pass
 * one shared test, NeedsQuotes, which decides between writing them raw and escaping them.
 */
#include "RecordFormat.h"

namespace veltrane::engine {

namespace {

// Takes an unsigned char because a UTF-8 byte held in a signed char is negative and would pass the
// first test.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// A backslash, or a quote after the first character, does not call for quoting by itself; both are
// escaped only once something else does.
bool NeedsQuotes(std::string_view path) {
  if (!path.empty() && path.front() == '"') return true;
  for (const char c : path)
    if (IsControl(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

std::string RecordPath(std::string_view path) {
  if (!NeedsQuotes(path)) return std::string(path);
  std::string quoted;
  quoted.reserve(path.size() + 8);
  quoted.push_back('"');
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (c == '\n') {
      quoted.append("\\n");
    } else if (c == '\t') {
      quoted.append("\\t");
    } else if (IsControl(byte)) {
      quoted.push_back('\\');
      // The top two bits, then three and three, give the octal digits: 0x1b is written \033 and
      // 0x7f \177.
      quoted.push_back(static_cast<char>('0' + (byte >> 6)));
      quoted.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
      quoted.push_back(static_cast<char>('0' + (byte & 7)));
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('"');
  return quoted;
}

void AppendRecordHeader(OutputRecord& record, std::string_view result, bool binary, const char* path1,
                        const char* path2) {
  record.Append("=== ");
  record.Append(result);
  record.Append(binary ? " (binary): " : " (text): ");
  const char* const paths[] = {path1, path2};
  for (int i = 0; i < 2; ++i) {
    // A null path is written as an empty name, so the line keeps its separators.
    const std::string_view name = paths[i] != nullptr ? paths[i] : "";
    // Tested here as well as in RecordPath, so that an ordinary name is appended without building
    // a string.
    if (NeedsQuotes(name))
      record.Append(RecordPath(name));
    else
      record.Append(name);
    record.Append(i == 0 ? ' ' : '\n');
  }
}

void WriteBinaryListing(const BinaryOutcome& outcome, OutputRecord& record) {
  static const char kHex[] = "0123456789abcdef";
  // Only offsets present in both files can be compared byte by byte: sizes 10 and 7 give 7, and
  // the surplus shows in the sizes line alone.
  uint64_t common = outcome.size1 < outcome.size2 ? outcome.size1 : outcome.size2;
  record.Append("sizes: ");
  record.AppendNumber(outcome.size1);
  record.Append(' ');
  record.AppendNumber(outcome.size2);
  record.Append("\nfirst difference at offset: ");
  record.AppendNumber(outcome.FirstDifferingOffset());
  record.Append("\ndiffering bytes in the common length ");
  record.AppendNumber(common);
  record.Append(": ");
  record.AppendNumber(outcome.differingBytes);
  record.Append('\n');
  for (const ByteDifference& difference : outcome.firstDifferences) {
    record.Append("offset ");
    record.AppendNumber(difference.offset);
    record.Append(": ");
    // High half first, so a byte of 0xa5 is written a5, with two digits even below 0x10.
    record.Append(kHex[difference.byte1 >> 4]);
    record.Append(kHex[difference.byte1 & 15]);
    record.Append(' ');
    record.Append(kHex[difference.byte2 >> 4]);
    record.Append(kHex[difference.byte2 & 15]);
    record.Append('\n');
  }
}

}  // namespace veltrane::engine
