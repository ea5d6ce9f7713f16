/*
 * Sorts the lines of a text into the fields of a listing by trying each known form in turn. Take
 * and Number eat matched text from the front of a view, so a form is a chain of them that stops at
 * the first mismatch. A line that fits no form is kept as text, so malformed lines are not lost.
 */
#include "records/BinaryListing.h"

#include <charconv>

namespace veltrane::records {

namespace {

// Takes decimal digits only, with no sign or leading space. A number beyond 64 bits fails, and
// text is then left as it was.
bool Number(std::string_view& text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool HexByte(std::string_view text, unsigned& value) {
  if (text.size() != 2) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value, 16);
  return error == std::errc() && end == text.data() + 2;
}

bool Take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

BinaryListing ParseBinaryListing(std::string_view body) {
  BinaryListing listing;
  while (!body.empty()) {
    const std::size_t newline = body.find('\n');
    std::string_view line = body.substr(0, newline);
    body = newline == std::string_view::npos ? std::string_view() : body.substr(newline + 1);
    std::string_view rest = line;
    std::uint64_t a = 0, b = 0;
    // The final empty test refuses trailing text: "sizes: 120 118" matches, "sizes: 120 118 x"
    // does not.
    if (Take(rest, "sizes: ") && Number(rest, a) && Take(rest, " ") && Number(rest, b) && rest.empty()) {
      listing.sizesKnown = true;
      listing.size1 = a;
      listing.size2 = b;
      continue;
    }
    // A failed chain may have eaten part of the view, so each form starts again from the whole
    // line.
    rest = line;
    if (Take(rest, "first difference at offset: ") && Number(rest, a) && rest.empty()) {
      listing.firstKnown = true;
      listing.firstDifference = a;
      continue;
    }
    rest = line;
    if (Take(rest, "differing bytes in the common length ") && Number(rest, a) && Take(rest, ": ") && Number(rest, b) &&
        rest.empty()) {
      listing.countKnown = true;
      listing.commonLength = a;
      listing.differingBytes = b;
      continue;
    }
    rest = line;
    unsigned byte1 = 0, byte2 = 0;
    // "offset 16: 0a ff" gives offset 16 and the bytes 10 and 255.
    if (Take(rest, "offset ") && Number(rest, a) && Take(rest, ": ") && rest.size() == 5 && rest[2] == ' ' &&
        HexByte(rest.substr(0, 2), byte1) && HexByte(rest.substr(3, 2), byte2)) {
      listing.bytes.push_back({a, byte1, byte2});
      continue;
    }
    if (!line.empty()) listing.otherLines.emplace_back(line);
  }
  return listing;
}

}  // namespace veltrane::records
