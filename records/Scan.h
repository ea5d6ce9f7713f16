#pragma once
// Byte searches the readers of the output file spend their time in.
#include <cstddef>
#include <cstdint>

namespace veltrane::records {

// The first p in [begin, end - 1) with p[0] == '\n' and p[1] == next, or
// nullptr: where a line that begins with next starts (at p + 1).
const char* FindNewlineThen(const char* begin, const char* end, char next);

}  // namespace veltrane::records
