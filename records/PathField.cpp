/*
 * Measures and decodes quoted paths in one scan. DecodePathField takes the decoded text only when
 * the measured length covers the whole field, so a raw path that merely begins with a double quote
 * comes back unchanged.
 */
#include "records/PathField.h"

namespace veltrane::records {

std::size_t QuotedFieldLength(std::string_view text, std::string* decoded) {
  if (text.empty() || text[0] != '"') return 0;
  std::string path;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      // Written only once the closing quote is found: on a 0 result the caller's string is
      // untouched.
      if (decoded != nullptr) *decoded = std::move(path);
      return i + 1;
    }
    if (IsControl(c)) return 0;
    if (c != '\\') {
      path += static_cast<char>(c);
      continue;
    }
    if (++i == text.size()) return 0;
    char byte = 0;
    switch (text[i]) {
      case '\\':
        byte = '\\';
        break;
      case '"':
        byte = '"';
        break;
      case 'a':
        byte = '\a';
        break;
      case 'b':
        byte = '\b';
        break;
      case 't':
        byte = '\t';
        break;
      case 'n':
        byte = '\n';
        break;
      case 'v':
        byte = '\v';
        break;
      case 'f':
        byte = '\f';
        break;
      case 'r':
        byte = '\r';
        break;
      default: {
        // One to three octal digits.
        unsigned value = 0;
        std::size_t digits = 0;
        while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
          value = value * 8 + static_cast<unsigned>(text[i] - '0');
          ++i, ++digits;
        }
        // No digit means an unknown escape. \377 is 255 and fits a byte; \400 is 256 and fails the
        // field.
        if (digits == 0 || value > 0xff) return 0;
        // The digit loop stops one past the last digit, and the outer loop's ++i would then skip a
        // byte.
        --i;
        byte = static_cast<char>(value);
      }
    }
    path += byte;
  }
  return 0;
}

std::string DecodePathField(std::string_view field) {
  std::string decoded;
  if (!field.empty() && QuotedFieldLength(field, &decoded) == field.size()) return decoded;
  return std::string(field);
}

}  // namespace veltrane::records
