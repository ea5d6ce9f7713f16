#pragma once
// A record's header line, "=== <result> (<text|binary>): <file 1> <file 2>",
// taken apart.
//
// The two paths are separated by one blank, and a raw path may hold blanks
// itself, so a header alone does not always say where the first path ends.
// The rule, in this order:
//   1. A text record with differences repeats each path alone on its --- and
//      +++ lines; the record index takes them from there (PathSplit::Exact).
//   2. A quoted field (records/PathField.h) has an exact extent: one at the
//      start, or one that runs to the end, fixes the division.
//      Otherwise only divisions into two valid fields count; raw paths
//      without control characters are preferred to raw paths with them
//      (written before control characters were quoted). When only one
//      blank divides the header this way: PathSplit::Unique.
//   3. Of several, those whose halves end in the same file name are the
//      walk's own pairing (a folder run pairs files by name); of those the one
//      whose halves share the longest ending: PathSplit::Paired.
//   4. When no rule decides (a tie in 3, or two differently named files with
//      blanks in their names): the division nearest the middle,
//      PathSplit::Guessed. A reader that can look at the disk may then prefer
//      the division whose two halves both name existing files
//      (RefineSplitOnDisk).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace veltrane::records {

enum class RecordKind : std::uint8_t {
  Same,
  Different,
  File1OpenError,
  File2OpenError,
  Patch,  // a unified diff from another program (no "===" header)
  Other,  // text that is not a record of a known form
};

enum class RecordMode : std::uint8_t { Text, Binary, None };

// The word a reader is shown for a kind: the report's own ("Same",
// "File1 Open Err." ...), "Diff" for another program's, "Text" for the rest.
std::string_view KindWord(RecordKind kind);

enum class PathSplit : std::uint8_t { Exact, Unique, Paired, Guessed, None };

// A path's place in a line; quoted when the field is a quoted path.
struct PathSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool quoted = false;
};

struct HeaderFields {
  RecordKind kind = RecordKind::Other;
  RecordMode mode = RecordMode::None;
  std::size_t restOffset = 0;  // where "<file 1> <file 2>" begins
  PathSpan path1, path2;       // offsets within the line
  PathSplit split = PathSplit::None;
};

inline constexpr std::string_view kHeaderMark = "=== ";

// line: one line starting with "=== ", without its line end. False when it is
// not a header of a known result and mode (fields then say Other).
bool ParseHeaderLine(std::string_view line, HeaderFields& fields);

// The result and mode of a header line and where "<file 1> <file 2>" begins,
// without dividing the paths (the index divides them when they are asked
// for). One integer, so that it comes back in a register: the index asks
// for it for every header of a file, and a struct of bytes is put together
// in memory and read back whole, a stall each time.
class HeaderStart {
 public:
  HeaderStart() = default;
  HeaderStart(RecordKind kind, RecordMode mode, std::uint32_t restOffset)
      : bits_(restOffset | static_cast<std::uint32_t>(kind) << 8 | static_cast<std::uint32_t>(mode) << 16) {}
  // False when it is not a header of a known result and mode.
  bool known() const { return bits_ != 0; }
  RecordKind kind() const { return known() ? static_cast<RecordKind>(bits_ >> 8 & 0xff) : RecordKind::Other; }
  RecordMode mode() const { return known() ? static_cast<RecordMode>(bits_ >> 16 & 0xff) : RecordMode::None; }
  std::uint32_t restOffset() const { return bits_ & 0xff; }

 private:
  std::uint32_t bits_ = 0;
};

// What ReadHeaderStart tells, for a header of any result.
HeaderStart ReadAnyHeaderStart(std::string_view line);

// The headers of most records of a large run, "Same" in either mode, are
// told without a call: a file of many small records is mostly such lines.
inline HeaderStart ReadHeaderStart(std::string_view line) {
  constexpr std::string_view kSameText = "=== Same (text): ", kSameBinary = "=== Same (binary): ";
  if (line.size() >= kSameText.size() && std::memcmp(line.data(), kSameText.data(), kSameText.size()) == 0)
    return HeaderStart(RecordKind::Same, RecordMode::Text, static_cast<std::uint32_t>(kSameText.size()));
  if (line.size() >= kSameBinary.size() && std::memcmp(line.data(), kSameBinary.data(), kSameBinary.size()) == 0)
    return HeaderStart(RecordKind::Same, RecordMode::Binary, static_cast<std::uint32_t>(kSameBinary.size()));
  return ReadAnyHeaderStart(line);
}

// Where "<file 1> <file 2>" begins in a header of this result and mode (the
// same for every such header: the index keeps only the kind and mode).
constexpr std::uint32_t HeaderRestOffset(RecordKind kind, RecordMode mode) {
  const std::uint32_t result = kind == RecordKind::Same ? 6 : kind == RecordKind::Different ? 11 : 17;
  return static_cast<std::uint32_t>(kHeaderMark.size()) + result + (mode == RecordMode::Binary ? 9 : 7);
}

// One way to divide "<file 1> <file 2>" at a blank.
struct Division {
  std::size_t blank = 0;  // position of the blank in the text divided
  bool quoted1 = false, quoted2 = false;
  PathSplit split = PathSplit::None;
};

// The blanks that divide rest into two valid fields: those with preferred
// fields on both sides (step 2 above) when there are any, else the others.
std::vector<Division> ValidDivisions(std::string_view rest);

// The division the rule chooses; false when no blank divides rest into two
// valid fields.
bool ChooseDivision(std::string_view rest, Division& chosen);

// For a guessed division: the one whose two decoded halves both name
// existing files, when exactly one does; otherwise chosen is left as it is.
void RefineSplitOnDisk(std::string_view rest, Division& chosen);

}  // namespace veltrane::records
