// What the fuzz targets check, on inputs worth keeping: the seeds of the
// report-line fuzzer's corpus, the shapes that stress the 256-character scan,
// and every input a fuzzer once found a fault with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReportParseChecks.h"
#include "platform/Directory.h"

namespace veltrane::reliability {
namespace {

namespace checks = compare::checks;

struct Text {
  const char* name;
  std::string bytes;
};

class ParseRules : public testing::TestWithParam<Text> {};

TEST_P(ParseRules, HoldForThisInput) {
  const std::string& bytes = GetParam().bytes;
  EXPECT_TRUE(checks::ParseKeepsToLine(bytes));
  EXPECT_TRUE(checks::SplittingReconstructs(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ParseRules,
    testing::Values(Text{"Empty", ""}, Text{"OneBlank", " "}, Text{"Blanks300", std::string(300, ' ')},
                    Text{"Token256", std::string(256, 'x')}, Text{"Token257", std::string(257, 'x')},
                    Text{"BlanksThenLongToken", std::string(200, ' ') + std::string(100, 'y') + " z"},
                    Text{"MultiByteAcrossTheLimit",
                         [] {
                           std::string s(255, 'a');
                           return s + "\xe3\x81\x82" + " tail";
                         }()},
                    Text{"CutMultiByteAtTheEnd", std::string(255, 'a') + "\xe3\x81"},
                    Text{"AnglesWithoutClosing", "Different <a and <b"}, Text{"ClosingBeforeOpening", "Same >x< y>"},
                    Text{"OnlyOpenings", "<<<<"}, Text{"NulInside", std::string("File2 Open Err.<a\0b> and <c>", 29)}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuzzer's seed corpus, and any regression inputs kept beside it.
TEST(ParseRulesCorpus, EverySeedHolds) {
  const std::filesystem::path corpus =
      std::filesystem::path(VELTRANE_SOURCE_DIR) / "compare/fuzz/corpus/fuzz_report_line";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_TRUE(checks::ParseKeepsToLine(content.str())) << entry.path();
    EXPECT_TRUE(checks::SplittingReconstructs(content.str())) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(ParseRulesRoundTrip, LinesTheWalkWritesReadBackAsTheirPaths) {
  for (int result = 0; result <= 3; ++result) {
    EXPECT_TRUE(checks::ResultLineReadsBack(result, "a/x.txt", "b/x.txt", ""));
    EXPECT_TRUE(checks::ResultLineReadsBack(result, " a b ", " c, d ", "tusc/"));
    EXPECT_TRUE(checks::ResultLineReadsBack(result, std::string(300, 'p'), "q", "b"));
    EXPECT_TRUE(checks::ResultLineReadsBack(result, "line\nbreak", "\xff\xfe", "t"));
  }
}

// A name that holds wildcard characters itself is still matched by "*".
// (Found by the hostile-names walk test: "*" in the pattern was taken as a
// literal where the name held a "*", so a file named "*star?" was never
// compared.)
TEST(WildcardNames, StarMatchesNamesHoldingWildcards) {
  EXPECT_TRUE(platform::MatchesPattern("*.*", "*star?"));
  EXPECT_TRUE(platform::MatchesPattern("*", "*"));
  EXPECT_TRUE(platform::MatchesPattern("*.txt", "*.txt"));
  EXPECT_TRUE(platform::MatchesPattern("*x", "**x"));
  EXPECT_TRUE(platform::MatchesPattern("a*", "a*b"));
  EXPECT_TRUE(platform::MatchesPattern("?", "*"));
  EXPECT_FALSE(platform::MatchesPattern("*.txt", "*.txx"));
}

}  // namespace
}  // namespace veltrane::reliability
