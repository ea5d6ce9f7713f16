// The lines of one record: kinds and line numbers checked against the
// compared files themselves, any stretch read back, search.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "RecordFiles.h"
#include "TempTree.h"
#include "records/RecordIndex.h"
#include "records/RecordLines.h"

namespace veltrane::recordtest {
namespace {

using records::LineKind;
using records::RecordLines;

// A pair compared into a fresh output file, its only record's lines found.
struct OneRecord {
  testsupport::TempTree tree;
  std::string path1 = tree.Path("one.txt"), path2 = tree.Path("two.txt"), output = tree.Path("out.txt");
  platform::ReadOnlyFile file;
  std::unique_ptr<RecordLines> lines;

  OneRecord(const std::string& content1, const std::string& content2, std::uint64_t budget = 0,
            const std::string& options = "") {
    WriteBytes(path1, content1);
    WriteBytes(path2, content2);
    Compare(path1, path2, output, kText, options);
    EXPECT_TRUE(file.Open(output).ok());
    std::uint64_t size = 0;
    file.Size(size);
    lines = std::make_unique<RecordLines>(file, 0, size, true);
    while (!lines->Scanned())
      if (!lines->Scan(budget).ok()) {
        ADD_FAILURE() << "the record cannot be read";
        break;
      }
  }
  std::vector<RecordLines::Line> All() {
    std::vector<RecordLines::Line> all;
    EXPECT_TRUE(lines->Read(0, static_cast<std::size_t>(lines->LineCount()), all, 1 << 20).ok());
    return all;
  }
};

struct PairCase {
  const char* name;
  std::string content1, content2;
};

class RecordLinesOfPairs : public ::testing::TestWithParam<PairCase> {};

// Every line of a hunk is the file line its number names; the body read
// back is the record's body.
TEST_P(RecordLinesOfPairs, NumbersNameTheFilesLines) {
  const PairCase& c = GetParam();
  OneRecord record(c.content1, c.content2);
  const std::vector<std::string> file1 = testsupport::Lines(c.content1), file2 = testsupport::Lines(c.content2);
  const std::vector<RecordLines::Line> all = record.All();
  const std::string body = testsupport::ReadFile(record.output);
  const std::vector<std::string> bodyLines = testsupport::Lines(body.substr(body.find('\n') + 1));
  ASSERT_EQ(all.size(), bodyLines.size());
  std::size_t context = 0, removed = 0, added = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const RecordLines::Line& line = all[i];
    EXPECT_EQ(line.text, bodyLines[i]) << i;
    EXPECT_EQ(line.index, i);
    const std::string content = line.text.empty() ? "" : std::string(line.text.substr(1));
    switch (line.kind) {
      case LineKind::Context:
        ++context;
        ASSERT_LE(line.oldNumber, file1.size());
        ASSERT_LE(line.newNumber, file2.size());
        EXPECT_EQ(file1[line.oldNumber - 1], content) << i;
        EXPECT_EQ(file2[line.newNumber - 1], content) << i;
        break;
      case LineKind::Removed:
        ++removed;
        ASSERT_LE(line.oldNumber, file1.size());
        EXPECT_EQ(file1[line.oldNumber - 1], content) << i;
        EXPECT_EQ(line.newNumber, 0u);
        break;
      case LineKind::Added:
        ++added;
        ASSERT_LE(line.newNumber, file2.size());
        EXPECT_EQ(file2[line.newNumber - 1], content) << i;
        EXPECT_EQ(line.oldNumber, 0u);
        break;
      case LineKind::OldFile:
        EXPECT_EQ(i, 0u);
        break;
      case LineKind::NewFile:
        EXPECT_EQ(i, 1u);
        break;
      case LineKind::Hunk:
      case LineKind::NoNewline:
        EXPECT_EQ(line.oldNumber + line.newNumber, 0u);
        break;
      case LineKind::Text:
        ADD_FAILURE() << "unexpected text line " << i << ": " << line.text;
    }
  }
  EXPECT_GT(removed + added, 0u);
  // Hunk headers, and nothing else, are listed as hunks.
  for (const std::uint64_t hunk : record.lines->Hunks()) EXPECT_EQ(all[hunk].kind, LineKind::Hunk);
  std::size_t hunks = 0;
  for (const auto& line : all) hunks += line.kind == LineKind::Hunk;
  EXPECT_EQ(record.lines->Hunks().size(), hunks);
}

std::string LongLines() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i % 97 == 5 ? std::string(200000, 'x') : "short") + std::to_string(i) + "\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(Pairs, RecordLinesOfPairs,
                         ::testing::Values(PairCase{"one_change", NumberedLines(20), NumberedLines(20, 10)},
                                           PairCase{"many_hunks", NumberedLines(2000), NumberedLines(2000, 37)},
                                           PairCase{"first_and_last", "a\nb\nc\n", "A\nb\nC\n"},
                                           PairCase{"inserted_at_start", "b\nc\n", "a\nb\nc\n"},
                                           PairCase{"file1_empty", "", "a\nb\n"}, PairCase{"file2_empty", "a\nb\n", ""},
                                           PairCase{"no_line_end", "a\nb\nc", "a\nb\nd"},
                                           PairCase{"crlf", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
                                           PairCase{"lines_that_look_like_file_lines", "-- a\n++ b\n@@ c\nkeep\n",
                                                    "--- a\n+++ b\n@@ -1 +1 @@\nkeep\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordLines, AnyStretchReadsAsTheWhole) {
  // Lines longer than a checkpoint's reach between short ones.
  const std::string one = LongLines();
  std::string two = one;
  two.replace(two.find("short50\n"), 8, "short50 changed\n");
  OneRecord record(one, two + "extra\n");
  std::vector<RecordLines::Line> all = record.All();
  // Texts are the record's own buffer's until the next read: keep copies.
  std::vector<std::string> texts;
  for (auto& line : all) texts.emplace_back(line.text);
  ASSERT_GT(all.size(), 10u);
  std::vector<RecordLines::Line> part;
  for (std::uint64_t first = 0; first < all.size(); first += 3) {
    ASSERT_TRUE(record.lines->Read(first, 5, part, 1 << 20).ok());
    ASSERT_EQ(part.size(), std::min<std::size_t>(5, all.size() - first));
    for (std::size_t k = 0; k < part.size(); ++k) {
      EXPECT_EQ(part[k].index, first + k);
      EXPECT_EQ(part[k].kind, all[first + k].kind);
      EXPECT_EQ(part[k].oldNumber, all[first + k].oldNumber);
      EXPECT_EQ(part[k].text.substr(0, 100), texts[first + k].substr(0, 100));
    }
  }
  // Shown lines are cut at the asked length and say so.
  ASSERT_TRUE(record.lines->Read(0, static_cast<std::size_t>(all.size()), part, 64).ok());
  for (const auto& line : part) EXPECT_LE(line.text.size(), 64u);
}

// A read that fails ends the scan, so that a reader going on until the
// record is scanned (the viewer between events, a hunk step) stops. Reads of
// /proc/self/mem at an address that is not mapped fail with EIO.
TEST(RecordLines, ReadErrorEndsTheScan) {
  platform::ReadOnlyFile file;
  if (!file.Open("/proc/self/mem").ok()) GTEST_SKIP() << "no /proc/self/mem on this system";
  RecordLines lines(file, 0, 1 << 20, false);
  EXPECT_FALSE(lines.Scan(4096).ok());
  EXPECT_TRUE(lines.Scanned());
  EXPECT_EQ(lines.LineCount(), 0u);
  std::vector<RecordLines::Line> read;
  EXPECT_FALSE(lines.Read(0, 10, read).ok() && !read.empty());
}

// A line of many megabytes is passed over slice by slice, so that the
// viewer stays responsive; the lines found are those of one scan.
TEST(RecordLines, LongLineIsScannedInSlices) {
  const std::string longLine(24 << 20, 'x');
  OneRecord whole("a\n" + longLine + "\nb\n", "a\n" + longLine + "\nB\n");
  const std::uint64_t size = std::filesystem::file_size(whole.output);
  RecordLines sliced(whole.file, 0, size, true);
  int scans = 0;
  while (!sliced.Scanned()) {
    ASSERT_TRUE(sliced.Scan(1 << 20).ok());
    ++scans;
  }
  EXPECT_GT(scans, 10);
  ASSERT_EQ(sliced.LineCount(), whole.lines->LineCount());
  std::vector<RecordLines::Line> got;
  ASSERT_TRUE(sliced.Read(0, static_cast<std::size_t>(sliced.LineCount()), got, 16).ok());
  std::vector<std::string> texts;
  for (const auto& line : got) texts.emplace_back(line.text);
  // The --- and +++ lines, cut at 16 bytes too, name the temporary folder.
  texts.erase(texts.begin(), texts.begin() + 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"@@ -1,3 +1,3 @@", " a", " xxxxxxxxxxxxxxx", "-b", "+B"}));
  EXPECT_TRUE(got[4].cut);
  EXPECT_EQ(got[6].newNumber, 3u);
}

