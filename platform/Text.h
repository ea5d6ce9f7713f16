#pragma once
// Character-level helpers for texts held as bytes in the platform's 8-bit
// encoding (UTF-8 on Linux and Windows alike).
#include <cstddef>
#include <string_view>

namespace veltrane::platform {

// Bytes taken by the character that starts at text[pos] (pos < size). A byte
// that does not start a valid UTF-8 sequence counts as one character, so any
// byte string can be walked.
std::size_t CharacterLength(std::string_view text, std::size_t pos);

}  // namespace veltrane::platform
