#pragma once
// Text helpers shared by the walk, the report readers and the settings.
// Texts are byte strings; positions count characters, 1-based, 0 = none.
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::text {

// Splits the first blank-separated token off text. Blanks are U+0020 only (a
// tab is part of a token). The scan looks at character positions 1..256 of
// text only. On return, remainder holds the text from the blank that ended
// the token (included) to the end, or "" when the text ended; when the scan
// reached position 256 first, the token holds what was collected and
// remainder the text after position 256, so repeated splitting moves on.
// text and remainder may be the same object.
std::string SplitFirstToken(std::string_view text, std::string& remainder);

// Removes blanks (U+0020) at both ends.
std::string_view TrimBlanks(std::string_view text);

// Reads the number at the start of text the way the "Same Line" box is read:
// blanks, tabs and line feeds anywhere are passed over; an optional sign,
// digits, an optional "." and fraction, an optional exponent (E or D); a
// leading "&H" or "&O" reads a hexadecimal or octal number. Reading stops at
// the first character that does not fit; no number gives 0.
double ReadLeadingNumber(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour, clamped to
// the 16-bit signed range.
std::int16_t RoundToInt16(double value);

// A number as text with one blank before it when it is not negative.
std::string NumberText(long long value);

// True for the control bytes 0x00-0x1f and 0x7f.
inline bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// A path as the command line prints it (and the readers of the output file
// write it again), by the rule the engine writes paths
// into its records with: byte for byte, unless it holds a control character
// (below 0x20, or 0x7f) or begins with a double quote; such a path is put
// whole in double quotes with C escapes (\\ \" \n \t, three octal digits for
// other control bytes). So a name cannot start a report line of its own.
std::string QuotePathIfNeeded(std::string_view path);

}  // namespace veltrane::text
