#pragma once
// The body of a binary record (docs/ENGINE.md, "Binary differences"),
// taken apart for showing as a table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::records {

struct ByteRow {
  std::uint64_t offset = 0;
  unsigned byte1 = 0, byte2 = 0;
};

struct BinaryListing {
  bool sizesKnown = false;
  std::uint64_t size1 = 0, size2 = 0;
  bool firstKnown = false;
  std::uint64_t firstDifference = 0;
  bool countKnown = false;
  std::uint64_t commonLength = 0, differingBytes = 0;
  std::vector<ByteRow> bytes;
  // Lines of the body that are none of the above, in order (a note that the
  // pair was compared byte for byte, a reason, ...).
  std::vector<std::string> otherLines;
};

// body: the record's lines after its header.
BinaryListing ParseBinaryListing(std::string_view body);

}  // namespace veltrane::records
