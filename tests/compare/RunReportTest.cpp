#include <gtest/gtest.h>

#include "compare/RunReport.h"

namespace veltrane::compare {
namespace {

TEST(RunReport, EveryLineKindHasItsExactText) {
  const std::string pair = PairText("a/x.bas", "b/x.bas", "");
  EXPECT_EQ(pair, "<a/x.bas> and <b/x.bas>");
  EXPECT_EQ(PairText("a", "b", "tusc/"), "<a> and <b> /tusc/");
  EXPECT_EQ(ResultLine(0, pair), "  Same <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(1, pair), "File1 Open Err. <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(2, pair), "File2 Open Err.<a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(3, pair), "Different <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(-7, pair), "Different <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(NoFilesLine("a/sub/"), "No Files a/sub/");
  EXPECT_EQ(SummaryLine(12), "Compare  12 pair files.");
  EXPECT_EQ(SummaryLine(0), "Compare  0 pair files.");
  EXPECT_EQ(ProgressPrefix(pair), "Compare <a/x.bas> and <b/x.bas>");
}

TEST(RunReport, NewestLineFirstEachEndedByCrLf) {
  RunReport report;
  EXPECT_EQ(report.Text(), "");
  report.Prepend({LineKind::Same, "first", "a", "b"});
  report.Prepend({LineKind::Different, "second", "c", "d"});
  EXPECT_EQ(report.Text(), "second\r\nfirst\r\n");
  EXPECT_EQ(report.TextSize(), report.Text().size());
  EXPECT_EQ(report.Newest(0).path1, "c");
  EXPECT_EQ(report.Oldest(0).path2, "b");
  report.Clear();
  EXPECT_TRUE(report.Empty());
  EXPECT_EQ(report.TextSize(), 0u);
}

struct ParseCase {
  const char* name;
  std::string line;
  std::string token, path1, path2;
};

class ParseReportLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseReportLineTest, FollowsTheReadersRules) {
  const auto& c = GetParam();
  const ParsedLine parsed = ParseReportLine(c.line);
  EXPECT_EQ(parsed.token, c.token);
  EXPECT_EQ(parsed.path1, c.path1);
  EXPECT_EQ(parsed.path2, c.path2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseReportLineTest,
                         testing::Values(ParseCase{"Same", "  Same <a/x> and <b/x>", "Same", "a/x", "b/x"},
                                         ParseCase{"File2", "File2 Open Err.<C:\\src\\b.frm> and <D:\\old\\b.frm>",
                                                   "File2", "C:\\src\\b.frm", "D:\\old\\b.frm"},
                                         ParseCase{"File1", "File1 Open Err. <a> and <b>", "File1", "a", "b"},
                                         ParseCase{"WithOptions", "Different <a b> and <c d> /tusc/", "Different",
                                                   "a b", "c d"},
                                         ParseCase{"NoFiles", "No Files a/sub/", "No", "", ""},
                                         ParseCase{"Summary", "Compare  3 pair files.", "Compare", "", ""},
                                         ParseCase{"TrailingBlanks", "Different <a> and <b>   ", "Different", "a", "b"},
                                         ParseCase{"NoClosing", "Different <a and <b", "Different", "", ""},
                                         ParseCase{"OnlyFirstClosed", "Same <a> and <b", "Same", "a", ""},
                                         ParseCase{"Empty", "", "", "", ""}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltrane::compare
