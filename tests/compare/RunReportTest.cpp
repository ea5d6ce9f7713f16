/*
 * Pins the exact wording of report lines, the order the report holds them in, and the two ways
 * back from a line to its paths. PairText makes the part that names both files, and ResultLine
 * puts the words for a result in front of it. A ReportLine carries the finished text together with
 * its paths, so that TextWithQuotedPaths can print a path in quotes. ParseReportLine works from
 * the text alone, so a change of wording in the builders has to agree with it.
 */
#include <gtest/gtest.h>

#include "compare/RunReport.h"

namespace veltrane::compare {
namespace {

// Options are appended as " /" plus their text, and nothing is added when they are empty. Both 3
// and -7 read as Different, so the wording does not depend on 3 being the one value for it.
TEST(RunReport, EveryLineKindHasItsExactText) {
  const std::string pair = PairText("a/x.bas", "b/x.bas", "");
  EXPECT_EQ(pair, "<a/x.bas> and <b/x.bas>");
  EXPECT_EQ(PairText("a", "b", "tusc/"), "<a> and <b> /tusc/");
  EXPECT_EQ(ResultLine(PairResultOf(0), pair), "  Same <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(PairResultOf(1), pair), "File1 Open Err. <a/x.bas> and <b/x.bas>");
  // Unlike the File1 line, this one has no blank before the first path.
  EXPECT_EQ(ResultLine(PairResultOf(2), pair), "File2 Open Err.<a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(PairResultOf(3), pair), "Different <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(ResultLine(PairResultOf(-7), pair), "Different <a/x.bas> and <b/x.bas>");
  EXPECT_EQ(NoFilesLine("a/sub/"), "No Files a/sub/");
  EXPECT_EQ(SummaryLine(12), "Compare  12 pair files.");
  EXPECT_EQ(SummaryLine(0), "Compare  0 pair files.");
  EXPECT_EQ(ProgressPrefix(pair), "Compare <a/x.bas> and <b/x.bas>");
}

// Index 0 of Newest is the line added last and index 0 of Oldest the line added first. The size
// counts the line ends too: "second" and "first" give 8 + 7 = 15.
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

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct QuotedCase {
  const char* name;
  ReportLine line;
  std::string printed;
};

class TextWithQuotedPathsTest : public testing::TestWithParam<QuotedCase> {};

// The command line prints a line whose path holds a control character with
// that path quoted; the line's own text (the window's) stays as it is.
TEST_P(TextWithQuotedPathsTest, QuotesOnlyPathsThatHoldAControlCharacter) {
  const auto& c = GetParam();
  EXPECT_EQ(TextWithQuotedPaths(c.line), c.printed);
}

// Builds the text from the same two paths that it stores beside it, so text and paths agree.
ReportLine Result(int result, const std::string& file1, const std::string& file2, const std::string& options = "") {
  return {KindOf(PairResultOf(result)), ResultLine(PairResultOf(result), PairText(file1, file2, options)), file1,
          file2};
}

// Blanks, or a quote inside a path, do not cause quoting, but a leading quote does. Within quotes,
// a backslash and a quote each get a backslash; line feed and tab become \n and \t, while carriage
// return and escape become octal, \015 and \033.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextWithQuotedPathsTest,
    testing::Values(
        QuotedCase{"PlainStaysAsItIs", Result(0, "a/x y", "b/q\"z"), "  Same <a/x y> and <b/q\"z>"},
        QuotedCase{"LineBreakInBoth", Result(0, "A/x\ny.txt", "B/x\ny.txt"),
                   "  Same <\"A/x\\ny.txt\"> and <\"B/x\\ny.txt\">"},
        QuotedCase{"OnlyTheSecondAndOptionsKept", Result(2, "a/x", "b/\t\x1b", "tu"),
                   "File2 Open Err.<a/x> and <\"b/\\t\\033\"> /tu"},
        QuotedCase{"BackslashAndQuoteEscapedInQuotes", Result(1, "a/\\\"\r", "b/x"),
                   "File1 Open Err. <\"a/\\\\\\\"\\015\"> and <b/x>"},
        QuotedCase{"LeadingQuoteIsQuotedToo", Result(3, "\"x", "b/x"), "Different <\"\\\"x\"> and <b/x>"},
        QuotedCase{"NoFilesFolder", {LineKind::NoFiles, NoFilesLine("a/s\n/"), "a/s\n/", ""}, "No Files \"a/s\\n/\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
  const char* name;
  std::string line;
  std::string token, path1, path2;
};

class ParseReportLineTest : public testing::TestWithParam<ParseCase> {};

// The token is the first word after leading blanks, so "No Files a/sub/" yields "No" and no paths.
TEST_P(ParseReportLineTest, FollowsTheReadersRules) {
  const auto& c = GetParam();
  const ParsedLine parsed = ParseReportLine(c.line);
  EXPECT_EQ(parsed.token, c.token);
  EXPECT_EQ(parsed.path1, c.path1);
  EXPECT_EQ(parsed.path2, c.path2);
}

// A path counts only when its closing bracket is found: "Same <a> and <b" keeps "a" and leaves the
// second path empty. Options or blanks after the second bracket are ignored.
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
