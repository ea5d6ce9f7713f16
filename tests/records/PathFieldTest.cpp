// Paths as records write them, and how a header's two paths are told apart.
#include <gtest/gtest.h>

#include "PosixOnWindows.h"
#include "RecordFiles.h"
#include "TempTree.h"
#include "records/PathField.h"
#include "records/RecordHeader.h"

namespace veltrane::records {
namespace {

// Checks how a path becomes a field and back, then how the text after a header's colon is divided
// into two paths. Tables of cases drive two parameterized tests; separate tests cover broken
// quoting, a missing blank, files on disk and very many blanks. A division is the offset of one
// blank with a PathSplit value telling how it was settled.
struct QuotingCase {
  const char* name;
  std::string path;
  std::string field;
};

class PathFieldQuoting : public ::testing::TestWithParam<QuotingCase> {};

// Both directions are checked against the table, so two errors that cancel out in a round trip
// still show.
TEST_P(PathFieldQuoting, WritesAndReadsBack) {
  const QuotingCase& c = GetParam();
  EXPECT_EQ(PathField(c.path), c.field);
  EXPECT_EQ(DecodePathField(c.field), c.path);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathFieldQuoting,
                         ::testing::Values(QuotingCase{"plain", "a/b.txt", "a/b.txt"},
                                           QuotingCase{"blanks_and_commas", "my dir/a, b.txt", "\"my dir/a, b.txt\""},
                                           // Quotes and backslashes stay raw inside a path;
                                           // a path that begins with a quote is quoted whole.
                                           QuotingCase{"quote_inside", "a/q\"b\\c", "a/q\"b\\c"},
                                           QuotingCase{"quote_first", "\"q\".txt", "\"\\\"q\\\".txt\""},
                                           QuotingCase{"looks_quoted", "\"x\\ty\"", "\"\\\"x\\\\ty\\\"\""},
                                           QuotingCase{"invalid_utf8", "\xff\xfe.txt", "\xff\xfe.txt"},
                                           QuotingCase{"line_break", "a\nb.txt", "\"a\\nb.txt\""},
                                           QuotingCase{"tab_quote_backslash", "t\t\"\\.txt", "\"t\\t\\\"\\\\.txt\""},
                                           QuotingCase{"other_controls", std::string("x\x01y\x7f\r", 5),
                                                       "\"x\\001y\\177\\015\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathFieldReading, QuotedFieldRunsToItsClosingQuote) {
  std::string decoded;
  // The 6 counts both quotes and the two-character escape and stops before the blank; the decoded
  // text has 3 bytes.
  EXPECT_EQ(QuotedFieldLength("\"a\\\\b\" rest", &decoded), 6u);
  EXPECT_EQ(decoded, "a\\b");
  EXPECT_EQ(QuotedFieldLength("\"a\\nb\" rest", &decoded), 6u);
  EXPECT_EQ(decoded, "a\nb");
  // Octal names of other programs (non-ASCII bytes).
  EXPECT_EQ(DecodePathField("\"\\303\\251.txt\""), "\xc3\xa9.txt");
  // A raw path of a file written before quoting, beginning with a quote.
  EXPECT_EQ(DecodePathField("\"q\".txt"), "\"q\".txt");
}

TEST(PathFieldReading, BrokenQuotedFieldsAreRaw) {
  // In order: no closing quote, a raw tab inside, the unknown escape \q, octal 400 (256, too large
  // for a byte), a lone quote, and a backslash with nothing after it. A length of 0 means no
  // quoted field, and decoding then hands the text back unchanged.
  for (const std::string field : {"\"a\\nb", "\"a\\n\tb\"", "\"a\\qb\\n\"", "\"\\400\\n\"", "\"", "\"\\"}) {
    EXPECT_EQ(QuotedFieldLength(field), 0u) << field;
    EXPECT_EQ(DecodePathField(field), field);
  }
}

struct DivisionCase {
  const char* name;
  std::string rest;
  std::string path1, path2;
  PathSplit split;
};

class HeaderDivision : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(HeaderDivision, ChoosesByTheRule) {
  const DivisionCase& c = GetParam();
  Division division;
  ASSERT_TRUE(ChooseDivision(c.rest, division));
  // The blank belongs to neither path: in a/x.txt b/x.txt it is at 7, so the first path is
  // characters 0 to 6 and the second starts at 8.
  EXPECT_EQ(DecodePathField(c.rest.substr(0, division.blank)), c.path1);
  EXPECT_EQ(DecodePathField(c.rest.substr(division.blank + 1)), c.path2);
  EXPECT_EQ(division.split, c.split);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderDivision,
    ::testing::Values(DivisionCase{"one_blank", "a/x.txt b/x.txt", "a/x.txt", "b/x.txt", PathSplit::Unique},
                      DivisionCase{"pair_run_names_differ", "old.txt new.txt", "old.txt", "new.txt", PathSplit::Unique},
                      DivisionCase{"blanks_same_name", "my a/x y.txt my b/x y.txt", "my a/x y.txt", "my b/x y.txt",
                                   PathSplit::Paired},
                      // Two divisions end in the same name; the longer common ending wins.
                      DivisionCase{"longest_common_ending", "d/x y/x d/x y/x", "d/x y/x", "d/x y/x", PathSplit::Paired},
                      DivisionCase{"quoted_first", "\"a\\nb c\" a b/x", "a\nb c", "a b/x", PathSplit::Unique},
                      DivisionCase{"quoted_second", "a b/x \"a\\nb c\"", "a b/x", "a\nb c", PathSplit::Unique},
                      DivisionCase{"both_quoted", "\"x\\ty z\" \"w\\ty z\"", "x\ty z", "w\ty z", PathSplit::Unique},
                      // Written before control characters were quoted: raw ones still divide.
                      DivisionCase{"raw_control_old_engine", "a\tb c\td", "a\tb", "c\td", PathSplit::Unique},
                      DivisionCase{"no_rule_decides", "my old.txt my new.txt", "my old.txt", "my new.txt",
                                   PathSplit::Guessed},
                      // Blanks quoted: the one blank outside quotes divides.
                      DivisionCase{"quoted_blank_first", "\"a/x b/x\" c/x", "a/x b/x", "c/x", PathSplit::Unique},
                      DivisionCase{"quoted_blank_second", "c/x \"a/x b/x\"", "c/x", "a/x b/x", PathSplit::Unique},
                      DivisionCase{"quoted_c1", "\"a/x\\233y\" b/x", "a/x\x9by", "b/x", PathSplit::Unique},
                      // The same pair in a file written before blanks were quoted:
                      // read as before, a guess.
                      DivisionCase{"old_raw_blanks_guessed", "a/x b/x c/x", "a/x", "b/x c/x", PathSplit::Guessed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderDivision, NoBlankNoDivision) {
  Division division;
  EXPECT_FALSE(ChooseDivision("nothing", division));
  HeaderFields fields;
  // A single path still parses as a header, with None as its split; the result word Similar or the
  // mode utf8 fails the line.
  EXPECT_TRUE(ParseHeaderLine("=== Same (text): a", fields));
  EXPECT_EQ(fields.split, PathSplit::None);
  EXPECT_FALSE(ParseHeaderLine("=== Similar (text): a b", fields));
  EXPECT_FALSE(ParseHeaderLine("=== Same (utf8): a b", fields));
}

TEST(HeaderDivision, TheDiskDecidesAGuess) {
  testsupport::TempTree tree;
  // The file named my makes the first blank look right on its left side, so testing that side
  // alone could not settle the division.
  tree.Add({{"my old.txt", "1"}, {"my new.txt", "2"}, {"my", ""}});
  const std::string rest = tree.Path("my old.txt") + " " + tree.Path("my new.txt");
  Division division;
  ASSERT_TRUE(ChooseDivision(rest, division));
  ASSERT_EQ(division.split, PathSplit::Guessed);
  // Several divisions name existing files on one side; only one on both.
  RefineSplitOnDisk(rest, division);
  EXPECT_EQ(division.split, PathSplit::Unique);
  EXPECT_EQ(rest.substr(0, division.blank), tree.Path("my old.txt"));
}

TEST(HeaderDivision, ManyBlanksAndQuotes) {
  // Thousands of blanks, each after a quote that opens no quoted field.
  std::string path(4000, ' ');
  for (std::size_t i = 0; i < path.size(); i += 2) path[i] = '"';
  const std::string rest = "a/" + path + " b/" + path;
  Division division;
  ASSERT_TRUE(ChooseDivision(rest, division));
  // The dividing blank is at 4002, straight after the blank that ends the first path at 4001;
  // there both sides share the slash and all 4000 characters after it.
  EXPECT_EQ(rest.substr(0, division.blank), "a/" + path);
}

TEST(PathFieldQuoting, TheEngineWritesByTheSameRule) {
  // The engine keeps a copy of the rule of its own (it includes nothing of
  // the program): every header it writes is the one PathField gives.
  const std::vector<std::string> names = {"plain",
                                          "a b",
                                          "x\x9b"
                                          "2K",
                                          "x\xc2\x9b",
                                          "\xc3\x9b",
                                          "x\xe2\x80\xae",
                                          "x\xe2\x81\xa9",
                                          "x\xe2\x80\x8f",
                                          "\xe0\x80\x9b",
                                          "\xed\xa0\x80",
                                          "q\"x\\y",
                                          "\xff\xfe",
                                          "t\tn\nd\x7f",
                                          "x\xe2\x80"};
  testsupport::TempTree tree;
  const std::string output = tree.Path("out.txt");
  std::string expected;
  for (const std::string& name : names) {
    if (testsupport::WindowsCannotName(name)) continue;
    tree.Add({{"a/" + name, "1\n"}});
    const std::string path = tree.Path("a/" + name);
    recordtest::Compare(path, path, output, recordtest::kBinary);
    expected += "=== Same (binary): " + PathField(path) + " " + PathField(path) + "\n";
  }
  EXPECT_EQ(testsupport::ReadFile(output), expected);
}

}  // namespace
}  // namespace veltrane::records
