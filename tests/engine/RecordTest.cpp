// The output record: header lines, the unified diff, the binary listing,
// the merge distance, and appending.
#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "veltrane/engine.h"

using engine_test::MatchContents;
using engine_test::MatchPaths;
using engine_test::TempDir;

namespace {

// Checks the records the engine writes for a pair of files, byte for byte where the text is short
// and by search where it is long. The tests work in a temporary folder of their own, run two files
// through MatchContents or MatchPaths, and build the expected text from the same paths, because
// the header names both. Mode 0 asks for a text record with unified hunks, mode 1 for a binary one
// with sizes, offsets and byte values. Numbered supplies lines whose text is their own line
// number, so hunk headers can be read straight against the content.
std::string Numbered(int from, int to, const std::string& suffix = "") {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + suffix + "\n";
  return text;
}

TEST(TextRecord, ExactTextOfSmallCase) {
  TempDir dir;
  std::string one = Numbered(1, 12);
  std::string two = "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n11\n12\n13";
  auto outcome = MatchContents(dir, one, two, "", 0);
  EXPECT_EQ(outcome.result, 3);
  std::string p1 = dir.Path("one"), p2 = dir.Path("two");
  EXPECT_EQ(outcome.record, "=== Different (text): " + p1 + " " + p2 +
                                "\n"
                                "--- " +
                                p1 +
                                "\n"
                                "+++ " +
                                p2 +
                                "\n"
                                "@@ -2,7 +2,7 @@\n"
                                " 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
                                "@@ -10,3 +10,4 @@\n"
                                " 10\n 11\n 12\n+13\n"
                                "\\ No newline at end of file\n");
}

// The files differ in bytes, but a carriage return before a line feed does not count in text mode,
// so no diff lines may follow the header.
TEST(TextRecord, SamePairHasHeaderOnly) {
  TempDir dir;
  auto outcome = MatchContents(dir, "a\r\n", "a\n", "", 0);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.record, "=== Same (text): " + dir.Path("one") + " " + dir.Path("two") + "\n");
}

TEST(TextRecord, OpenErrorNamesReason) {
  TempDir dir;
  std::string existing = dir.Write("two", "x\n");
  auto outcome = MatchPaths(dir.Path("none"), existing, dir.Path("out"), "", 1);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.record, "=== File1 Open Err. (binary): " + dir.Path("none") + " " + existing +
                                "\nfile 1: No such file or directory\n");
}

// Comparison passes over the carriage return, yet the printed lines must still hold it, or the
// diff would not fit the file it describes.
TEST(TextRecord, RawLinesKeepTheirCarriageReturns) {
  TempDir dir;
  auto outcome = MatchContents(dir, "a\r\nb\r\n", "a\r\nc\r\n", "", 0);
  EXPECT_NE(outcome.record.find("@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"), std::string::npos) << outcome.record;
}

// Under "u" the lines A and a are equal, so they become one context line, printed as file 1 has it
// and not in a folded form.
TEST(TextRecord, IgnoredOptionsPrintRawLines) {
  TempDir dir;
  auto outcome = MatchContents(dir, "A\nx\n", "a\ny\n", "u", 0);
  EXPECT_EQ(outcome.result, 3);
  EXPECT_NE(outcome.record.find("@@ -1,2 +1,2 @@\n A\n-x\n+y\n"), std::string::npos) << outcome.record;
}

// The lone "# top" exists only in file 1, yet starts no hunk. The "# note" line sits next to the
// change from 10 to ten and is printed with it.
TEST(TextRecord, CommentOnlyLinesInsideHunkShownButNoHunkOfTheirOwn) {
  TempDir dir;
  std::string one = "# top\n" + Numbered(1, 20);
  std::string two = Numbered(1, 9) + "ten\n# note\n" + Numbered(11, 20);
  auto outcome = MatchContents(dir, one, two, "c#", 0);
  EXPECT_EQ(outcome.result, 3);
  // One hunk, around "10"; the comment line at the top is not shown.
  EXPECT_EQ(outcome.record.find("# top"), std::string::npos) << outcome.record;
  EXPECT_NE(outcome.record.find("-10\n+ten\n+# note\n"), std::string::npos) << outcome.record;
}

TEST(TextRecord, OutputIsAppended) {
  TempDir dir;
  std::string p1 = dir.Write("one", "a\n");
  std::string p2 = dir.Write("two", "a\n");
  std::string out = dir.Write("out.txt", "earlier\n");
  MatchPaths(p1, p2, out, "", 0);
  MatchPaths(p1, p2, out, "", 1);
  EXPECT_EQ(engine_test::ReadFile(out),
            "earlier\n=== Same (text): " + p1 + " " + p2 + "\n=== Same (binary): " + p1 + " " + p2 + "\n");
}

// Same-line count N: changes fewer than N kept lines apart share a hunk.
struct MergeCase {
  const char* name;
  // Values below 1 act as 1: with -5, two changes with no kept line between them still share a
  // hunk.
  int32_t sameLines;
  int gap;    // kept lines between the two changes
  int hunks;  // expected hunk count
};

