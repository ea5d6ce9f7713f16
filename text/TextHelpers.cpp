/*
 * Splits, reads and escapes byte strings, keeping no state between calls. CharacterAt is the
 * shared base of the path and control handling: it gives a character's byte length and control
 * kind, and NeedsQuotes, QuotePathIfNeeded and ReplaceC1AndBidiControls step through a text from
 * offset 0 by that length. The check and the quoting must use the same high-byte mode, or they
 * would divide a path at different places.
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
  // pos counts bytes and position counts characters, and skipped blanks use up the limit too: 250
  // leading blanks leave room for a token of six characters.
  while (pos < text.size() && position < kScanLimit && text[pos] == ' ') {
    ++pos;
    ++position;
  }
  const std::size_t tokenStart = pos;
  while (pos < text.size() && position < kScanLimit && text[pos] != ' ') {
    pos += platform::CharacterLength(text, pos);
    ++position;
  }
  std::string token(text.substr(tokenStart, pos - tokenStart));
  // At the end of the text the remainder is empty; otherwise it starts at
  // the blank that ended the token, or right after position 256.
  std::string rest = pos < text.size() ? std::string(text.substr(pos)) : std::string();
  // Assigned last, since text may view remainder's own storage: writing to it before token and
  // rest are copied out would spoil both.
  remainder = std::move(rest);
  return token;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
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
  // Above both bases, so a character that is no digit ends the loop in ReadLeadingNumber.
  return 99;
}

}  // namespace

double ReadLeadingNumber(std::string_view text) {
  const std::string s = Squeezed(text);
  std::size_t i = 0;
  // The prefix is looked for before a sign, so "-&H10" reads as 0, while "&H1F" gives 1 * 16 + 15
  // = 31.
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
    std::size_t j = i + 1;
    int expSign = 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expSign = s[j++] == '-' ? -1 : 1;
    // An exponent letter counts only with a digit after it: "5E+" reads as 5. The value stops
    // growing once it reaches 100000, so a long run of digits is passed over without overflowing
    // int.
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
      exponent *= expSign;
    }
  }
  // "1.25E3" arrives as mantissa 125 with two fraction digits and exponent 3, giving 125 * 10^1 =
  // 1250.
  return sign * mantissa * std::pow(10.0, exponent - fractionDigits);
}

std::int16_t RoundToInt16(double value) {
  // NaN compares false with both limits and would reach the cast, where its conversion is
  // undefined; the clamps keep infinities and values out of range from it likewise.
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  if (rounded <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (rounded >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(rounded);
}

std::string NumberText(long long value) { return value < 0 ? std::to_string(value) : " " + std::to_string(value); }

Character CharacterAt(std::string_view text, std::size_t pos, HighBytes high) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (IsControl(lead)) return {1, ControlKind::C0};
  if (lead < 0x80) return {1, ControlKind::None};
  // An 8-bit reader stays at length 1, so second is 0 and the two- and three-byte cases below do
  // not apply.
  std::size_t length = high == HighBytes::EightBit ? 1 : platform::CharacterLength(text, pos);
  const auto second = length > 1 ? static_cast<unsigned char>(text[pos + 1]) : 0;
  // An overlong form or a surrogate is no valid sequence either: a terminal
  // may take its bytes one by one.
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
      (lead == 0xf4 && second > 0x8f))
    length = 1;
  // lead is at least 0x80 here, so a lone 0x9b is C1 while a lone 0xe9 is an ordinary character.
  if (length == 1) return {1, lead <= 0x9f ? ControlKind::C1 : ControlKind::None};
  if (length == 2 && lead == 0xc2 && second <= 0x9f) return {2, ControlKind::C1};
  if (length == 3 && lead == 0xe2) {
    const auto third = static_cast<unsigned char>(text[pos + 2]);
    if ((second == 0x80 && third >= 0xaa && third <= 0xae) || (second == 0x81 && third >= 0xa6 && third <= 0xa9))
      return {3, ControlKind::Bidi};
  }
  return {length, ControlKind::None};
}

namespace {

bool NeedsQuotes(std::string_view path, PathQuoting quoting) {
  // A quote at the front would make a bare path look like a quoted one; further in, a quote or a
  // backslash forces nothing by itself, so a\b is returned unchanged.
  if (!path.empty() && path.front() == '"') return true;
  for (std::size_t pos = 0; pos < path.size();) {
    if (quoting.blanks && path[pos] == ' ') return true;
    const Character c = CharacterAt(path, pos, quoting.high);
    if (c.control != ControlKind::None) return true;
    pos += c.length;
  }
  return false;
}

// The digits carry 2, 3 and 3 bits: 0x9b becomes \233. The fixed width keeps a digit that follows
// in the path from joining the escape.
void AppendOctal(std::string& out, unsigned char byte) {
  const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                        static_cast<char>('0' + (byte & 7))};
  out.append(octal, sizeof octal);
}

}  // namespace

std::string QuotePathIfNeeded(std::string_view path, PathQuoting quoting) {
  if (!NeedsQuotes(path, quoting)) return std::string(path);
  std::string quoted = "\"";
  for (std::size_t pos = 0; pos < path.size();) {
    const char c = path[pos];
    const Character character = CharacterAt(path, pos, quoting.high);
    // Line feed and tab are C0 controls as well, so their short escapes must be tested before the
    // octal branch.
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (character.control != ControlKind::None) {
      for (std::size_t i = 0; i < character.length; ++i) AppendOctal(quoted, static_cast<unsigned char>(path[pos + i]));
    } else {
      quoted.append(path, pos, character.length);
    }
    pos += character.length;
  }
  quoted += '"';
  return quoted;
}

void ReplaceC1AndBidiControls(std::string& text, std::string_view standIn) {
  std::string replaced;
  std::size_t copied = 0;  // text before this is in replaced
  bool any = false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Character c = CharacterAt(text, pos);
    if (c.control == ControlKind::C1 || c.control == ControlKind::Bidi) {
      if (!any) replaced.reserve(text.size() + standIn.size());
      any = true;
      // Copies just the stretch since the last replacement: for "a", c2 9b, "b" with "?" as
      // standIn, this appends "a", then "?" follows, copied becomes 3, and the tail "b" is added
      // after the loop.
      replaced.append(text, copied, pos - copied);
      replaced += standIn;
      copied = pos + c.length;
    }
    pos += c.length;
  }
  if (!any) return;
  replaced.append(text, copied, std::string::npos);
  text = std::move(replaced);
}

}  // namespace veltrane::text
