#pragma once
// What changed inside a changed line: the stretches of a removed line and of
// the added line paired with it that differ, for marking them where the
// record is shown (the viewer's panes, the HTML report).
//
// A line is taken as words: a run of ASCII letters, digits, '_' and bytes
// above 0x7f (so a UTF-8 character, valid or not, never falls apart), a run
// of blanks (space, tab), or any other byte alone (punctuation). The two
// lines' words are diffed by their longest common subsequence (Myers' O(ND)
// search); the stretches are the words outside it, neighbours joined, and a
// run of blanks between two changes counted with them.
//
// The work per line is bounded, so that a screenful of lines of 100,000
// characters is marked well within one frame (bench/viewer_bench.sh,
// docs/PERFORMANCE.md):
//   1. The common head and tail of the two lines are stripped first, byte
//      by byte, eight at a time where the bytes are equal; their edges are
//      moved out to the words they cut, unless such a word is longer than
//      kLongWord bytes (then they stay where they are, at a character's
//      edge: in a long token such as a minified line or a blob of base64
//      the change is marked by characters).
//   2. A middle longer than kMostMiddle bytes on either side, or a diff of
//      the middles' words that passes kMostEdits edits or kMostSteps steps
//      of the search, is not searched further: the whole middle is marked.
//   3. A changed word of more than kLongWord bytes against one changed word
//      is diffed again by its characters (UTF-8 characters; a byte of no
//      valid sequence alone), within the same bounds.
// So a line costs a few passes over its bytes and at most kMostSteps steps
// of the word search, however long it is: 60 lines of 100,000 characters
// whose middles take the bounds whole (16 KiB of other words each) are
// marked in 13 ms here, one change a line in 0.3 ms. Far-apart changes in
// a line longer than kMostMiddle are marked as one stretch from the first
// to the last.
//
// The run's ignore options count: with ignoreCase, words that differ only
// in ASCII case are the same; with ignoreSpace, blanks are no words at all,
// and a changed stretch whose two sides differ only in blanks ("a b" and
// "ab") is not marked. The comment marker is not taken into account: a line
// pair that differs only in a comment shows the comment as changed.
//
// Lines are given as their record holds them after the '-' or '+': a CR
// that ends one is the line end's, never marked; when the two lines differ
// in that CR and in nothing else that counts, onlyLineEnd says so.
//
// Which lines are paired: within a hunk, a run of k removed lines followed
// directly by m added lines pairs its i-th removed line with its i-th added
// line, for i < min(k, m) (PairChangedLines). The other lines of such a run
// have no partner and are changed whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/UnifiedLines.h"

namespace veltrane::records {

// The run's ignore options, as far as they change what counts as changed.
struct WordIgnore {
  bool ignoreCase = false;
  bool ignoreSpace = false;
  friend bool operator==(const WordIgnore&, const WordIgnore&) = default;
};

// The ignore options of a run from its option text (the engine's letters,
// docs/ENGINE.md: "u" ignore case, "s" ignore blanks; "c" ends the letters,
// the rest being the comment marker). A record's header says only "text"
// or "binary", not the options: whoever shows a record takes them from the
// run (the command line's options, the window's check boxes).
WordIgnore WordIgnoreFromOptions(std::string_view options);

// Bytes [begin, end) of a line.
struct Stretch {
  std::uint32_t begin = 0, end = 0;
  friend bool operator==(const Stretch&, const Stretch&) = default;
};

struct LineChanges {
  std::vector<Stretch> removed;  // in the old line, in order, apart from each other
  std::vector<Stretch> added;    // in the new line
  bool onlyLineEnd = false;      // the two lines differ only in a CR before the line feed
  // The bounds of the work were reached: the middle between the common head
  // and tail is marked whole.
  bool wholeMiddle = false;
};

// The bounds above. Splitting a line into words costs about 10 ns a word,
// most of it in branches a word's end defeats; kMostMiddle keeps that
// within the frame.
inline constexpr std::size_t kLongWord = 64;
inline constexpr std::size_t kMostMiddle = 16 * 1024;
inline constexpr int kMostEdits = 256;
inline constexpr std::uint64_t kMostSteps = 1u << 16;

// What changed between a removed line and the added line paired with it.
// Lines of 4 GiB or more are marked whole.
LineChanges FindChangedWords(std::string_view oldLine, std::string_view newLine, WordIgnore ignore = {});

inline constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

// For the lines of a stretch of a record, given by their kinds: the index of
// the line each one is paired with (a Removed line with an Added one and
// back), or kNoPartner. Give a stretch that starts and ends outside a run of
// removed and added lines (at a context or hunk line, or the record's
// start or end): a run cut at the stretch's edge is paired as far as the
// stretch shows it, which may pair other lines than the whole run would.
std::vector<std::size_t> PairChangedLines(const std::vector<LineKind>& kinds);

}  // namespace veltrane::records
