#include "RecordFormat.h"

namespace veltrane::engine {

std::string RecordHeader(std::string_view result, bool binary, const char* path1, const char* path2) {
  std::string header = "=== ";
  header.append(result);
  header.append(binary ? " (binary): " : " (text): ");
  header.append(path1 != nullptr ? path1 : "");
  header.push_back(' ');
  header.append(path2 != nullptr ? path2 : "");
  header.push_back('\n');
  return header;
}

void WriteBinaryListing(const BinaryOutcome& outcome, OutputRecord& record) {
  static const char kHex[] = "0123456789abcdef";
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
    record.Append(kHex[difference.byte1 >> 4]);
    record.Append(kHex[difference.byte1 & 15]);
    record.Append(' ');
    record.Append(kHex[difference.byte2 >> 4]);
    record.Append(kHex[difference.byte2 & 15]);
    record.Append('\n');
  }
}

}  // namespace veltrane::engine
