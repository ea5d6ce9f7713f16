// The fixed lines of an output record: its header and the binary listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BinaryCompare.h"
#include "OutputRecord.h"

namespace veltrane::engine {

// "=== <result> (<text|binary>): <file 1> <file 2>\n", result being one of
// "Same", "Different", "File1 Open Err.", "File2 Open Err.".
std::string RecordHeader(std::string_view result, bool binary, const char* path1, const char* path2);

// The body of a binary record for differing files:
//   sizes: <size 1> <size 2>
//   first difference at offset: <offset>
//   differing bytes in the common length <common>: <count>
//   offset <offset>: <hex byte 1> <hex byte 2>     (up to 32 lines)
void WriteBinaryListing(const BinaryOutcome& outcome, OutputRecord& record);

}  // namespace veltrane::engine
