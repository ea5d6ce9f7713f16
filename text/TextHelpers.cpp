/*
 * Splits blank-separated tokens, reads and rounds numbers and quotes paths, without state shared
 * between calls. ReadLeadingNumber parses by hand on a copy stripped by Squeezed, so the locale's
 * decimal sign plays no part, and its double can go through RoundToInt16 where 16 bits are wanted.
 */
#include "text/TextHelpers.h"

#include <cmath>
#include <limits>

#include "platform/Text.h"

namespace veltrane::text {

std::string SplitFirstToken(std::string_view text, std::string& remainder) {
  constexpr int kScanLimit = 256;
  std::size_t pos = 0;
  int position = 0;  // characters looked at so far
  // Leading blanks use up the limit too: 300 blanks and "a" give an empty token and a remainder of
  // 44 blanks and "a", so an empty token alone does not mean the text has ended.
  while (pos < text.size() && position < kScanLimit && text[pos] == ' ') {
    ++pos;
    ++position;
  }
  const std::size_t tokenStart = pos;
  while (pos < text.size() && position < kScanLimit && text[pos] != ' ') {
    // pos counts bytes and position characters, so a multi-byte character is taken whole but
    // counts once towards the limit.
    pos += platform::CharacterLength(text, pos);
    ++position;
  }
  std::string token(text.substr(tokenStart, pos - tokenStart));
  // At the end of the text the remainder is empty; otherwise it starts at
  // the blank that ended the token, or right after position 256.
  std::string rest = pos < text.size() ? std::string(text.substr(pos)) : std::string();
  // Assigned last: text may view remainder's own buffer, so token and rest must be copied out
  // first.
  remainder = std::move(rest);
  return token;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Without this return, substr would get npos as its start and throw for empty or all-blank text.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {

// The text without the blanks, tabs and line feeds that the reading skips.
std::string Squeezed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than either base, so the digit loop stops here for octal and hexadecimal alike.
  return 99;
}

}  // namespace

double ReadLeadingNumber(std::string_view text) {
  const std::string s = Squeezed(text);
  std::size_t i = 0;
  // "&H1F" gives 1 * 16 + 15 = 31, and "&O18" stops at the 8 and gives 1. The prefix must come
  // first: after a sign, "&" is no digit and the result is 0.
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    double value = 0;
    for (i = 2; i < s.size() && DigitValue(s[i]) < base; ++i) value = value * base + DigitValue(s[i]);
    return value;
  }
  double sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
  double mantissa = 0;
  bool anyDigit = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    mantissa = mantissa * 10 + (s[i] - '0');
    anyDigit = true;
  }
  // Fraction digits go into the mantissa and are taken off the exponent at the end: "-1.25E2" has
  // mantissa 125, two fraction digits and exponent 2, so -125 * 10^0 = -125.
  int fractionDigits = 0;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      mantissa = mantissa * 10 + (s[i] - '0');
      ++fractionDigits;
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // Looks ahead with its own index; an "E" without digits after it leaves the exponent 0, so
    // "5E+" reads as 5.
    std::size_t j = i + 1;
    int expSign = 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expSign = s[j++] == '-' ? -1 : 1;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      // Past the cap further digits are passed over, which keeps the int from overflowing.
      for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
      exponent *= expSign;
    }
  }
  return sign * mantissa * std::pow(10.0, exponent - fractionDigits);
}

std::int16_t RoundToInt16(double value) {
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  // Clamped while still a double, since casting a value outside the range is undefined; infinities
  // end at the limits as well.
  if (rounded <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (rounded >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(rounded);
}

std::string NumberText(long long value) { return value < 0 ? std::to_string(value) : " " + std::to_string(value); }

std::string QuotePathIfNeeded(std::string_view path) {
  // A backslash alone does not call for quotes: a\b stays as it is, but is written a\\b once
  // something else does.
  bool needed = !path.empty() && path.front() == '"';
  for (const char c : path) needed = needed || IsControl(static_cast<unsigned char>(c));
  if (!needed) return std::string(path);
  std::string quoted = "\"";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (IsControl(byte)) {
      // Byte 0x1b becomes \033. With all three digits written, a digit that follows in the path
      // cannot be read as part of the escape.
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      quoted.append(octal, sizeof octal);
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace veltrane::text
