// The changed words of a changed line pair, and which lines are paired.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/ChangedWords.h"
#include "text/TextHelpers.h"

namespace veltrane::records {
namespace {

// The line with its stretches put in brackets.
std::string Marked(std::string_view line, const std::vector<Stretch>& stretches) {
  std::string marked;
  // at is the first byte not yet copied. The stretches must be sorted and must not overlap: a
  // begin below at would wrap the unsigned s.begin - at to a huge count, and substr would copy the
  // rest of the line. For "int count = 1;" with the stretch 4 to 9, "int " is copied, then
  // "[count]", and at becomes 9.
  std::size_t at = 0;
  for (const Stretch& s : stretches) {
    marked.append(line.substr(at, s.begin - at)).append("[").append(line.substr(s.begin, s.end - s.begin)).append("]");
    at = s.end;
  }
  // The text behind the last stretch. Without stretches at is still 0 and the line comes back
  // unchanged, which is why rows that expect no mark simply repeat the line.
  return marked.append(line.substr(at));
}

// Every stretch lies in the line, in order, and begins and ends where a
// character does.
void ExpectWholeCharacters(std::string_view line, const std::vector<Stretch>& stretches) {
  // One slot more than the line has bytes, so that a stretch that ends at line.size() can be
  // looked up too.
  std::vector<bool> starts(line.size() + 1, false);
  // Steps from character to character and sets the first byte of each. In "\xc3\xa9x" the slots 0
  // and 2 are set and 1 stays false, so a stretch that begins or ends at 1 is reported.
  for (std::size_t i = 0; i < line.size(); i += text::CharacterAt(line, i).length) starts[i] = true;
  starts[line.size()] = true;
  std::uint32_t previousEnd = 0;
  for (const Stretch& s : stretches) {
    // An empty stretch is an error too: Marked would show it as "[]".
    EXPECT_LT(s.begin, s.end);
    // Equal is allowed, so two stretches may touch; only an overlap or a wrong order fails.
    EXPECT_LE(previousEnd, s.begin);
    // ASSERT and not EXPECT, because starts[s.end] is read below and must lie in the vector. It
    // leaves this helper only; the calling test goes on.
    ASSERT_LE(s.end, line.size());
    EXPECT_TRUE(starts[s.begin]) << "stretch begins inside a character at " << s.begin;
    EXPECT_TRUE(starts[s.end]) << "stretch ends inside a character at " << s.end;
    previousEnd = s.end;
  }
}

// One row of the table: two lines, what is ignored when they are compared, and both lines as
// Marked is to give them. onlyLineEnd comes last and has a default, so only the rows about a lone
// carriage return need to name it.
struct WordsCase {
  const char* name;
  std::string oldLine, newLine;
  WordIgnore ignore;
  std::string oldMarked, newMarked;  // the lines with their stretches in brackets
  bool onlyLineEnd = false;
};

// googletest finds this by argument-dependent lookup and prints the row's name, where it would
// otherwise print the bytes of the struct.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class ChangedWords : public ::testing::TestWithParam<WordsCase> {};

// Each row goes through FindChangedWords once. The bracketed text is compared instead of offsets,
// so a failure shows the wrong mark directly; ExpectWholeCharacters then checks what the brackets
// do not prove, the limits and the order of the raw stretches.
TEST_P(ChangedWords, MarksWhatDiffers) {
  const WordsCase& c = GetParam();
  const LineChanges changes = FindChangedWords(c.oldLine, c.newLine, c.ignore);
  EXPECT_EQ(Marked(c.oldLine, changes.removed), c.oldMarked);
  EXPECT_EQ(Marked(c.newLine, changes.added), c.newMarked);
  EXPECT_EQ(changes.onlyLineEnd, c.onlyLineEnd);
  // No row may reach the fallback that marks the whole middle. In "old_empty" the entire new line
  // is marked, yet as the result of the word search, so the flag stays false there as well.
  EXPECT_FALSE(changes.wholeMiddle);
  ExpectWholeCharacters(c.oldLine, changes.removed);
  ExpectWholeCharacters(c.newLine, changes.added);
}

// The member that is not named stays false, so kCase and kSpace each switch on a single rule.
// WordIgnore{true, true} further down has both.
const WordIgnore kCase{.ignoreCase = true};
const WordIgnore kSpace{.ignoreSpace = true};
// The parentheses matter: with braces, 70 and 'a' would be taken as a list of two characters. A
// changed byte between two of these makes a token of 141 bytes, long enough for its characters to
// be compared instead of the token as a whole.
const std::string kLongA(70, 'a');
// std::string(n, c) repeats a single byte only; this repeats a piece of several bytes, such as a
// two-byte character.
std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// A carriage return at the line's end belongs to the line end and is never bracketed. onlyLineEnd
// is true only if nothing else differs under the row's ignore rule: "case_and_cr" sets it,
// "cr_and_word" does not, and "both_empty" does not either, as nothing differs. In
// "utf8_long_token" the changed characters share their first byte, so the equal bytes reach to 81,
// but the mark must begin at 80. The lambda makes the row's name the test's name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChangedWords,
    ::testing::Values(
        WordsCase{"one_word", "int count = 1;", "int total = 1;", {}, "int [count] = 1;", "int [total] = 1;"},
        // A word is changed whole, even where its first bytes are equal.
        WordsCase{"number_whole", "x = 10;", "x = 12;", {}, "x = [10];", "x = [12];"},
        WordsCase{"neighbours_joined",
                  "the quick brown fox",
                  "the slow red fox",
                  {},
                  "the [quick brown] fox",
                  "the [slow red] fox"},
        WordsCase{"two_apart",
                  "alpha beta gamma delta",
                  "alpha BETA gamma DELTA",
                  {},
                  "alpha [beta] gamma [delta]",
                  "alpha [BETA] gamma [DELTA]"},
        WordsCase{"word_inserted", "a b", "a x b", {}, "a b", "a [x ]b"},
        WordsCase{"word_removed_at_end", "call(a, b, c)", "call(a, b)", {}, "call(a, b[, c])", "call(a, b)"},
        WordsCase{"punctuation_alone", "f(a);", "f[a];", {}, "f[(]a[)];", "f[[]a[]];"},
        WordsCase{"minified",
                  "var a=1;var b=2;var c=3;",
                  "var a=1;var b=5;var c=3;",
                  {},
                  "var a=1;var b=[2];var c=3;",
                  "var a=1;var b=[5];var c=3;"},
        // Inside a long token the characters count.
        WordsCase{"long_token",
                  kLongA + "X" + kLongA,
                  kLongA + "Y" + kLongA,
                  {},
                  kLongA + "[X]" + kLongA,
                  kLongA + "[Y]" + kLongA},
        WordsCase{"long_token_among_words",
                  "id=" + kLongA + "b" + kLongA + " end",
                  "key=" + kLongA + "c" + kLongA + " end",
                  {},
                  "[id]=" + kLongA + "[b]" + kLongA + " end",
                  "[key]=" + kLongA + "[c]" + kLongA + " end"},
        WordsCase{"case_counts", "Hello World", "hello World", {}, "[Hello] World", "[hello] World"},
        WordsCase{"case_ignored", "Hello World", "hello WORLD", kCase, "Hello World", "hello WORLD"},
        WordsCase{"case_ignored_word_changed", "Hello World", "hello there", kCase, "Hello [World]", "hello [there]"},
        WordsCase{"blanks_count", "a  b", "a b", {}, "a[  ]b", "a[ ]b"},
        WordsCase{"blanks_ignored", "a  b", "a\tb", kSpace, "a  b", "a\tb"},
        WordsCase{"blanks_ignored_joined", "f(a, b)", "f(a,b)", kSpace, "f(a, b)", "f(a,b)"},
        WordsCase{"blanks_ignored_word_changed", "x = a b + 1", "x = ab + 2", kSpace, "x = a b + [1]", "x = ab + [2]"},
        WordsCase{"only_cr", "abc\r", "abc", {}, "abc\r", "abc", true},
        WordsCase{"only_cr_other_side", "", "\r", {}, "", "\r", true},
        WordsCase{"cr_never_marked", "abc\r", "abd\r", {}, "[abc]\r", "[abd]\r"},
        WordsCase{"cr_and_word", "abc\r", "abd", {}, "[abc]\r", "[abd]"},
        WordsCase{"case_and_cr", "Abc\r", "abc", kCase, "Abc\r", "abc", true},
        WordsCase{"both_empty", "", "", {}, "", ""}, WordsCase{"old_empty", "", "new line", {}, "", "[new line]"},
        WordsCase{"new_empty", "old line", "", {}, "[old line]", ""},
        WordsCase{"utf8_word",
                  "caf\xc3\xa9 au lait",
                  "caf\xc3\xa8 au lait",
                  {},
                  "[caf\xc3\xa9] au lait",
                  "[caf\xc3\xa8] au lait"},
        // A head that ends inside a two-byte character leaves it whole.
        WordsCase{"utf8_long_token",
                  Repeat("\xc3\xa9", 40) + "\xc3\xa9" + Repeat("\xc3\xa9", 40),
                  Repeat("\xc3\xa9", 40) + "\xc3\xa8" + Repeat("\xc3\xa9", 40),
                  {},
                  Repeat("\xc3\xa9", 40) + "[\xc3\xa9]" + Repeat("\xc3\xa9", 40),
                  Repeat("\xc3\xa9", 40) + "[\xc3\xa8]" + Repeat("\xc3\xa9", 40)},
        WordsCase{"utf8_three_bytes_long",
                  Repeat("x", 70) + "\xe2\x82\xac" + Repeat("y", 70),
                  Repeat("x", 70) + "\xe2\x82\xad" + Repeat("y", 70),
                  {},
                  Repeat("x", 70) + "[\xe2\x82\xac]" + Repeat("y", 70),
                  Repeat("x", 70) + "[\xe2\x82\xad]" + Repeat("y", 70)},
        // Bytes of no valid sequence are characters of their own.
        WordsCase{"invalid_utf8_long",
                  kLongA + "\xff\xfe" + kLongA,
                  kLongA + "\xff\xfd" + kLongA,
                  {},
                  kLongA + "\xff[\xfe]" + kLongA,
                  kLongA + "\xff[\xfd]" + kLongA},
        // The head ends inside the line's first character (read before the
        // line's start, seen by the sanitizer build, until mended).
        WordsCase{"utf8_first_character",
                  "\xc3\xa9x and more words, past the short string",
                  "\xc3\xa8x and more words, past the short string",
                  {},
                  "[\xc3\xa9x] and more words, past the short string",
                  "[\xc3\xa8x] and more words, past the short string"},
        WordsCase{"truncated_sequence", "a \xc3 b", "a \xc3\xa9 b", {}, "a [\xc3] b", "a [\xc3\xa9] b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangedWordsBounds, FarApartChangesInAVeryLongLineAreMarkedWhole) {
  // The middle between the common head and tail is longer than the word
  // search takes: it is marked whole.
  std::string oldLine, newLine;
  // The numbers 0 to 19999 have 88,890 digits; with a "w" and a "," for each, the line is 128,890
  // bytes long.
  for (int i = 0; i < 20000; ++i) oldLine += "w" + std::to_string(i) + ",";
  newLine = oldLine;
  // The first word "w0" becomes "wX" and, in the next line, the last word "w19999" becomes
  // "w199Y9". With a change at both ends, hardly anything is left to a common head or tail.
  newLine[1] = 'X';
  newLine[newLine.size() - 3] = 'Y';
  // Guards the test itself: if kMostMiddle were raised above this length, the line would no longer
  // reach the bound, and the test fails here instead of further down for an unclear reason.
  ASSERT_GT(oldLine.size(), kMostMiddle);
  const LineChanges changes = FindChangedWords(oldLine, newLine);
  EXPECT_TRUE(changes.wholeMiddle);
  // Must stop the test if it fails, since removed[0] is read next.
  ASSERT_EQ(changes.removed.size(), 1u);
  // 0 and not 1: the "w" is equal on both sides, but a short word is marked whole, so the common
  // head is taken back to the word's start.
  EXPECT_EQ(changes.removed[0].begin, 0u);
  EXPECT_EQ(changes.removed[0].end, oldLine.size() - 1);  // the last "," is common
}

TEST(ChangedWordsBounds, ChangesWithinTheBoundsOfALongLineAreFound) {
  std::string oldLine;
  // 4,890 digits and 3,000 other bytes, 7,890 in all, which the next line requires to be below
  // kMostMiddle.
  for (int i = 0; i < 1500; ++i) oldLine += "w" + std::to_string(i) + ",";
  ASSERT_LT(oldLine.size(), kMostMiddle);
  std::string newLine = oldLine;
  // The comma in the search text makes it match the word 100 alone and not the beginning of
  // "w1000". Old and new text have the same length here, so nothing behind it moves.
  newLine.replace(newLine.find("w100,"), 5, "v100,");
  // This one grows by a byte, so from here on the offsets of the two lines differ by one. The
  // added stretches must therefore be read with newLine and the removed ones with oldLine, as the
  // checks below do.
  newLine.replace(newLine.find("w1400,"), 6, "w1400x,");
  const LineChanges changes = FindChangedWords(oldLine, newLine);
  // The two changes are 1,300 words apart, and the equal words between them must stay unmarked, so
  // two stretches a side are expected and not one that covers both.
  EXPECT_FALSE(changes.wholeMiddle);
  ASSERT_EQ(changes.removed.size(), 2u);
  ASSERT_EQ(changes.added.size(), 2u);
  // The stretch holds the word alone; the comma behind it is common and stays outside.
  EXPECT_EQ(oldLine.substr(changes.removed[0].begin, changes.removed[0].end - changes.removed[0].begin), "w100");
  EXPECT_EQ(newLine.substr(changes.added[0].begin, changes.added[0].end - changes.added[0].begin), "v100");
  EXPECT_EQ(oldLine.substr(changes.removed[1].begin, changes.removed[1].end - changes.removed[1].begin), "w1400");
  EXPECT_EQ(newLine.substr(changes.added[1].begin, changes.added[1].end - changes.added[1].begin), "w1400x");
}

// Here the number of differences forces the fallback: none of the 2,000 words a side has an equal
// on the other, and only the blanks between them are common. The common "head " and "tail" must
// stay unmarked even then.
TEST(ChangedWordsBounds, TooManyEditsMarkTheMiddleWhole) {
  std::string oldLine, newLine;
  for (int i = 0; i < 2000; ++i) {
    oldLine += "a" + std::to_string(i) + " ";
    newLine += "b" + std::to_string(i) + " ";
  }
  oldLine = "head " + oldLine + "tail";
  newLine = "head " + newLine + "tail";
  const LineChanges changes = FindChangedWords(oldLine, newLine);
  EXPECT_TRUE(changes.wholeMiddle);
  // Eight characters are enough to show that the mark opens right behind the common head, at the
  // first changed word.
  EXPECT_EQ(Marked(oldLine, changes.removed).substr(0, 8), "head [a0");
  // One stretch adds two brackets, so the marked line is two longer than newLine, and from
  // newLine.size() - 4 there are six characters left: "] tail". A second stretch would shift the
  // text and fail the check.
  EXPECT_EQ(Marked(newLine, changes.added).substr(newLine.size() - 4), "] tail");
}

TEST(ChangedWordsBounds, BlanksOnlyChangedInAVeryLongLineAreNotMarkedWhenIgnored) {
  std::string oldLine, newLine;
  // About 199,000 bytes, longer than the line that the first test of this suite requires to be
  // above kMostMiddle. Ignored blanks must therefore yield no mark even beyond the bound, where
  // marking the middle whole would be the easy answer.
  for (int i = 0; i < 30000; ++i) oldLine += "w" + std::to_string(i) + " ";
  for (int i = 0; i < 30000; ++i) newLine += "w" + std::to_string(i) + "  ";
  const LineChanges changes = FindChangedWords(oldLine, newLine, kSpace);
  EXPECT_TRUE(changes.removed.empty());
  EXPECT_TRUE(changes.added.empty());
}

// What is left of a line once its stretches are taken out.
std::string Unmarked(std::string_view line, const std::vector<Stretch>& stretches, WordIgnore ignore) {
  // Shortens only this function's own view. The stretches keep their offsets, since the cut is at
  // the end, and just one carriage return goes: any before it stays part of the text.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the line end's, never marked
  std::string rest;
  std::size_t at = 0;
  // The same walk as in Marked, with the stretches dropped instead of bracketed, so it needs them
  // sorted and without overlap as well.
  for (const Stretch& s : stretches) {
    rest.append(line.substr(at, s.begin - at));
    at = s.end;
  }
  rest.append(line.substr(at));
  std::string normal;
  for (const char c : rest) {
    // The ignored differences are levelled here, after the stretches are out: with ignoreSpace "a
    // b" and "a\tb" both become "ab" and compare equal.
    if (ignore.ignoreSpace && (c == ' ' || c == '\t')) continue;
    // Only A to Z are lowered, 'A' (65) to 'a' (97). The other bytes, among them those of UTF-8
    // characters, pass unchanged.
    normal += ignore.ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return normal;
}

TEST(ChangedWordsProperties, WhatIsNotMarkedIsTheSameOnBothSides) {
  // Lines of words, blanks, punctuation, UTF-8 and stray bytes, long tokens
  // among them, each changed at random: what is left unmarked on the two
  // sides must be one text (a common subsequence), and every stretch whole
  // characters.
  const std::vector<std::string> pieces{"a",
                                        "b",
                                        "Word",
                                        "word",
                                        "_x1",
                                        " ",
                                        "  ",
                                        "\t",
                                        ",",
                                        ";",
                                        "(",
                                        ")",
                                        "=",
                                        "\xc3\xa9",
                                        "\xe2\x82\xac",
                                        "\xff",
                                        "\xc3",
                                        "\r",
                                        std::string(70, 'q'),
                                        std::string(70, 'q') + "z"};
  // A fixed seed: each run makes the same 3,000 rounds, so the round number in a failure's trace
  // is enough to get the same lines again. An added or removed call of next changes the lines that
  // follow it.
  std::uint32_t seed = 12345;
  // Gives a number from 0 to bound - 1 and moves the shared seed on; bound must not be 0. The
  // multiplication wraps at 32 bits, which is defined for unsigned numbers. The low eight bits are
  // dropped, as they repeat after few steps in a generator of this kind.
  auto next = [&](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string oldLine, newLine;
    // 0 to 29 pieces; with 0 the old line is empty and the new one is empty or a lone carriage
    // return.
    const std::uint32_t length = next(30);
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::string& piece = pieces[next(static_cast<std::uint32_t>(pieces.size()))];
      oldLine += piece;
      // One piece in four is removed, one in four replaced and half are kept. The replacement is
      // drawn from the same list, so it may happen to be the same piece.
      switch (next(4)) {
        case 0:
          break;  // removed
        case 1:
          newLine += pieces[next(static_cast<std::uint32_t>(pieces.size()))];  // replaced
          break;
        default:
          newLine += piece;
      }
    }
    // In a third of the rounds the new line gets a carriage return at its end, while the old one
    // ends in one only if its last piece was "\r". So line ends that differ come up often.
    if (next(3) == 0) newLine += '\r';
    // All four combinations of the two rules are tried on the same pair of lines.
    for (const WordIgnore ignore : {WordIgnore{}, kCase, kSpace, WordIgnore{true, true}}) {
      const LineChanges changes = FindChangedWords(oldLine, newLine, ignore);
      // Holds until the end of this turn of the loop, so it has to stand before the checks it is
      // to explain. PrintToString shows stray bytes as escapes.
      SCOPED_TRACE(testing::Message() << "round " << round << " ignore case " << ignore.ignoreCase << " blanks "
                                      << ignore.ignoreSpace << ": " << testing::PrintToString(oldLine) << " against "
                                      << testing::PrintToString(newLine));
      // This would hold as well if both lines were marked whole, so it proves that no difference
      // is missed, not that the marks are tight. The table above pins down the exact marks.
      EXPECT_EQ(Unmarked(oldLine, changes.removed, ignore), Unmarked(newLine, changes.added, ignore));
      ExpectWholeCharacters(oldLine, changes.removed);
      ExpectWholeCharacters(newLine, changes.added);
      // Stops at the first pair that fails, so that one fault does not fill the log from thousands
      // of rounds.
      if (HasFailure()) return;
    }
  }
}

TEST(ChangedWordsOptions, FromTheRunsOptionLetters) {
  struct Row {
    const char* options;
    WordIgnore ignore;
  };
  // "u" gives kCase and "s" gives kSpace; "t" and "b" change neither. From a "c" on, the rest is
  // the comment marker: in "suc#" both letters come before it and count, while in "sc/u" the
  // marker is "/u" and only the "s" counts.
  for (const Row& row : {Row{"", {}}, Row{"u", kCase}, Row{"s", kSpace}, Row{"tus", {true, true}}, Row{"b", {}},
                         Row{"suc#", {true, true}},
                         // The comment marker is no letters: "cus" has the marker "us".
                         Row{"cus", {}}, Row{"sc/u", kSpace}})
    EXPECT_EQ(WordIgnoreFromOptions(row.options), row.ignore) << row.options;
}

// Removed and added lines pair one to one in order, and only where the added run follows the
// removed run directly.
TEST(ChangedLinePairing, RemovedLinesPairWithTheAddedLinesThatFollow) {
  using K = LineKind;
  const std::vector<LineKind> kinds{K::Hunk,    K::Context, K::Removed, K::Removed, K::Added, K::Context,
                                    K::Removed, K::Added,   K::Added,   K::Added,   K::Added, K::Context,
                                    K::Removed, K::Context, K::Added,   K::Removed};
  const std::size_t n = kNoPartner;
  // The entry at an index is the index of its partner, so pairs show up in both places: 4 at index
  // 2 and 2 at index 4. Every other line has kNoPartner.
  const std::vector<std::size_t> expected{n, n, 4, n, 2, n, 7, 6, n, n, n, n, n, n, n, n};
  EXPECT_EQ(PairChangedLines(kinds), expected);
}

}  // namespace
}  // namespace veltrane::records
