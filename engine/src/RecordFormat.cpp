/*
 * Turns a comparison's result into the fixed text of a record and escapes file names that could
 * disturb its lines. NeedsQuotes and RecordPath both walk a path by the length ControlLength
 * reports, so the test and the escaping agree on where each character starts. The header applies
 * the same pair to both names. Header and listing are appended piece by piece to the caller's
 * record, and no state is kept between calls.
 */
#include "RecordFormat.h"

namespace veltrane::engine {

namespace {

bool IsC0Control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Bytes of the control character at path[pos], 0 when another character
// starts there; other bytes in *length: 1, or those of a valid UTF-8
// sequence.
std::size_t ControlLength(std::string_view path, std::size_t pos, std::size_t* length) {
  // Unchecked: pos must lie inside path, and later bytes may be read only once the sequence is
  // known to fit.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(path[pos + i]); };
  const unsigned char lead = byte(0);
  *length = 1;
  if (IsC0Control(lead)) return 1;
  if (lead < 0x80) return 0;
  std::size_t n = 0;
  // Narrowed below for four leads: 0xe0 and 0xf0 shut out overlong forms, 0xed surrogates, 0xf4
  // values above U+10FFFF.
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  }
  // The size test must stand before byte(1), or a sequence cut off at the end of the path would be
  // read past its end.
  bool valid = n > 0 && pos + n <= path.size() && byte(1) >= low && byte(1) <= high;
  for (std::size_t i = 2; valid && i < n; ++i) valid = (byte(i) & 0xc0) == 0x80;
  // *length is still 1 here, so the walk looks at the next byte afresh: in e2 80 41 the e2 stands
  // as it is, then 80 counts as a control.
  if (!valid) return lead <= 0x9f ? 1 : 0;  // a byte of no sequence: C1 from 0x80 to 0x9f
  *length = n;
  if (n == 2 && lead == 0xc2 && byte(1) <= 0x9f) return 2;  // U+0080-U+009F
  if (n == 3 && lead == 0xe2 &&
      ((byte(1) == 0x80 && byte(2) >= 0xaa && byte(2) <= 0xae) ||
       (byte(1) == 0x81 && byte(2) >= 0xa6 && byte(2) <= 0xa9)))
    return 3;  // U+202A-U+202E, U+2066-U+2069
  return 0;
}

// A backslash or a later double quote alone does not call for quotes: a\b stays a\b.
bool NeedsQuotes(std::string_view path) {
  if (!path.empty() && path.front() == '"') return true;
  for (std::size_t pos = 0, length = 1; pos < path.size(); pos += length) {
    if (path[pos] == ' ' || ControlLength(path, pos, &length) > 0) return true;
  }
  return false;
}

// Three digits even for small values, so a digit that follows in the name is not taken into the
// escape: 0x1b gives \033.
void AppendOctal(std::string& quoted, unsigned char byte) {
  quoted.push_back('\\');
  quoted.push_back(static_cast<char>('0' + (byte >> 6)));
  quoted.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  quoted.push_back(static_cast<char>('0' + (byte & 7)));
}

}  // namespace

std::string RecordPath(std::string_view path) {
  if (!NeedsQuotes(path)) return std::string(path);
  std::string quoted;
  quoted.reserve(path.size() + 8);
  quoted.push_back('"');
  for (std::size_t pos = 0, length = 1; pos < path.size(); pos += length) {
    const char c = path[pos];
    const std::size_t control = ControlLength(path, pos, &length);
    if (c == '\\' || c == '"') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (c == '\n') {
      // Tested before the general control case, which would write it in octal.
      quoted.append("\\n");
    } else if (c == '\t') {
      quoted.append("\\t");
    } else if (control > 0) {
      // U+202E, bytes e2 80 ae, becomes \342\200\256.
      for (std::size_t i = 0; i < control; ++i) AppendOctal(quoted, static_cast<unsigned char>(path[pos + i]));
      length = control;
    } else {
      // Copies the whole sequence: the second byte of c3 80, met alone, would pass for a C1
      // control.
      quoted.append(path, pos, length);
    }
  }
  quoted.push_back('"');
  return quoted;
}

void AppendRecordHeader(OutputRecord& record, std::string_view result, bool binary, const char* path1,
                        const char* path2) {
  record.Append("=== ");
  record.Append(result);
  record.Append(binary ? " (binary): " : " (text): ");
  const char* const paths[] = {path1, path2};
  for (int i = 0; i < 2; ++i) {
    // A null path is written as an empty name, since a string_view cannot be made from null.
    const std::string_view name = paths[i] != nullptr ? paths[i] : "";
    // Tested here too so that a plain name is appended without building a string.
    if (NeedsQuotes(name))
      record.Append(RecordPath(name));
    else
      record.Append(name);
    record.Append(i == 0 ? ' ' : '\n');
  }
}

void WriteBinaryListing(const BinaryOutcome& outcome, OutputRecord& record) {
  static const char kHex[] = "0123456789abcdef";
  uint64_t common = outcome.size1 < outcome.size2 ? outcome.size1 : outcome.size2;
  record.Append("sizes: ");
  record.AppendNumber(outcome.size1);
  record.Append(' ');
  record.AppendNumber(outcome.size2);
  record.Append("\nfirst difference at offset: ");
  record.AppendNumber(outcome.FirstDifferingOffset());
  record.Append("\ndiffering bytes in the common length ");
  record.AppendNumber(common);
  record.Append(": ");
  record.AppendNumber(outcome.differingBytes);
  record.Append('\n');
  for (const ByteDifference& difference : outcome.firstDifferences) {
    record.Append("offset ");
    record.AppendNumber(difference.offset);
    record.Append(": ");
    record.Append(kHex[difference.byte1 >> 4]);
    record.Append(kHex[difference.byte1 & 15]);
    record.Append(' ');
    record.Append(kHex[difference.byte2 >> 4]);
    record.Append(kHex[difference.byte2 & 15]);
    record.Append('\n');
  }
}

}  // namespace veltrane::engine