TEST(RecordLines, ScanInSlicesGivesTheSame) {
  OneRecord whole(NumberedLines(3000), NumberedLines(3000, 7));
  OneRecord sliced(NumberedLines(3000), NumberedLines(3000, 7), 100);
  const auto a = whole.All(), b = sliced.All();
  ASSERT_EQ(a.size(), b.size());
  // The --- and +++ lines name files of two folders.
  for (std::size_t i = 2; i < a.size(); ++i) {
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_EQ(a[i].newNumber, b[i].newNumber);
  }
  EXPECT_EQ(whole.lines->Hunks(), sliced.lines->Hunks());
}

TEST(RecordLines, GrowsWithItsRecord) {
  OneRecord record(NumberedLines(500), NumberedLines(500, 20));
  const std::string bytes = testsupport::ReadFile(record.output);
  const auto expected = record.All();
  for (const std::size_t cut : {bytes.size() / 3, bytes.size() / 2 + 1, bytes.size() - 1}) {
    const std::string path = record.tree.Path("growing.txt");
    WriteBytes(path, bytes.substr(0, cut));
    platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open(path).ok());
    RecordLines lines(file, 0, cut, true);
    ASSERT_TRUE(lines.Scan().ok());
    AppendBytes(path, bytes.substr(cut));
    lines.Grow(bytes.size());
    ASSERT_TRUE(lines.Scan().ok());
    std::vector<RecordLines::Line> all;
    ASSERT_TRUE(lines.Read(0, static_cast<std::size_t>(lines.LineCount()), all, 1 << 20).ok());
    ASSERT_EQ(all.size(), expected.size()) << cut;
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].text, expected[i].text) << cut << " " << i;
  }
}

