/*
 * Takes a header line apart in two steps: the fixed words at its start give kind, mode and where
 * the paths begin, then the remaining text is divided at one blank. ParseHeaderLine runs both
 * steps, while ReadAnyHeaderStart and ChooseDivision can also be used alone. ChooseDivision ranks
 * the candidates that ValidDivisions collects and records in split how firmly the choice rests.
 * RefineSplitOnDisk acts only on a guess, so it has to follow ChooseDivision and get the same
 * text. A Division counts positions from the start of that text, HeaderFields from the start of
 * the line.
 */
#include "records/RecordHeader.h"

#include <algorithm>
#include <string>

#include "platform/FileSystem.h"
#include "records/PathField.h"

namespace veltrane::records {

namespace {

// Headers longer than this are not divided: two paths never come near it,
// and the division rules look at every blank.
constexpr std::size_t kLongestDivided = 32 * 1024;

enum class Field { Invalid, Weak, Strong };

struct FieldClass {
  Field strength = Field::Invalid;
  bool quoted = false;
};

// The quote test comes first, so a field that is one whole quoted path is Strong whatever
// holdsControl says. An empty field is Weak, not refused. The caller supplies holdsControl so that
// raw text is not scanned again for each blank.
FieldClass Classify(std::string_view field, bool holdsControl) {
  if (!field.empty() && field[0] == '"' && QuotedFieldLength(field) == field.size()) return {Field::Strong, true};
  if (field.empty() || holdsControl) return {Field::Weak, false};
  return {Field::Strong, false};
}

// A path that ends in a separator has an empty final name, so two such paths count as equally
// named.
std::string_view FinalName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Counts equal bytes from the back, across separators: "old/src/a.c" and "new/src/a.c" share
// "/src/a.c", which is 8.
std::size_t CommonEnding(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// The result is the difference in length between the two halves, which avoids fractions. With size
// 8, blanks 3 and 4 both give 1. The larger value comes first in the subtraction because the type
// is unsigned.
std::size_t DistanceFromMiddle(std::size_t blank, std::size_t size) {
  const std::size_t twice = 2 * blank + 1;
  return twice > size ? twice - size : size - twice;
}

}  // namespace

std::string_view KindWord(RecordKind kind) {
  switch (kind) {
    case RecordKind::Same:
      return "Same";
    case RecordKind::Different:
      return "Different";
    case RecordKind::File1OpenError:
      return "File1 Open Err.";
    case RecordKind::File2OpenError:
      return "File2 Open Err.";
    case RecordKind::Patch:
      return "Diff";
    case RecordKind::Other:
      break;
  }
  return "Text";
}

HeaderStart ReadAnyHeaderStart(std::string_view line) {
  HeaderStart start;
  // The extra byte guarantees that text[0] exists. A start returned unset reports known() as
  // false.
  if (line.size() < kHeaderMark.size() + 1 || !line.starts_with(kHeaderMark)) return start;
  const std::string_view text = line.substr(kHeaderMark.size());
  // The first letter tells the result apart, but for the two open errors.
  // Every comparison is of a fixed length: a few loads, no call.
  RecordKind kind;
  // Counts the result word with its blank and opening bracket. These lengths must agree with those
  // in HeaderRestOffset, which computes the offset returned below.
  std::size_t length;
  switch (text[0]) {
    case 'S':
      if (!text.starts_with("Same (")) return start;
      kind = RecordKind::Same;
      length = 6;
      break;
    case 'D':
      if (!text.starts_with("Different (")) return start;
      kind = RecordKind::Different;
      length = 11;
      break;
    case 'F':
      if (text.starts_with("File1 Open Err. (")) {
        kind = RecordKind::File1OpenError;
      } else if (text.starts_with("File2 Open Err. (")) {
        kind = RecordKind::File2OpenError;
      } else {
        return start;
      }
      length = 17;
      break;
    default:
      return start;
  }
  const std::string_view rest = text.substr(length);
  RecordMode mode;
  if (rest.starts_with("text): ")) {
    mode = RecordMode::Text;
  } else if (rest.starts_with("binary): ")) {
    mode = RecordMode::Binary;
  } else {
    return start;
  }
  // The offset is at most 4 + 17 + 9 = 30, so it fits the low byte of HeaderStart. It is also what
  // keeps Same with Text, both zero, from looking unknown.
  return HeaderStart(kind, mode, HeaderRestOffset(kind, mode));
}

// Still true when the paths cannot be divided: kind, mode and restOffset are then set, and split
// stays None.
bool ParseHeaderLine(std::string_view line, HeaderFields& fields) {
  fields = HeaderFields{};
  const HeaderStart start = ReadHeaderStart(line);
  if (!start.known()) return false;
  fields.kind = start.kind();
  fields.mode = start.mode();
  fields.restOffset = start.restOffset();
  const std::string_view text = line.substr(start.restOffset());
  Division division;
  if (ChooseDivision(text, division)) {
    const auto rest = static_cast<std::uint32_t>(fields.restOffset);
    // For "=== Different (text): a.c b.c" the rest begins at 22 and its blank is 3, so path1 is 22
    // with length 3 and path2 is 26 with length 3.
    fields.path1 = {rest, static_cast<std::uint32_t>(division.blank), division.quoted1};
    fields.path2 = {static_cast<std::uint32_t>(rest + division.blank + 1),
                    static_cast<std::uint32_t>(text.size() - division.blank - 1), division.quoted2};
    fields.split = division.split;
  }
  return true;
}

std::vector<Division> ValidDivisions(std::string_view rest) {
  std::vector<Division> strong, weak;
  if (rest.size() > kLongestDivided) return strong;
  // Control bytes before each position, so that every candidate is checked
  // in constant time whatever the number of blanks.
  std::vector<std::uint32_t> controls(rest.size() + 1, 0);
  for (std::size_t i = 0; i < rest.size(); ++i)
    controls[i + 1] = controls[i] + (IsControl(static_cast<unsigned char>(rest[i])) ? 1 : 0);
  // With into set, the division is taken whatever its strength, since a quoted field already
  // decided it. Otherwise one Weak half is enough to put it among the weak ones.
  auto classifyAt = [&](std::size_t blank, std::vector<Division>* into) {
    const FieldClass left = Classify(rest.substr(0, blank), controls[blank] > 0);
    const FieldClass right = Classify(rest.substr(blank + 1), controls[rest.size()] > controls[blank + 1]);
    if (left.strength == Field::Invalid || right.strength == Field::Invalid) return false;
    const Division division{blank, left.quoted, right.quoted, PathSplit::None};
    if (into != nullptr)
      into->push_back(division);
    else
      (left.strength == Field::Strong && right.strength == Field::Strong ? strong : weak).push_back(division);
    return true;
  };
  // A quoted field has an exact extent: one at the start, or one that runs
  // to the end, fixes the division.
  const std::size_t quotedFirst = QuotedFieldLength(rest);
  // In a rest of "a b" c, with the quotes in the text, the quoted field is 5 long, so blank 5 is
  // the only division and blank 2 is never tried.
  if (quotedFirst > 0 && quotedFirst < rest.size() && rest[quotedFirst] == ' ') {
    std::vector<Division> fixed;
    if (classifyAt(quotedFirst, &fixed)) return fixed;
  }
  for (std::size_t start = 1; start < rest.size(); ++start) {
    if (rest[start] != '"' || rest[start - 1] != ' ') continue;
    if (QuotedFieldLength(rest.substr(start)) != rest.size() - start) continue;
    std::vector<Division> fixed;
    if (classifyAt(start - 1, &fixed)) return fixed;
  }
  // Blanks at either end are tried too; they leave one half empty, so they count only when no
  // strong division exists.
  for (std::size_t blank = 0; blank < rest.size(); ++blank)
    if (rest[blank] == ' ') classifyAt(blank, nullptr);
  return strong.empty() ? weak : strong;
}

bool ChooseDivision(std::string_view rest, Division& chosen) {
  // Most headers hold one blank and no quote: then no other division
  // exists (raw control bytes or not), and nothing needs a second look.
  if (!rest.empty() && rest[0] != '"') {
    const std::size_t blank = rest.find(' ');
    // This path has no length limit, so a header too long for ValidDivisions is still divided when
    // it has a single inner blank.
    if (blank != std::string_view::npos && blank > 0 && blank + 1 < rest.size() && rest[blank + 1] != '"' &&
        rest.find(' ', blank + 1) == std::string_view::npos) {
      chosen = Division{blank, false, false, PathSplit::Unique};
      return true;
    }
  }
  const std::vector<Division> all = ValidDivisions(rest);
  if (all.empty()) return false;
  if (all.size() == 1) {
    // Divisions arrive with split None, so each successful exit has to set it.
    chosen = all.front();
    chosen.split = PathSplit::Unique;
    return true;
  }
  // The walk pairs files by name: halves ending in the same name.
  std::size_t bestEnding = 0;
  std::vector<const Division*> best;
  // In "old dir/a.c new dir/a.c" the blanks are 3, 11 and 15. Only 11 leaves a.c as the final name
  // on both sides, so it is chosen as Paired.
  for (const Division& d : all) {
    const std::string_view left = rest.substr(0, d.blank), right = rest.substr(d.blank + 1);
    if (FinalName(left) != FinalName(right)) continue;
    const std::size_t ending = CommonEnding(left, right);
    // The test for empty lets a first match in even when its common ending is 0, as with "a/" and
    // "b\".
    if (best.empty() || ending > bestEnding) {
      best.assign(1, &d);
      bestEnding = ending;
    } else if (ending == bestEnding) {
      best.push_back(&d);
    }
  }
  if (best.size() == 1) {
    chosen = *best.front();
    chosen.split = PathSplit::Paired;
    return true;
  }
  std::vector<const Division*> pool = best;
  if (pool.empty())
    for (const Division& d : all) pool.push_back(&d);
  const Division* nearest = pool.front();
  // For "a b c d" no names match and blanks 1, 3 and 5 lie 4, 0 and 4 from the middle, so 3 is
  // chosen. On equal distance the earlier blank stays.
  for (const Division* d : pool)
    if (DistanceFromMiddle(d->blank, rest.size()) < DistanceFromMiddle(nearest->blank, rest.size())) nearest = d;
  chosen = *nearest;
  chosen.split = PathSplit::Guessed;
  return true;
}

// Tries every valid division again, not just those that tied. Success changes split to Unique, so
// a second call does nothing.
void RefineSplitOnDisk(std::string_view rest, Division& chosen) {
  if (chosen.split != PathSplit::Guessed) return;
  const Division* found = nullptr;
  const std::vector<Division> all = ValidDivisions(rest);
  for (const Division& d : all) {
    // The disk is asked for decoded names, as a quoted field is not the file's name itself.
    const std::string path1 = DecodePathField(rest.substr(0, d.blank));
    const std::string path2 = DecodePathField(rest.substr(d.blank + 1));
    if (!platform::FileExists(path1) || !platform::FileExists(path2)) continue;
    if (found != nullptr) return;  // more than one: the disk does not decide either
    found = &d;
  }
  if (found == nullptr) return;
  // found points into all, so the division is copied out before the function ends; the copy
  // carries split None, which the next line replaces.
  chosen = *found;
  chosen.split = PathSplit::Unique;
}

}  // namespace veltrane::records
