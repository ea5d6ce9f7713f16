// The fixed lines of an output record: its header and the binary listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BinaryCompare.h"
#include "OutputRecord.h"

namespace veltrane::engine {

// A path as a record writes it, in its header and on its --- and +++ lines:
// byte for byte, unless it holds a blank, a control character or begins with
// a double quote. Control characters are those that act on a terminal or on
// the order a line is shown in: a byte below 0x20 or 0x7f; a C1 control,
// U+0080-U+009F in UTF-8 or a byte 0x80-0x9f of no valid UTF-8 sequence; a
// bidirectional embedding, override or isolate (U+202A-U+202E, U+2066-
// U+2069). Such a path is written whole in double quotes with C escapes:
// \\ \" \n \t, and three octal digits for each byte of every other control
// character; other bytes stand as they are. A line break in a name can then
// never start a line of its own, no name drives a terminal that shows the
// record, the header's two paths are divided by its one blank outside
// quotes, and GNU patch reads the name back; a raw name that began with a
// quote would be read as a quoted one. The program's own copy of this rule
// is text::QuotePathIfNeeded with blanks quoted; tests hold the two alike.
std::string RecordPath(std::string_view path);

// Appends "=== <result> (<text|binary>): <file 1> <file 2>\n" to record,
// result being one of "Same", "Different", "File1 Open Err.", "File2 Open
// Err.", the paths as RecordPath writes them.
void AppendRecordHeader(OutputRecord& record, std::string_view result, bool binary, const char* path1,
                        const char* path2);

// The body of a binary record for differing files:
//   sizes: <size 1> <size 2>
//   first difference at offset: <offset>
//   differing bytes in the common length <common>: <count>
//   offset <offset>: <hex byte 1> <hex byte 2>     (up to 32 lines)
void WriteBinaryListing(const BinaryOutcome& outcome, OutputRecord& record);

}  // namespace veltrane::engine
