// Without ignore options the text record, given to GNU patch with file 1,
// rebuilds file 2 byte for byte. The whole record goes to patch, header
// line included, which patch passes over as leading text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "EngineTestSupport.h"

using engine_test::TempDir;

namespace {

// One generated pair. lines is the length of file 1 alone, and edits is how many changes are tried
// on the copy that becomes file 2. The line end style is shared by both files, while each has its
// own flag for a missing final newline.
struct Shape {
  const char* name;
  unsigned seed;
  int lines;
  int edits;
  bool crlf;
  bool noFinalNewline1;
  bool noFinalNewline2;
  int32_t sameLines;
};

// Lines from a small vocabulary, so that equal lines repeat as in source.
std::vector<std::string> RandomLines(std::mt19937& random, int count) {
  static const char* const kWords[] = {"{",    "}",      "",     "return 0;", "int x;",
                                       "x++;", "if (x)", "else", "// note",   "call();"};
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    // About one line in four is numbered and so mostly distinct; the rest come from the ten words,
    // the empty line among them.
    if (random() % 4 == 0)
      lines.push_back("line " + std::to_string(random() % 1000));
    else
      lines.push_back(kWords[random() % 10]);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, bool crlf, bool noFinalNewline) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // Only the last line can go without its end: {"a", "b"} with crlf and noFinalNewline gives
    // "a\r\nb". An empty list gives an empty text either way.
    if (i + 1 < lines.size() || !noFinalNewline) text += crlf ? "\r\n" : "\n";
  }
  return text;
}

// The shell's exit status is 0 only when it finds patch on the search path.
bool HavePatch() { return std::system("command -v patch >/dev/null 2>&1") == 0; }

class PatchRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(PatchRoundTrip, PatchRebuildsFileTwo) {
  if (!HavePatch()) GTEST_SKIP() << "GNU patch is not installed";
  const Shape& s = GetParam();
  // One generator, seeded from the shape, drives both the lines and the edits, so a failing case
  // repeats exactly. Adding or reordering a draw changes the pairs of the existing seeds.
  std::mt19937 random(s.seed);
  std::vector<std::string> lines1 = RandomLines(random, s.lines);
  std::vector<std::string> lines2 = lines1;
  for (int e = 0; e < s.edits; ++e) {
    // at may equal the size, one past the last line. That lets an insertion append, while the
    // erase and change cases must test for it and then do nothing.
    size_t at = lines2.empty() ? 0 : random() % (lines2.size() + 1);
    switch (random() % 3) {
      case 0:
        if (at < lines2.size()) lines2.erase(lines2.begin() + static_cast<long>(at));
        break;
      case 1:
        // Just the first generated line goes in, so an insertion adds one line; the count is at
        // least 1, which keeps front() valid.
        lines2.insert(lines2.begin() + static_cast<long>(at), RandomLines(random, 1 + random() % 3).front());
        break;
      default:
        if (at < lines2.size()) lines2[at] += " changed";
        break;
    }
  }
  std::string one = Join(lines1, s.crlf, s.noFinalNewline1);
  std::string two = Join(lines2, s.crlf, s.noFinalNewline2);

  TempDir dir;
  auto outcome = engine_test::MatchContents(dir, one, two, "", 0, s.sameLines);
  // Edits can miss or cancel out, so the lines are compared here instead of assuming a difference.
  // Seed 101, with no edits, ends in this branch.
  if (lines1 == lines2) {
    // Equal lines: line ends alone do not make a difference.
    EXPECT_EQ(outcome.result, 0);
    return;
  }
  ASSERT_EQ(outcome.result, 3) << outcome.record;
  std::string patchFile = dir.Write("record.diff", outcome.record);
  std::string rebuilt = dir.Path("rebuilt");
  // File 1 is still in the folder as "one", where MatchContents wrote it. -o sends the result to
  // another file, and --batch keeps patch from waiting for an answer. The single quotes hold as
  // long as the folder path contains none.
  std::string command = "patch --batch --silent --no-backup-if-mismatch -o '" + rebuilt + "' '" + dir.Path("one") +
                        "' '" + patchFile + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << outcome.record;
  EXPECT_EQ(engine_test::ReadFile(rebuilt), two) << outcome.record;
}

