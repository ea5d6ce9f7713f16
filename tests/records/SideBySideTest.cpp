// Both files side by side: the two columns are the two files line for line,
// and files that changed since the run are refused with the reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "RecordFiles.h"
#include "TempTree.h"
#include "records/SideBySide.h"

namespace veltrane::recordtest {
namespace {

using records::SideBySide;

using testsupport::Lines;

// One comparison ready to be checked: two files in folders of their own, the record that Compare
// wrote for them, and that record's open file. The tree comes first because the paths are built
// from it, and the file, declared after it, is destroyed before it.
struct Pair {
  testsupport::TempTree tree;
  std::string path1 = tree.Path("a/x.txt"), path2 = tree.Path("b/x.txt"), output = tree.Path("out.txt");
  platform::ReadOnlyFile file;
  std::uint64_t size = 0;

  // The comparison runs here, so whatever a test does to the files afterwards counts as a change
  // since the run. Failures are reported without stopping because gtest's fatal assertions cannot
  // be used in a constructor.
  Pair(const std::string& content1, const std::string& content2, const std::string& options = "") {
    tree.Add({{"a/x.txt", content1}, {"b/x.txt", content2}});
    EXPECT_EQ(Compare(path1, path2, output, kText, options), 3);
    EXPECT_TRUE(file.Open(output).ok());
    file.Size(size);
  }
  // Paths and size are taken at the time of the call, so a test first alters the files or the size
  // and then calls this. It steps until the state is Ready or Refused.
  std::unique_ptr<SideBySide> Check(std::uint64_t budget = 0) {
    auto side = std::make_unique<SideBySide>(file, 0, size, path1, path2);
    for (int steps = 0; side->Step(budget) == SideBySide::State::Checking; ++steps)
      if (steps > 1'000'000) ADD_FAILURE() << "the check does not end";
    return side;
  }
};

// Options go to the comparison. When they are not empty, unchanged rows may hold different texts.
struct SideCase {
  const char* name;
  std::string content1, content2;
  std::string options;
};

class SideBySideOfPairs : public ::testing::TestWithParam<SideCase> {};

// Rebuilds both files from the rows alone and compares them with the contents written, once for
// each checking budget.
TEST_P(SideBySideOfPairs, ColumnsAreTheFiles) {
  const SideCase& c = GetParam();
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{50}}) {
    Pair pair(c.content1, c.content2, c.options);
    const auto side = pair.Check(budget);
    ASSERT_EQ(side->state(), SideBySide::State::Ready) << side->Refusal();
    std::vector<SideBySide::Row> shown;
    ASSERT_TRUE(side->Rows(0, static_cast<std::size_t>(side->RowCount()), shown, 1 << 20).ok());
    ASSERT_EQ(shown.size(), side->RowCount());
    // Texts are the side's own buffers' until the next read: keep copies.
    struct Copy {
      SideBySide::Side left, right;
      bool changed;
      std::string leftText, rightText;
    };
    std::vector<Copy> rows;
    for (const auto& row : shown)
      rows.push_back({row.left, row.right, row.changed, std::string(row.left.text), std::string(row.right.text)});
    // Points the texts at the copies only once the vector is full: growing it moves the strings,
    // and a view of a short string would be left dangling.
    for (auto& row : rows) row.left.text = row.leftText, row.right.text = row.rightText;
    std::vector<std::string> left, right;
    // A number of 0 means that the row has no line on that side. The others must run from 1
    // without a gap: with file 1 empty and file 2 "a\nb\n", the right numbers are 1 and 2 and the
    // left list stays empty.
    std::uint64_t expect1 = 1, expect2 = 1;
    for (const Copy& row : rows) {
      if (row.left.number != 0) {
        EXPECT_EQ(row.left.number, expect1++);
        left.emplace_back(row.left.text);
      }
      if (row.right.number != 0) {
        EXPECT_EQ(row.right.number, expect2++);
        right.emplace_back(row.right.text);
      }
      if (!row.changed) {
        EXPECT_TRUE(row.left.number != 0 && row.right.number != 0);
        // Under options the two sides of an unchanged row may differ, as "Keep" and "KEEP" do in
        // ignore_case.
        if (c.options.empty()) {
          EXPECT_EQ(row.left.text, row.right.text);
        }
      } else {
        EXPECT_TRUE(row.left.number != 0 || row.right.number != 0);
      }
    }
    EXPECT_EQ(left, Lines(c.content1));
    EXPECT_EQ(right, Lines(c.content2));
    // Reading rows a few at a time gives the same.
    std::vector<SideBySide::Row> few;
    // Reads of three rows in steps of two overlap by one row, so a row is also read from different
    // starting points.
    for (std::uint64_t first = 0; first < rows.size(); first += 2) {
      ASSERT_TRUE(side->Rows(first, 3, few, 1 << 20).ok());
      for (std::size_t k = 0; k < few.size(); ++k) {
        EXPECT_EQ(few[k].left.number, rows[first + k].left.number);
        EXPECT_EQ(few[k].right.text, rows[first + k].right.text);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SideBySideOfPairs,
    ::testing::Values(SideCase{"one_change", NumberedLines(40), NumberedLines(40, 20), ""},
                      SideCase{"many_changes", NumberedLines(3000), NumberedLines(3000, 13), ""},
                      SideCase{"first_and_last", "a\nb\nc\n", "A\nb\nC\n", ""},
                      SideCase{"more_added_than_removed", NumberedLines(30), "x\ny\nz\n" + NumberedLines(30), ""},
                      SideCase{"file1_empty", "", "a\nb\n", ""}, SideCase{"file2_empty", "a\nb\n", "", ""},
                      SideCase{"no_line_end", "a\nb\nc", "a\nb\nd", ""},
                      SideCase{"crlf", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n", ""},
                      // Context lines come from file 1; file 2's differ in case.
                      SideCase{"ignore_case", "Keep\nA\nkeep\nlast\n", "KEEP\nB\nKEEP\nlast\n", "u"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Edit(std::string text, const std::string& line) {
  text.replace(text.find(line), line.size(), "edited\n");
  return text;
}

TEST(SideBySide, RefusesFilesChangedSinceTheRun) {
  struct Change {
    const char* what;
    std::function<void(Pair&)> apply;
    std::string reason;
  };
  const std::vector<Change> changes = {
      {"file 1 edited in a hunk", [](Pair& p) { WriteBytes(p.path1, Edit(NumberedLines(40), "line 18\n")); }, "File 1"},
      {"file 2 edited where it differs",
       [](Pair& p) { WriteBytes(p.path2, Edit(NumberedLines(40, 20), "line 20 changed\n")); }, "File 2"},
      {"file 2 gained a line", [](Pair& p) { AppendBytes(p.path2, "more\n"); }, "File 1"},
      {"file 1 lost its end", [](Pair& p) { std::filesystem::resize_file(p.path1, 20); }, "File 1"},
      {"file 2 deleted", [](Pair& p) { std::filesystem::remove(p.path2); }, "cannot be opened"},
      {"record cut short", [](Pair& p) { p.size -= 20; }, "cut short"},
  };
  for (const Change& change : changes) {
    Pair pair(NumberedLines(40), NumberedLines(40, 20));
    change.apply(pair);
    const auto side = pair.Check();
    EXPECT_EQ(side->state(), SideBySide::State::Refused) << change.what;
    EXPECT_NE(side->Refusal().find(change.reason), std::string::npos) << change.what << ": " << side->Refusal();
  }
}

TEST(SideBySide, EditOutsideTheHunksIsShownAsAChange) {
  Pair pair(NumberedLines(40), NumberedLines(40, 20));
  WriteBytes(pair.path1, Edit(NumberedLines(40), "line 2\n"));
  const auto side = pair.Check();
  ASSERT_EQ(side->state(), SideBySide::State::Ready) << side->Refusal();
  std::vector<SideBySide::Row> rows;
  ASSERT_TRUE(side->Rows(1, 1, rows).ok());
  EXPECT_EQ(rows[0].left.text, "edited");
  EXPECT_EQ(rows[0].right.text, "line 2");
  EXPECT_TRUE(rows[0].changed);
}

TEST(SideBySide, StepsFromChangeToChange) {
  Pair pair(NumberedLines(100), NumberedLines(100, 25));
  const auto side = pair.Check();
  ASSERT_EQ(side->state(), SideBySide::State::Ready);
  std::vector<std::uint64_t> starts;
  // Each call must return a row past the one given, or the row count when no change is left, which
  // ends the loop.
  for (std::uint64_t row = 0; (row = side->NextChange(row, true)) < side->RowCount();) starts.push_back(row);
  // Lines 25, 50, 75 and 100 changed: a change each.
  ASSERT_EQ(starts.size(), 4u);
  std::vector<SideBySide::Row> rows;
  side->Rows(starts[0], 1, rows);
  EXPECT_EQ(rows[0].left.number, 25u);
  EXPECT_EQ(side->NextChange(starts[1], false), starts[0]);
  // The row count also means "none" when going backward.
  EXPECT_EQ(side->NextChange(starts[0], false), side->RowCount());
  EXPECT_EQ(side->RowOfLine1(50), starts[1]);
}

}  // namespace
}  // namespace veltrane::recordtest