class MergeDistance : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeDistance, HunkCount) {
  const MergeCase& c = GetParam();
  TempDir dir;
  std::string one = Numbered(1, 40);
  std::string two;
  for (int i = 1; i <= 40; ++i) {
    bool changed = i == 10 || i == 11 + c.gap;
    two += std::to_string(i) + (changed ? "x" : "") + "\n";
  }
  auto outcome = MatchContents(dir, one, two, "", 0, c.sameLines);
  int hunks = 0;
  // The leading line feed ties the match to a line start, so "@@ " inside a printed line is not
  // counted.
  for (size_t at = outcome.record.find("\n@@ "); at != std::string::npos; at = outcome.record.find("\n@@ ", at + 1))
    ++hunks;
  EXPECT_EQ(hunks, c.hunks) << outcome.record;
}

// The cases come in pairs on either side of the limit: gap N - 1 merges and gap N splits. The name
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeDistance,
    ::testing::Values(MergeCase{"default_gap6_merged", 7, 6, 1}, MergeCase{"default_gap7_split", 7, 7, 2},
                      MergeCase{"n1_adjacent_merged", 1, 0, 1}, MergeCase{"n1_gap1_split", 1, 1, 2},
                      MergeCase{"n0_counts_as_1", 0, 1, 2}, MergeCase{"negative_counts_as_1", -5, 0, 1},
                      MergeCase{"n3_gap2_merged", 3, 2, 1}, MergeCase{"n3_gap3_split", 3, 3, 2},
                      MergeCase{"n20_gap19_merged", 20, 19, 1}, MergeCase{"n20_gap20_split", 20, 20, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeDistance, SplitHunksShareTheKeptLinesBetween) {
  TempDir dir;
  std::string one = Numbered(1, 20);
  std::string two = Numbered(1, 9) + "x\n11\n12\ny\n" + Numbered(14, 20);
  auto outcome = MatchContents(dir, one, two, "", 0, 1);
  EXPECT_NE(outcome.record.find("@@ -7,5 +7,5 @@\n 7\n 8\n 9\n-10\n+x\n 11\n@@ -12,5 +12,5 @@\n 12\n-13\n+y\n 14\n"),
            std::string::npos)
      << outcome.record;
}

TEST(BinaryRecord, ListsFirstDifferencesAndCount) {
  TempDir dir;
  std::string one(100, 'a');
  std::string two = one;
  for (int i = 10; i < 60; ++i) two[i] = 'b';
  auto outcome = MatchContents(dir, one, two, "", 1);
  EXPECT_EQ(outcome.result, 3);
  std::string expected = "=== Different (binary): " + dir.Path("one") + " " + dir.Path("two") +
                         "\nsizes: 100 100\nfirst difference at offset: 10\n"
                         "differing bytes in the common length 100: 50\n";
  // All 50 differing bytes are counted, but only the first 32 are listed, offsets 10 to 41. The
  // values are hexadecimal: 61 is 'a' and 62 is 'b'.
  for (int i = 10; i < 42; ++i) expected += "offset " + std::to_string(i) + ": 61 62\n";
  EXPECT_EQ(outcome.record, expected);
}

// When the shorter file is a prefix of the longer, the first difference is the common length, here
// 3, and no byte is listed.
TEST(BinaryRecord, DifferentSizesEqualPrefix) {
  TempDir dir;
  auto outcome = MatchContents(dir, "abc", "abcdef", "", 1);
  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(engine_test::RecordBody(outcome.record),
            "sizes: 3 6\nfirst difference at offset: 3\ndiffering bytes in the common length 3: 0\n");
}

// The explicit lengths keep the zero bytes, at which a plain literal would end. Bytes past the
// common length are neither counted nor listed: in the second pair offsets 1 and 3 differ, while
// the fifth byte shows up only in the sizes.
TEST(BinaryRecord, DifferentSizesAndBytes) {
  TempDir dir;
  auto outcome = MatchContents(dir, std::string("\x00\x01\x02\xff", 4), std::string("\x00\x07", 2), "", 1);
  EXPECT_EQ(engine_test::RecordBody(outcome.record),
            "sizes: 4 2\nfirst difference at offset: 1\ndiffering bytes in the common length 2: 1\n"
            "offset 1: 01 07\n");
  auto second = MatchContents(dir, std::string("\x00\x01\x02\xff", 4), std::string("\x00\x07\x02\xfe\x09", 5), "", 1);
  EXPECT_EQ(engine_test::RecordBody(second.record),
            "sizes: 4 5\nfirst difference at offset: 1\ndiffering bytes in the common length 4: 2\n"
            "offset 1: 01 07\noffset 3: ff fe\n");
}

// Offsets must count from the start of the file and rise through the list, wherever the reading is
// divided. The last change is in the very last byte, so a tail left out would lower the count.
TEST(BinaryRecord, CountsDifferencesAcrossBlocksAndSlices) {
  TempDir dir;
  // Larger than one read block, differences far apart.
  std::string one(9 << 20, '\0');
  std::string two = one;
  two[5] = 1;
  two[(4 << 20) + 3] = 2;
  two[(9 << 20) - 1] = 3;
  auto outcome = MatchContents(dir, one, two, "", 1);
  EXPECT_NE(outcome.record.find("differing bytes in the common length 9437184: 3\n"
                                "offset 5: 00 01\noffset 4194307: 00 02\noffset 9437183: 00 03\n"),
            std::string::npos)
      << outcome.record;
}

}  // namespace