// Gives 24 computed shapes, seeds 1 to 24, and four fixed ones for cases the formulas do not
// reach, such as an empty file 1 or CR LF together with missing final newlines.
std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  const int32_t distances[] = {7, 1, 3, 12};
  unsigned seed = 1;
  for (int round = 0; round < 4; ++round) {
    for (int variant = 0; variant < 6; ++variant) {
      // The remainders keep lines within 5 to 124 and edits within 1 to 9. Round 3, variant 5
      // gives seed 24, 5 + 166 % 120 = 51 lines, 1 + 8 % 9 = 9 edits and distances[0] = 7.
      Shape shape{"",
                  seed++,
                  5 + (round * 37 + variant * 11) % 120,
                  1 + (round + variant) % 9,
                  variant == 3,
                  variant == 1 || variant == 4,
                  variant == 2 || variant == 4,
                  distances[(round + variant) % 4]};
      shapes.push_back(shape);
    }
  }
  shapes.push_back({"", 100, 0, 3, false, false, false, 7});    // from an empty file
  shapes.push_back({"", 101, 4, 0, false, true, false, 7});     // newline added at the end only
  shapes.push_back({"", 102, 30, 40, false, false, false, 7});  // heavily edited
  shapes.push_back({"", 103, 200, 25, true, true, true, 2});    // CR LF, no final newlines
  return shapes;
}

// Test names must be unique within the suite, which the seed ensures, and the other parts show the
// shape in the test list: the last computed one is seed24_lines51_n7.
INSTANTIATE_TEST_SUITE_P(Generated, PatchRoundTrip, ::testing::ValuesIn(Shapes()), [](const auto& info) {
  const Shape& s = info.param;
  return "seed" + std::to_string(s.seed) + "_lines" + std::to_string(s.lines) + (s.crlf ? "_crlf" : "") +
         (s.noFinalNewline1 ? "_open1" : "") + (s.noFinalNewline2 ? "_open2" : "") + "_n" + std::to_string(s.sameLines);
});

// File 2 has no lines, so its side of the hunk header is +0,0: start 0, count 0. The record is
// checked as text, so this test runs without patch too.
TEST(PatchRoundTrip, ToEmptyFile) {
  TempDir dir;
  auto outcome = engine_test::MatchContents(dir, "a\nb\n", "", "", 0);
  ASSERT_EQ(outcome.result, 3);
  EXPECT_NE(outcome.record.find("@@ -1,2 +0,0 @@\n-a\n-b\n"), std::string::npos) << outcome.record;
}

TEST(PatchRoundTrip, LineEndChangeWithContentChangeIsExact) {
  // CR LF file 1, LF file 2 with one line changed: the record must carry
  // every line end so that patch gives LF lines.
  if (!HavePatch()) GTEST_SKIP() << "GNU patch is not installed";
  TempDir dir;
  // The changed b is what makes the pair different at all; with equal lines the result would be 0
  // and there would be no diff to apply.
  std::string one = "a\r\nb\r\nc\r\n", two = "a\nB\nc\n";
  auto outcome = engine_test::MatchContents(dir, one, two, "", 0);
  ASSERT_EQ(outcome.result, 3);
  std::string patchFile = dir.Write("record.diff", outcome.record);
  std::string command = "patch --batch --silent --no-backup-if-mismatch -o '" + dir.Path("rebuilt") + "' '" +
                        dir.Path("one") + "' '" + patchFile + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << outcome.record;
  EXPECT_EQ(engine_test::ReadFile(dir.Path("rebuilt")), two);
}

}  // namespace
