#pragma once
// A path as an output record writes it, in its header and in its --- and +++
// lines: byte for byte, or, when the path holds a control character, in
// double quotes with C escapes (\n, \t, \\, \", octal \ooo for other control
// bytes). A raw path may itself begin with a double quote; a quoted one
// always holds at least one escape of a control character, which is how the
// two are told apart.
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::records {

// True for the bytes 0x00-0x1f and 0x7f.
inline bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool HoldsControl(std::string_view path);

// The field that stands for path: path itself, or its quoted form.
std::string PathField(std::string_view path);

// Own: quoted as this system's records quote (at least one escape of a
// control character). Foreign: as unified diffs of other programs may quote
// (any escapes, for example octal bytes of non-ASCII names).
enum class Quoting { Own, Foreign };

// When text begins with a quoted field, its length (both quotes included),
// and its decoded path in decoded when that is given; 0 when text does not
// begin with one (no closing quote, a raw control byte or an unknown escape
// inside, or, for Own, no escape of a control character at all).
std::size_t QuotedFieldLength(std::string_view text, std::string* decoded = nullptr, Quoting quoting = Quoting::Own);

// The path that field stands for: decoded when the whole field is one
// quoted field, else the field's own bytes.
std::string DecodePathField(std::string_view field, Quoting quoting = Quoting::Own);

}  // namespace veltrane::records