TEST(RecordLines, Find) {
  OneRecord record(NumberedLines(1000), NumberedLines(1000, 100));
  const auto all = record.All();
  RecordLines::Match match;
  platform::Status status;
  ASSERT_TRUE(record.lines->Find("line 500 changed", 0, true, match, status));
  EXPECT_EQ(all[match.line].text, "+line 500 changed");
  EXPECT_EQ(match.column, 1u);
  const std::uint64_t at500 = match.line;
  ASSERT_TRUE(record.lines->Find("changed", at500 + 1, true, match, status));
  EXPECT_EQ(all[match.line].text, "+line 600 changed");
  ASSERT_TRUE(record.lines->Find("changed", at500, false, match, status));
  EXPECT_EQ(all[match.line].text, "+line 400 changed");
  EXPECT_FALSE(record.lines->Find("changed", 0, false, match, status));
  EXPECT_FALSE(record.lines->Find("no such text", 0, true, match, status));
  // The record's own header line is not searched.
  EXPECT_FALSE(record.lines->Find("=== Different", 0, true, match, status));
}

// The search in steps, in a record of some megabytes (matches across the
// blocks it reads), in steps of every size: the line and column a reader
// of the lines would find, forward on from a line and then from the start,
// backward before it and then from the end.
TEST(RecordLines, SearchInSteps) {
  OneRecord record(NumberedLines(150000), NumberedLines(150000, 3));
  const auto all = record.All();
  const std::uint64_t total = all.size();
  ASSERT_GT(record.lines->End(), std::uint64_t{2} << 20);
  for (const std::string needle : {"changed", "line 14999", "ne 7", "=== Different", "not there", "0 c"}) {
    for (const std::uint64_t fromLine : {std::uint64_t{0}, std::uint64_t{1}, total / 2, total - 1, total, total + 5}) {
      for (const bool forward : {true, false}) {
        // What a reader of the lines finds.
        const std::uint64_t from = std::min(fromLine, total);
        std::int64_t line = -1;
        std::size_t column = 0;
        auto holds = [&](std::uint64_t i) { return all[i].text.find(needle) != std::string_view::npos; };
        if (forward) {
          for (std::uint64_t i = from; i < total && line < 0; ++i)
            if (holds(i)) line = static_cast<std::int64_t>(i);
          for (std::uint64_t i = 0; i < from && line < 0; ++i)
            if (holds(i)) line = static_cast<std::int64_t>(i);
          if (line >= 0) column = all[static_cast<std::size_t>(line)].text.find(needle);
        } else {
          for (std::uint64_t i = from; i > 0 && line < 0; --i)
            if (holds(i - 1)) line = static_cast<std::int64_t>(i - 1);
          for (std::uint64_t i = total; i > from && line < 0; --i)
            if (holds(i - 1)) line = static_cast<std::int64_t>(i - 1);
          if (line >= 0) column = all[static_cast<std::size_t>(line)].text.rfind(needle);
        }
        for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{300000}}) {
          RecordLines::Search search(needle, fromLine, forward);
          int steps = 0;
          while (search.state() == RecordLines::Search::State::Running) {
            record.lines->Continue(search, budget);
            ++steps;
          }
          const std::string what =
              needle + " " + std::to_string(fromLine) + (forward ? " forward " : " backward ") + std::to_string(budget);
          ASSERT_TRUE(search.status().ok()) << what;
          // A byte's budget reads one block a step: a search of the whole record takes several.
          if (budget == 1 && line < 0) {
            EXPECT_GT(steps, 2) << what;
          }
          if (line < 0) {
            EXPECT_EQ(search.state(), RecordLines::Search::State::Absent) << what;
            continue;
          }
          ASSERT_EQ(search.state(), RecordLines::Search::State::Found) << what;
          EXPECT_EQ(search.match().line, static_cast<std::uint64_t>(line)) << what;
          EXPECT_EQ(search.match().column, column) << what;
        }
      }
    }
  }
  // Lines still to be found are found first, in steps too.
  std::uint64_t size = 0;
  record.file.Size(size);
  RecordLines fresh(record.file, 0, size, true);
  RecordLines::Search search("line 149999", 0, true);
  int steps = 0;
  while (search.state() == RecordLines::Search::State::Running) {
    fresh.Continue(search, 1 << 16);
    ++steps;
  }
  ASSERT_EQ(search.state(), RecordLines::Search::State::Found);
  EXPECT_GT(steps, 10);
  EXPECT_EQ(all[search.match().line].text.substr(search.match().column, 11), "line 149999");
}

}  // namespace
}  // namespace veltrane::recordtest
