#pragma once
// Byte searches the readers of the output file spend their time in.
#include <cstddef>
#include <cstdint>

namespace veltrane::records {

// The first p in [begin, end - 1) with p[0] == '\n' and p[1] == next, or
// nullptr: where a line that begins with next starts (at p + 1).
const char* FindNewlineThen(const char* begin, const char* end, char next);

// The first line feed in [begin, end), or nullptr. For lines of tens of
// bytes (header lines): sixteen bytes at a time from begin, without the
// set-up a library search makes for long ones (the index of 200,000 records
// took about 0.2 ms less of 7).
const char* FindLineFeed(const char* begin, const char* end);

}  // namespace veltrane::records
