#pragma once
// A path as an output record writes it, in its header and in its --- and +++
// lines (docs/ENGINE.md): byte for byte, or, when the path holds a control
// character (text::CharacterAt: C0, C1 or bidirectional), a blank, or begins
// with a double quote, whole between double quotes with C escapes (\\, \",
// \n, \t, octal \ooo for each byte of other control characters). So a path
// is quoted exactly when its first byte is a double quote, and a header's
// two paths are divided by its one blank outside quotes. Files written
// before paths were quoted hold raw paths that may begin with one; a reader
// takes such a path as raw when it is not one whole quoted field. Files
// written before blanks were quoted hold raw paths with blanks
// (records/RecordHeader.h divides their headers).
#include <cstddef>
#include <string>
#include <string_view>

#include "text/TextHelpers.h"

namespace veltrane::records {

using text::IsControl;

// The field that stands for path: path itself, or its quoted form
// (text::QuotePathIfNeeded with blanks quoted, the rule the engine writes by).
inline std::string PathField(std::string_view path) { return text::QuotePathIfNeeded(path, {.blanks = true}); }

// When text begins with a quoted field, its length (both quotes included),
// and its decoded path in decoded when that is given; 0 when text does not
// begin with one (no closing quote, a raw control byte or an unknown escape
// inside). Other programs' diffs quote the same way (GNU diff quotes names
// with blanks or non-ASCII bytes too, in octal).
std::size_t QuotedFieldLength(std::string_view text, std::string* decoded = nullptr);

// The path that field stands for: decoded when the whole field is one
// quoted field, else the field's own bytes.
std::string DecodePathField(std::string_view field);

}  // namespace veltrane::records
