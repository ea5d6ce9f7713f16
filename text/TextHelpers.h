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

// How a reader of a text takes the bytes 0x80-0x9f: inside a UTF-8 character
// as part of it (a file, a UTF-8 terminal), or each one as a C1 control (a
// terminal of an 8-bit encoding, where "\xc3\x9b" is a letter and a CSI).
enum class HighBytes : std::uint8_t { Utf8, EightBit };

// The characters that act on a terminal, or on the order a line is shown
// in, instead of standing for themselves:
//   C0    a byte 0x00-0x1f, or DEL (0x7f);
//   C1    U+0080-U+009F in UTF-8, or a byte 0x80-0x9f that is no part of a
//         valid UTF-8 sequence (for an 8-bit reader: every byte 0x80-0x9f);
//   Bidi  an embedding, override or isolate of bidirectional text (U+202A-
//         U+202E, U+2066-U+2069): where right-to-left text is shown, one
//         reorders the rest of its line, so a name could show the other
//         name, or the line's head, out of place.
enum class ControlKind : std::uint8_t { None, C0, C1, Bidi };

struct Character {
  std::size_t length = 1;  // bytes
  ControlKind control = ControlKind::None;
};

// The character that starts at text[pos] (pos < size, at a character start
// of a walk that began at 0) as the reader takes it: for a UTF-8 reader a
// byte of no valid sequence is a character of its own, for an 8-bit one
// every byte is.
Character CharacterAt(std::string_view text, std::size_t pos, HighBytes high = HighBytes::Utf8);

// How a path is quoted: always for a control character (CharacterAt) and
// for a leading double quote; blanks: also for a blank (U+0020).
struct PathQuoting {
  bool blanks = false;
  HighBytes high = HighBytes::Utf8;
};

// A path as the command line prints it (and, with blanks quoted, as the
// engine writes it into its records): byte for byte unless the quoting asks
// for quotes; then whole in double quotes with C escapes: \\ \" \n \t, and
// three octal digits for each byte of every other control character. So a
// name cannot start a report line of its own, nor drive the terminal.
std::string QuotePathIfNeeded(std::string_view path, PathQuoting quoting = {});

// Replaces every C1 and bidirectional control (of a UTF-8 reader) in text
// by standIn; C0 controls stay. A text without one is left untouched.
void ReplaceC1AndBidiControls(std::string& text, std::string_view standIn);

}  // namespace veltrane::text
