/*
 * Takes a character's length from its first byte and confirms the continuation bytes, falling back
 * to 1.
 */
#include "platform/Text.h"

namespace veltrane::platform {

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so they count as single bytes.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 1;
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
  return length;
}

}  // namespace veltrane::platform
