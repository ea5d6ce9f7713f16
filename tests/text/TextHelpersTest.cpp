/*
 * Pins the exact results of the text helpers: splitting off tokens, reading and printing numbers,
 * finding a separator, quoting paths and replacing control characters. Tables of cases feed
 * parameterised test bodies, and facts that need no table are plain tests. A case's name becomes
 * the end of its test's name, so it must be unique in its table and hold only letters, digits and
 * underscores. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/Path.h"
#include "text/TextHelpers.h"

namespace veltrane::text {
namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::string token;
  // What follows the token, starting with the blank that ended it, if one did.
  std::string remainder;
};

class SplitFirstTokenTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFirstTokenTest, SplitsAsTheReadersExpect) {
  const auto& c = GetParam();
  // A non-empty start value shows that the remainder is assigned even when nothing is left; in the
  // Empty and OnlyBlanks cases an untouched "stale" would fail.
  std::string remainder = "stale";
  EXPECT_EQ(SplitFirstToken(c.text, remainder), c.token);
  EXPECT_EQ(remainder, c.remainder);
}

// The limit counts characters from the start of the text, skipped blanks included: 250 blanks
// leave room for 256 - 250 = 6 of the ten y's, and 4 remain. In MultibyteAtLimit the two-byte
// letter is character 256, so it stays whole although the token is then 257 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFirstTokenTest,
    testing::Values(SplitCase{"TwoPatterns", "*.bas *.frm", "*.bas", " *.frm"},
                    SplitCase{"LastToken", " *.frm", "*.frm", ""}, SplitCase{"Empty", "", "", ""},
                    SplitCase{"OnlyBlanks", "     ", "", ""}, SplitCase{"LeadingBlanksSkipped", "   a b", "a", " b"},
                    SplitCase{"SeveralBlanksKept", "a   b", "a", "   b"},
                    SplitCase{"TabIsPartOfToken", "a\tb c", "a\tb", " c"},
                    SplitCase{"Utf8CountsCharacters", "\xc3\xa9t\xc3\xa9 x", "\xc3\xa9t\xc3\xa9", " x"},
                    // The scan stops at position 256: the token holds what was collected
                    // and the remainder the rest, so repeated splitting moves on.
                    SplitCase{"LongToken", std::string(300, 'x'), std::string(256, 'x'), std::string(44, 'x')},
                    SplitCase{"LongTokenAfterBlanks", std::string(250, ' ') + std::string(10, 'y'), std::string(6, 'y'),
                              std::string(4, 'y')},
                    SplitCase{"MultibyteAtLimit", std::string(255, 'a') + "\xc3\xa9" + "b",
                              std::string(255, 'a') + "\xc3\xa9", "b"}),
    [](const auto& info) { return info.param.name; });

TEST(SplitFirstToken, RepeatedSplittingYieldsEveryToken) {
  std::string list = "  *.c  *.cpp *.h";
  std::vector<std::string> tokens;
  // The same string is both input and output, so SplitFirstToken must not lose the text while it
  // writes the remainder. The loop ends at the first empty token, which relies on every call
  // shortening the list.
  for (std::string t = SplitFirstToken(list, list); !t.empty(); t = SplitFirstToken(list, list)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"*.c", "*.cpp", "*.h"}));
  EXPECT_EQ(list, "");
}

// Positions count from 1, which leaves 0 free to mean that there is no separator: in "C:",
// separator, "a", separator, the last one is character 5.
TEST(LastSeparatorPos, FindsTheLastSeparator) {
  using platform::LastSeparatorPos;
  const std::string s(1, platform::kSeparator);
  EXPECT_EQ(LastSeparatorPos("C:" + s + "a" + s + "b.txt"), 5u);
  EXPECT_EQ(LastSeparatorPos("C:" + s + "a" + s), 5u);
  EXPECT_EQ(LastSeparatorPos("b.txt"), 0u);
}

struct SameLineCase {
  const char* name;
  std::string text;
  // The value after rounding and limiting to 16 bits, not the number as read.
  int expected;
};

class SameLineTest : public testing::TestWithParam<SameLineCase> {};

TEST_P(SameLineTest, ReadsLikeTheSameLineBox) {
  // The Compare command reads its count this way (0 then becomes 7).
  const double value = ReadLeadingNumber(TrimBlanks(GetParam().text));
  EXPECT_EQ(RoundToInt16(value), GetParam().expected) << GetParam().text;
}

// Halves go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), and values out of range stop
// at 32767 or -32768 instead of wrapping. Blanks, tabs and line feeds between digits do not end
// the number, so "\t1\n5" reads as 15. &H and &O mark hexadecimal and octal: &H1F is 16 + 15 = 31.
INSTANTIATE_TEST_SUITE_P(Cases, SameLineTest,
                         testing::Values(SameLineCase{"Plain", "7", 7}, SameLineCase{"Zero", "0", 0},
                                         SameLineCase{"Empty", "", 0}, SameLineCase{"NoNumber", "abc", 0},
                                         SameLineCase{"HalfDown", "2.5", 2}, SameLineCase{"HalfUp", "3.5", 4},
                                         SameLineCase{"Negative", "-3", -3}, SameLineCase{"NegativeHalf", "-2.5", -2},
                                         SameLineCase{"TrailingText", "12abc", 12},
                                         SameLineCase{"InnerBlanks", " 1 2 ", 12},
                                         SameLineCase{"TabsAndLineFeeds", "\t1\n5", 15},
                                         SameLineCase{"Exponent", "1e2", 100}, SameLineCase{"Hex", "&H1F", 31},
                                         SameLineCase{"Octal", "&O17", 15}, SameLineCase{"Fraction", ".6", 1},
                                         SameLineCase{"TooBig", "1e9", 32767},
                                         SameLineCase{"TooSmall", "-99999", -32768}, SameLineCase{"SignOnly", "-", 0}),
                         [](const auto& info) { return info.param.name; });

TEST(NumberText, PutsABlankBeforeNonNegativeNumbers) {
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-4), "-4");
  // Beyond the 16-bit range, so no limit like that of RoundToInt16 applies here.
  EXPECT_EQ(NumberText(100000), " 100000");
}

struct QuoteCase {
  const char* name;
  std::string path;
  std::string forUtf8;      // as printed for a UTF-8 reader
  std::string forEightBit;  // as printed on a terminal of an 8-bit encoding
};

// GoogleTest finds this overload through the namespace of QuoteCase, so it has to stay in the same
// one; without it, a parameter would be printed as a dump of the object's bytes.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

class QuotePathTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotePathTest, QuotesWhatWouldDriveTheReader) {
  const QuoteCase& c = GetParam();
  // Without options the path is quoted as for a UTF-8 reader.
  EXPECT_EQ(QuotePathIfNeeded(c.path), c.forUtf8);
  EXPECT_EQ(QuotePathIfNeeded(c.path, {.high = HighBytes::EightBit}), c.forEightBit);
}

// Escapes are three octal digits per byte, 0x9b being \233. For UTF-8 an encoded control is
// escaped whole (\302\233); for an 8-bit terminal 0xc2 is a letter and only 0x9b is escaped. Bytes
// outside a valid sequence are judged singly: 0x80 is escaped, 0xe9 stays. Literals are split
// after a hex escape because it would otherwise take in the following "2" or "c" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Names, QuotePathTest,
    testing::Values(QuoteCase{"plainWithBlanks", "a b/c", "a b/c", "a b/c"},
                    QuoteCase{"escapeAndDel", "x\x1b[2K\x7f", "\"x\\033[2K\\177\"", "\"x\\033[2K\\177\""},
                    QuoteCase{"rawCsiByte",
                              "x\x9b"
                              "2K",
                              "\"x\\233"
                              "2K\"",
                              "\"x\\233"
                              "2K\""},
                    QuoteCase{"utf8Csi",
                              "x\xc2\x9b"
                              "2K",
                              "\"x\\302\\233"
                              "2K\"",
                              "\"x\xc2\\233"
                              "2K\""},
                    QuoteCase{"utf8NextLine", "x\xc2\x85", "\"x\\302\\205\"", "\"x\xc2\\205\""},
                    QuoteCase{"utf8NoBreakSpaceStays", "x\xc2\xa0", "x\xc2\xa0", "x\xc2\xa0"},
                    // U+00DB: its second byte is a CSI to an 8-bit terminal.
                    QuoteCase{"utf8LetterEndingIn9b",
                              "\xc3\x9b"
                              "1A",
                              "\xc3\x9b"
                              "1A",
                              "\"\xc3\\233"
                              "1A\""},
                    QuoteCase{"latin1Letters", "\xe9t\xe9", "\xe9t\xe9", "\xe9t\xe9"},
                    QuoteCase{"truncatedSequence", "x\xe2\x80", "\"x\xe2\\200\"", "\"x\xe2\\200\""},
                    QuoteCase{"surrogateIsNoSequence", "\xed\xa0\x80", "\"\xed\xa0\\200\"", "\"\xed\xa0\\200\""},
                    QuoteCase{"rightToLeftOverride",
                              "a\xe2\x80\xae"
                              "cba",
                              "\"a\\342\\200\\256"
                              "cba\"",
                              "\"a\xe2\\200\xae"
                              "cba\""},
                    QuoteCase{"popDirectionalIsolate", "a\xe2\x81\xa9", "\"a\\342\\201\\251\"", "\"a\xe2\\201\xa9\""},
                    QuoteCase{"rightToLeftMarkStays", "a\xe2\x80\x8f", "a\xe2\x80\x8f", "\"a\xe2\\200\\217\""},
                    QuoteCase{"hebrewStays", "\xd7\xa9\xd7\x9c", "\xd7\xa9\xd7\x9c", "\"\xd7\xa9\xd7\\234\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuotePath, BlanksOnlyWhenAsked) {
  EXPECT_EQ(QuotePathIfNeeded("a b", {.blanks = true}), "\"a b\"");
  // A quote mark alone does not cause quoting; it and the backslash are escaped only once
  // something else, here a blank, has put the path in quotes.
  EXPECT_EQ(QuotePathIfNeeded("a\"b", {.blanks = true}), "a\"b");
  EXPECT_EQ(QuotePathIfNeeded("a \"b\\", {.blanks = true}), "\"a \\\"b\\\\\"");
}

TEST(ReplaceC1AndBidiControls, LeavesC0AndLettersAlone) {
  // The three controls take one, two and three bytes, yet each becomes a single "?". The last 0x9b
  // stays because it is the second byte of a letter, and the escape and line feed stay because
  // they are C0.
  std::string text =
      "a\x9b"
      "b\xc2\x9b"
      "c\xe2\x80\xae"
      "d\x1b\xc3\x9b\n";
  ReplaceC1AndBidiControls(text, "?");
  EXPECT_EQ(text, "a?b?c?d\x1b\xc3\x9b\n");
  std::string plain = "plain \xc3\xa9";
  ReplaceC1AndBidiControls(plain, "?");
  EXPECT_EQ(plain, "plain \xc3\xa9");
}

}  // namespace
}  // namespace veltrane::text
