/*
 * Pins down text helpers by example: cutting a list into blank-separated tokens, finding the last
 * path separator, reading a number from typed text and writing one back. The table-driven cases
 * run through one test body each, and the single tests cover repeated use and plain calls.
 */
#include <gtest/gtest.h>

#include "platform/Path.h"
#include "text/TextHelpers.h"

namespace veltrane::text {
namespace {

// The name becomes part of the test's name, so it must be unique within the table and made of
// letters, digits or underscores.
struct SplitCase {
  const char* name;
  std::string text;
  std::string token;
  std::string remainder;
};

class SplitFirstTokenTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFirstTokenTest, SplitsAsTheReadersExpect) {
  const auto& c = GetParam();
  // Starts with old text, so a call that leaves the remainder untouched fails even where an empty
  // one is expected.
  std::string remainder = "stale";
  EXPECT_EQ(SplitFirstToken(c.text, remainder), c.token);
  EXPECT_EQ(remainder, c.remainder);
}

// Skipped blanks count towards the limit of 256: 250 blanks leave room for 6 of the 10 letters,
// and 4 remain. The limit counts characters, not bytes, so a two-byte character in place 256 stays
// whole and that token is 257 bytes long.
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
  // The same string is both input and remainder, so the helper must not lose its input while
  // writing the result. An empty token ends the loop.
  for (std::string t = SplitFirstToken(list, list); !t.empty(); t = SplitFirstToken(list, list)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"*.c", "*.cpp", "*.h"}));
  EXPECT_EQ(list, "");
}

TEST(LastSeparatorPos, FindsTheLastSeparator) {
  using platform::LastSeparatorPos;
  const std::string s(1, platform::kSeparator);
  // Positions count from 1, which leaves 0 for "none": the second separator has index 4, hence 5.
  EXPECT_EQ(LastSeparatorPos("C:" + s + "a" + s + "b.txt"), 5u);
  EXPECT_EQ(LastSeparatorPos("C:" + s + "a" + s), 5u);
  EXPECT_EQ(LastSeparatorPos("b.txt"), 0u);
}

struct SameLineCase {
  const char* name;
  std::string text;
  int expected;
};

class SameLineTest : public testing::TestWithParam<SameLineCase> {};

TEST_P(SameLineTest, ReadsLikeTheSameLineBox) {
  // The Compare command reads its count this way (0 then becomes 7).
  const double value = ReadLeadingNumber(TrimBlanks(GetParam().text));
  // Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), and values outside the 16-bit
  // range stop at its ends, so 1e9 gives 32767.
  EXPECT_EQ(RoundToInt16(value), GetParam().expected) << GetParam().text;
}

// Blanks, tabs and line feeds between digits are skipped, so " 1 2 " reads as 12. Reading stops at
// the first character that cannot belong to the number, and text without a number gives 0.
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

// The blank stands where a minus sign would, and zero gets one too.
TEST(NumberText, PutsABlankBeforeNonNegativeNumbers) {
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-4), "-4");
  EXPECT_EQ(NumberText(100000), " 100000");
}

}  // namespace
}  // namespace veltrane::text
