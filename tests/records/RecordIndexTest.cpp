// The record index on output files written by the real engine, whole,
// in slices, growing, cut short, and on other programs' diffs.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string_view>

#include "PosixOnWindows.h"
#include "RecordFiles.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "records/LineStream.h"
#include "records/RecordIndex.h"

namespace veltrane::recordtest {
namespace {

using records::PathSplit;
using records::RecordKind;
using records::RecordMode;

// One pair of each kind and mode, in one output file.
struct Kinds {
  testsupport::TempTree tree;
  std::string output = tree.Path("out.txt");
  std::vector<Indexed> expected;

  Kinds() {
    tree.Add({{"a/same.txt", "x\ny\n"},
              {"b/same.txt", "x\ny\n"},
              {"a/diff.txt", NumberedLines(30)},
              {"b/diff.txt", NumberedLines(30, 10)},
              {"a/only.txt", "1\n"},
              {"b/gone.bin", ""},
              {"a/same.bin", "\x01\x02"},
              {"b/same.bin", "\x01\x02"},
              {"a/diff.bin", "\x01\x02\x03"},
              {"b/diff.bin", "\x01\x09\x03\x04"}});
    Add("same.txt", "same.txt", kText, RecordKind::Same);
    Add("diff.txt", "diff.txt", kText, RecordKind::Different);
    Add("only.txt", "only.txt", kText, RecordKind::File2OpenError);
    Add("gone.bin", "gone.bin", kBinary, RecordKind::File1OpenError);
    Add("same.bin", "same.bin", kBinary, RecordKind::Same);
    Add("diff.bin", "diff.bin", kBinary, RecordKind::Different);
  }
  void Add(const std::string& name1, const std::string& name2, Mode mode, RecordKind kind) {
    const std::string path1 = tree.Path("a/" + name1), path2 = tree.Path("b/" + name2);
    Compare(path1, path2, output, mode);
    expected.push_back({kind, mode == kBinary ? RecordMode::Binary : RecordMode::Text, PathSplit::None, path1, path2});
  }
};

void ExpectSame(const std::vector<Indexed>& got, const std::vector<Indexed>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, expected[i].kind) << i;
    EXPECT_EQ(got[i].mode, expected[i].mode) << i;
    EXPECT_EQ(got[i].path1, expected[i].path1) << i;
    EXPECT_EQ(got[i].path2, expected[i].path2) << i;
  }
}

TEST(RecordIndex, EveryKindAndMode) {
  Kinds kinds;
  const std::vector<Indexed> got = IndexWhole(kinds.output);
  ExpectSame(got, kinds.expected);
  // Records follow each other without gaps, the last to the file's end.
  const std::string bytes = testsupport::ReadFile(kinds.output);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().offset, 0u);
  for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].end, got[i + 1].offset);
  EXPECT_EQ(got.back().end, bytes.size());
  for (const Indexed& record : got) EXPECT_EQ(bytes.substr(record.offset, 4), "=== ");
  // The text difference gives its paths on its own lines.
  EXPECT_EQ(got[1].split, PathSplit::Exact);
}

class IndexInSlices : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(IndexInSlices, GivesWhatOnePassGives) {
  Kinds kinds;
  ExpectSame(IndexWhole(kinds.output, GetParam()), kinds.expected);
}

INSTANTIATE_TEST_SUITE_P(Budgets, IndexInSlices, ::testing::Values(1, 7, 64, 1000),
                         [](const auto& info) { return "SlicesOf" + std::to_string(info.param) + "Bytes"; });

struct NameCase {
  const char* name;
  std::string file1, file2;  // names in a/ and b/
};

class IndexNames : public ::testing::TestWithParam<NameCase> {};

// Each name in a folder-run pair (same name both sides) and in every mode
// and kind; paths come back byte for byte and the pair is found.
TEST_P(IndexNames, ReadBackExactly) {
  const NameCase& c = GetParam();
  if (testsupport::WindowsCannotName(c.file1) || testsupport::WindowsCannotName(c.file2))
    VELTRANE_SKIP_ON_WINDOWS("Windows names cannot hold control characters, quotes or bytes that are not UTF-8");
  testsupport::TempTree tree;
  tree.Add({{"a/" + c.file1, "1\n2\n"}, {"b/" + c.file2, "1\n3\n"}});
  const std::string output = tree.Path("out.txt");
  const std::string path1 = tree.Path("a/" + c.file1), path2 = tree.Path("b/" + c.file2);
  // A partner missing in a folder run has the same name.
  const std::string missing = tree.Path("b/gone/" + c.file2);
  Compare(path1, path2, output, kText);
  Compare(path1, path2, output, kBinary);
  Compare(path1, path1, output, kText);
  Compare(path1, missing, output, kText);
  Compare(missing, path1, output, kBinary);
  const std::string bytes = testsupport::ReadFile(output);
  if (c.file1.find('\n') != std::string::npos && bytes.find("=== Different (text): " + path1) == 0)
    GTEST_SKIP() << "the engine writes control characters in names raw";
  const std::vector<Indexed> got = IndexWhole(output);
  ASSERT_EQ(got.size(), 5u);
  const std::pair<std::string, std::string> pairs[] = {
      {path1, path2}, {path1, path2}, {path1, path1}, {path1, missing}, {missing, path1}};
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(output).ok());
  records::RecordIndex index(file);
  index.Update();
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i].path1, pairs[i].first) << i;
    EXPECT_EQ(got[i].path2, pairs[i].second) << i;
    EXPECT_NE(got[i].split, PathSplit::Guessed) << i;
  }
  EXPECT_EQ(index.FindPair(path1, missing), 3u);
  EXPECT_EQ(index.FindPair(missing, path1), 4u);
  EXPECT_EQ(index.FindPair(path1, path2, 1), 1u);
  EXPECT_EQ(index.FindPair(path2, path1), index.Count());
}

INSTANTIATE_TEST_SUITE_P(
    Names, IndexNames,
    ::testing::Values(NameCase{"blanks", "my file.txt", "my file.txt"}, NameCase{"blank_at_ends", " x.txt ", " x.txt "},
                      NameCase{"quotes", "\"quoted\".txt", "\"quoted\".txt"},
                      NameCase{"escape_lookalike", "\"a\\nb\" c.txt", "\"a\\nb\" c.txt"},
                      NameCase{"commas", "a, b,c.txt", "a, b,c.txt"},
                      NameCase{"header_lookalike", "x.txt === Same (text): y z", "x.txt === Same (text): y z"},
                      NameCase{"invalid_utf8", "\xff\xfe name.txt", "\xff\xfe name.txt"},
                      NameCase{"line_break", "evil.txt\n=== Same (text): a_x b_x",
                               "evil.txt\n=== Same (text): a_x b_x"},
                      NameCase{"tab", "t\tab.txt", "t\tab.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordIndex, QuotedNamesReadBack) {
  // Names with control characters as records quote them: a line break that
  // would otherwise forge a header, a tab.
  const std::string evil1 = "a/evil.txt\n=== Same (text): x y", evil2 = "b/evil.txt\n=== Same (text): x y";
  const std::string q1 = "\"a/evil.txt\\n=== Same (text): x y\"", q2 = "\"b/evil.txt\\n=== Same (text): x y\"";
  testsupport::TempTree tree;
  WriteBytes(tree.Path("out.txt"), "=== Different (text): " + q1 + " " + q2 + "\n--- " + q1 + "\n+++ " + q2 +
                                       "\n@@ -1,1 +1,1 @@\n-1\n+2\n=== File2 Open Err. (binary): \"a/t\\tx y\" b/t x\n"
                                       "file 2: No such file or directory\n");
  const std::vector<Indexed> got = IndexWhole(tree.Path("out.txt"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path1, evil1);
  EXPECT_EQ(got[0].path2, evil2);
  EXPECT_EQ(got[0].split, PathSplit::Exact);
  EXPECT_EQ(got[1].path1, "a/t\tx y");
  EXPECT_EQ(got[1].path2, "b/t x");
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(tree.Path("out.txt")).ok());
  records::RecordIndex index(file);
  index.Update();
  EXPECT_EQ(index.FindPair(evil1, evil2), 0u);
  EXPECT_EQ(index.FindPair("a/t\tx y", "b/t x"), 1u);
}

TEST(RecordIndex, PairRunOfNamesWithBlanksInAnOldFile) {
  // Written before blanks were quoted: two files of different names with
  // blanks, where no rule of the header decides, the disk does.
  testsupport::TempTree tree;
  tree.Add({{"my old.txt", "1\n"}, {"my new.txt", "1\n"}, {"my", ""}});
  const std::string output = tree.Path("out.txt");
  WriteBytes(output, "=== Same (text): " + tree.Path("my old.txt") + " " + tree.Path("my new.txt") + "\n");
  const std::vector<Indexed> got = IndexWhole(output);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].split, PathSplit::Guessed);
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(output).ok());
  records::RecordIndex index(file);
  index.Update();
  EXPECT_EQ(index.FindPair(tree.Path("my old.txt"), tree.Path("my new.txt")), 0u);
}

struct PairCase {
  const char* name;
  std::string file1, file2;  // in the temporary folder
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class IndexPairs : public ::testing::TestWithParam<PairCase> {};

// Two paths that do not end alike, blanks in either: the header alone must
// name them, in every mode and kind (a binary record has no --- and +++
// lines to go by), whether or not the files are still there.
TEST_P(IndexPairs, HeaderNamesBothPathsExactly) {
  const PairCase& c = GetParam();
  if (testsupport::WindowsCannotName(c.file1) || testsupport::WindowsCannotName(c.file2))
    VELTRANE_SKIP_ON_WINDOWS("Windows names cannot hold control characters or bytes that are not UTF-8");
  testsupport::TempTree tree;
  tree.Add({{c.file1, "1\n2\n"}, {c.file2, "1\n3\n"}});
  const std::string output = tree.Path("out.txt");
  const std::string path1 = tree.Path(c.file1), path2 = tree.Path(c.file2);
  Compare(path1, path2, output, kBinary);
  Compare(path1, path2, output, kText);
  Compare(path1, path1, output, kBinary);
  Compare(path1, tree.Path("gone"), output, kBinary);
  std::filesystem::remove(path1);
  std::filesystem::remove(path2);
  const std::vector<Indexed> got = IndexWhole(output);
  ASSERT_EQ(got.size(), 4u);
  const std::pair<std::string, std::string> pairs[] = {
      {path1, path2}, {path1, path2}, {path1, path1}, {path1, tree.Path("gone")}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].path1, pairs[i].first) << i;
    EXPECT_EQ(got[i].path2, pairs[i].second) << i;
    EXPECT_TRUE(got[i].split == PathSplit::Exact || got[i].split == PathSplit::Unique) << i;
  }
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(output).ok());
  records::RecordIndex index(file);
  index.Update();
  EXPECT_EQ(index.FindPair(path1, path2), 0u);
  EXPECT_EQ(index.FindPair(path1, path1), 2u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, IndexPairs,
                         ::testing::Values(PairCase{"blank_in_a_folder_of_the_first", "a/x b/x", "c/x"},
                                           PairCase{"blank_in_a_folder_of_the_second", "c/x", "a/x b/x"},
                                           PairCase{"blanks_in_both_names", "my old.txt", "my new.txt"},
                                           PairCase{"blank_before_a_quote", "a/x \"y\" z", "b/w"},
                                           PairCase{"blank_and_c1_control", "a/x\x9b y", "b/x y"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordIndex, GrowingFile) {
  // The file as a running compare leaves it between two reloads: a record
  // cut anywhere, even inside its header line, or between a text
  // difference's header and the --- and +++ lines that divide it. What the
  // viewer showed of it meanwhile (the paths divided) does not stay.
  Kinds kinds;
  const std::string bytes = testsupport::ReadFile(kinds.output);
  const std::string growing = kinds.tree.Path("growing.txt");
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    WriteBytes(growing, bytes.substr(0, cut));
    platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open(growing).ok());
    records::RecordIndex index(file);
    ASSERT_TRUE(index.Update().reachedEnd);
    const std::size_t before = index.Count();
    Entries(index);
    AppendBytes(growing, bytes.substr(cut));
    const records::RecordIndex::Pass pass = index.Update();
    ASSERT_TRUE(pass.reachedEnd);
    EXPECT_LE(pass.firstChanged, before) << cut;
    const std::vector<Indexed> got = Entries(index);
    ExpectSame(got, kinds.expected);
    ASSERT_GT(got.size(), 1u);
    EXPECT_EQ(got[1].split, PathSplit::Exact) << cut;
    if (HasFailure()) FAIL() << "cut at " << cut;
  }
}

TEST(RecordIndex, FileThatShrinksIsIndexedAnew) {
  Kinds kinds;
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(kinds.output).ok());
  records::RecordIndex index(file);
  index.Update();
  std::filesystem::resize_file(kinds.output, 10);
  EXPECT_TRUE(index.Update().fileShrank);
  index.Reset();
  EXPECT_TRUE(index.Update().reachedEnd);
  EXPECT_EQ(index.Count(), 1u);
}

// A folder run of many text differences, written again into the same file
// (cut to nothing, the same inode, the engine appending anew) as a run of
// the same comparison again, or of another, would write it.
struct Rerun {
  static constexpr int kPairs = 60;
  testsupport::TempTree tree;
  std::string output = tree.Path("out.txt");

  Rerun() {
    for (int i = 0; i < kPairs; ++i)
      tree.Add({{"a/" + Name(i), NumberedLines(20)}, {"b/" + Name(i), NumberedLines(20, 5)}});
    tree.Add({{"a/extra.txt", "e\n"}, {"b/extra.txt", "f\n"}});
    Write(0, kPairs);
  }
  static std::string Name(int i) { return "p" + std::to_string(100 + i) + ".txt"; }
  std::string A(int i) { return tree.Path("a/" + Name(i)); }
  std::string B(int i) { return tree.Path("b/" + Name(i)); }
  void Write(int from, int to) {
    for (int i = from; i < to; ++i) Compare(A(i), B(i), output, kText);
  }
  void Extra() { Compare(tree.Path("a/extra.txt"), tree.Path("b/extra.txt"), output, kText); }
  void CutToNothing() { std::filesystem::resize_file(output, 0); }
  // The pair's second file with other letters: its record is as long as before.
  void Change(int i) {
    std::string text = NumberedLines(20, 5);
    for (std::size_t at = text.find("changed"); at != std::string::npos; at = text.find("changed", at))
      text.replace(at, 7, "CHANGED");
    WriteBytes(B(i), text);
  }
};

struct RewriteCase {
  const char* name;
  void (*rewrite)(Rerun&);
  bool told;  // the index must say the file changed other than by growing
};

std::ostream& operator<<(std::ostream& out, const RewriteCase& c) { return out << c.name; }

class IndexRewrittenFile : public ::testing::TestWithParam<RewriteCase> {};

// Indexed, rewritten in place, indexed on: a file that only grew goes on
// from where it was; any other is told, and indexed anew is the new file's.
TEST_P(IndexRewrittenFile, ToldOrGrown) {
  const RewriteCase& c = GetParam();
  Rerun run;
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(run.output).ok());
  records::RecordIndex index(file);
  ASSERT_TRUE(index.Update().reachedEnd);
  ASSERT_EQ(index.Count(), std::size_t{Rerun::kPairs});
  ASSERT_EQ(index.KindOf(0), RecordKind::Different);
  Entries(index);
  const std::uint64_t sizeBefore = std::filesystem::file_size(run.output);
  c.rewrite(run);
  ASSERT_EQ(platform::IdentityOf(run.output), file.Identity()) << "rewritten in place";
  const std::uint64_t sizeAfter = std::filesystem::file_size(run.output);
  if (std::string_view(c.name).starts_with("same length")) {
    ASSERT_EQ(sizeAfter, sizeBefore);
  }

  records::RecordIndex::Pass pass = index.Update();
  ASSERT_TRUE(pass.status.ok()) << pass.status.description;
  EXPECT_EQ(pass.FileChanged(), c.told);
  EXPECT_EQ(pass.fileShrank, sizeAfter < sizeBefore);
  if (pass.FileChanged()) {
    // Nothing of the old file is handed out meanwhile.
    EXPECT_FALSE(pass.reachedEnd);
    index.Reset();
    pass = index.Update();
  }
  EXPECT_TRUE(pass.reachedEnd);
  const std::vector<Indexed> got = Entries(index), fresh = IndexWhole(run.output);
  ExpectSame(got, fresh);
  for (std::size_t i = 0; i < got.size() && i < fresh.size(); ++i) {
    EXPECT_EQ(got[i].offset, fresh[i].offset) << i;
    EXPECT_EQ(got[i].end, fresh[i].end) << i;
  }
  // Looked at again without a change: nothing to tell.
  EXPECT_FALSE(index.Update().FileChanged());
}

INSTANTIATE_TEST_SUITE_P(Rewrites, IndexRewrittenFile,
                         ::testing::Values(RewriteCase{"shorter",
                                                       [](Rerun& r) {
                                                         r.CutToNothing();
                                                         r.Write(0, Rerun::kPairs / 2);
                                                       },
                                                       true},
                                           RewriteCase{"same length, other bytes at the start",
                                                       [](Rerun& r) {
                                                         r.Change(0);
                                                         r.CutToNothing();
                                                         r.Write(0, Rerun::kPairs);
                                                       },
                                                       true},
                                           RewriteCase{"same length, other bytes at the end",
                                                       [](Rerun& r) {
                                                         r.Change(Rerun::kPairs - 1);
                                                         r.CutToNothing();
                                                         r.Write(0, Rerun::kPairs);
                                                       },
                                                       true},
                                           RewriteCase{"longer, another start",
                                                       [](Rerun& r) {
                                                         r.CutToNothing();
                                                         r.Extra();
                                                         r.Write(0, Rerun::kPairs);
                                                       },
                                                       true},
                                           RewriteCase{"longer, the last record other",
                                                       [](Rerun& r) {
                                                         r.Change(Rerun::kPairs - 1);
                                                         r.CutToNothing();
                                                         r.Write(0, Rerun::kPairs);
                                                         r.Extra();
                                                       },
                                                       true},
                                           RewriteCase{"grown at its end", [](Rerun& r) { r.Extra(); }, false},
                                           RewriteCase{"written again the same, and more",
                                                       [](Rerun& r) {
                                                         r.CutToNothing();
                                                         r.Write(0, Rerun::kPairs);
                                                         r.Extra();
                                                       },
                                                       false}),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) {
                           std::string name;
                           for (const char c : std::string_view(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(RecordIndex, LastRecordWithoutLineEnd) {
  Kinds kinds;
  std::string bytes = testsupport::ReadFile(kinds.output);
  ASSERT_EQ(bytes.back(), '\n');
  bytes.pop_back();
  WriteBytes(kinds.output, bytes);
  ExpectSame(IndexWhole(kinds.output), kinds.expected);
  // A same record, header only, with no line end either.
  testsupport::TempTree tree;
  WriteBytes(tree.Path("one.txt"), "=== Same (text): a/x b/x");
  const std::vector<Indexed> got = IndexWhole(tree.Path("one.txt"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, RecordKind::Same);
  EXPECT_EQ(got[0].path2, "b/x");
}

TEST(RecordIndex, BodyLinesNeverStartRecords) {
  // Content that looks like headers and file lines inside diffs and listings.
  testsupport::TempTree tree;
  tree.Add({{"a/x.txt", "=== Same (text): p q\n--- a\n+++ b\n@@ -1 +1 @@\nkeep\n"},
            {"b/x.txt", "=== Same (binary): p q\n--- a\n+++ c\n@@ -1 +1 @@\nkeep\n"}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output, kText);
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output, kBinary);
  const std::vector<Indexed> got = IndexWhole(output);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, RecordKind::Different);
  EXPECT_EQ(got[1].mode, RecordMode::Binary);
}

TEST(RecordIndex, UnknownHeaderIsARecordOfItsOwn) {
  testsupport::TempTree tree;
  WriteBytes(tree.Path("out.txt"), "=== Same (text): a b\n=== Gone (text): a b\nbody\n=== Same (text): c d\n");
  const std::vector<Indexed> got = IndexWhole(tree.Path("out.txt"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].kind, RecordKind::Other);
  EXPECT_EQ(got[2].path1, "c");
}

// Enough records to fill the index's first block and two more: every
// entry is its own record's, in slices as in one pass.
TEST(RecordIndex, ManyRecordsAcrossItsBlocks) {
  testsupport::TempTree tree;
  constexpr std::size_t kRecords = 150000;
  std::string bytes;
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < kRecords; ++i) {
    offsets.push_back(bytes.size());
    const std::string n = std::to_string(i);
    bytes += i % 3 == 0 ? "=== Same (text): /a/" + n + " /b/" + n + "\n"
                        : "=== File2 Open Err. (binary): /a/" + n + " /b/" + n + "\nfile 2: gone\n";
  }
  WriteBytes(tree.Path("out.txt"), bytes);
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(tree.Path("out.txt")).ok());
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1} << 20}) {
    records::RecordIndex index(file);
    while (!index.Update(budget).reachedEnd) {
    }
    ASSERT_EQ(index.Count(), kRecords);
    for (std::size_t i = 0; i < kRecords; ++i) {
      ASSERT_EQ(index.At(i).offset, offsets[i]) << i;
      ASSERT_EQ(index.At(i).kind, i % 3 == 0 ? RecordKind::Same : RecordKind::File2OpenError) << i;
    }
    std::size_t visited = 0;
    ASSERT_TRUE(index
                    .ForEachPaths(0, kRecords,
                                  [&](std::size_t i, const std::string& path1, const std::string& path2) {
                                    ++visited;
                                    return path1 == "/a/" + std::to_string(i) && path2 == "/b/" + std::to_string(i);
                                  })
                    .ok());
    EXPECT_EQ(visited, kRecords);
  }
}

// A line of many megabytes (a file of one long line given to the viewer) is
// passed over slice by slice: no pass reads much beyond its budget, and the
// records found are those of one pass, in the foreign form and in records.
TEST(RecordIndex, LongLinesArePassedOverWithinTheBudget) {
  testsupport::TempTree tree;
  const std::string longLine(24 << 20, 'x');
  const std::vector<std::string> files = {
      longLine + "\ndiff -u a b\n--- a\n+++ b\n@@ -1 +1 @@\n-x\n+y\n",
      "=== Different (text): a b\n--- a\n+++ b\n@@ -1 +1 @@\n-" + longLine + "\n+y\n=== Same (text): c d\n",
      "=== Same (text): a " + longLine + "\n=== Same (text): c d\n",
  };
  for (const std::string& bytes : files) {
    WriteBytes(tree.Path("out.txt"), bytes);
    const std::vector<Indexed> whole = IndexWhole(tree.Path("out.txt"));
    platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open(tree.Path("out.txt")).ok());
    records::RecordIndex index(file);
    constexpr std::uint64_t kBudget = 1 << 20;
    std::uint64_t before = 0;
    int passes = 0;
    while (true) {
      const records::RecordIndex::Pass pass = index.Update(kBudget);
      ASSERT_TRUE(pass.status.ok());
      // A budget, a block read ahead and a header line over.
      EXPECT_LE(index.IndexedEnd() - before, kBudget + (3u << 20));
      before = index.IndexedEnd();
      ++passes;
      if (pass.reachedEnd) break;
    }
    EXPECT_GT(passes, 10);
    ASSERT_EQ(index.Count(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(index.At(i).offset, whole[i].offset) << i;
      EXPECT_EQ(index.At(i).kind, whole[i].kind) << i;
    }
  }
}

// Header lines of many lengths between bodies of many lengths, whole and in
// slices that end at many places within them: the records found, their
// kinds and paths, are those of the lines that begin with "=== ". Body
// lines that begin with '=' but are not headers, text records whose --- and
// +++ lines give the division (and some whose --- line says otherwise),
// CR LF body lines, and header lines as long as a line is handed out at
// most, or one shorter.
TEST(RecordIndex, HeaderLinesAtEveryPlace) {
  testsupport::TempTree tree;
  struct Expected {
    std::uint64_t offset;
    RecordKind kind;
    bool exact = false;  // divided by its --- and +++ lines
    std::string path1, path2;
    bool hasPaths = true;
  };
  std::string bytes;
  std::vector<Expected> expected;
  for (int i = 0; i < 700; ++i) {
    const std::string name1 = "/a/" + std::string(static_cast<std::size_t>(i % 67), 'n') + std::to_string(i);
    const std::string name2 = "/b/" + std::to_string(i);
    const std::string end = i % 11 == 0 ? "\r\n" : "\n";
    const std::size_t offset = bytes.size();
    switch (i % 5) {
      case 0:
        bytes += "=== Same (text): " + name1 + " " + name2 + "\n";
        expected.push_back({offset, RecordKind::Same, false, name1, name2});
        break;
      case 1:
        bytes += "=== File2 Open Err. (binary): " + name1 + " " + name2 + "\nfile 2: gone" + end;
        expected.push_back({offset, RecordKind::File2OpenError, false, name1, name2});
        break;
      case 2: {
        // A --- line of the same length that names another file: the
        // header alone divides then.
        std::string minus = name1;
        if (i % 3 == 0) minus.back() = 'x';
        bytes += "=== Different (text): " + name1 + " " + name2 + "\n--- " + minus + "\n+++ " + name2 +
                 "\n@@ -1 +1 @@" + end + "-=x" + end + "+" + std::string(static_cast<std::size_t>(i % 97), 'y') + end;
        expected.push_back({offset, RecordKind::Different, minus == name1, name1, name2});
        break;
      }
      case 3:
        bytes += "=== Different (binary): " + name1 + " " + name2 +
                 "\n==" + std::string(static_cast<std::size_t>(i % 131), '=') + end;
        expected.push_back({offset, RecordKind::Different, false, name1, name2});
        break;
      default:
        bytes += "=== Gone (text): x y\n=" + end;
        expected.push_back({offset, RecordKind::Other, false, "", "", false});
    }
    if (i % 233 == 0) {
      for (const std::size_t length : {records::LineStream::kLongestLine, records::LineStream::kLongestLine - 1}) {
        const std::size_t at = bytes.size();
        const std::string head = "=== Same (text): /c ";
        bytes += head + std::string(length - head.size(), 'z') + "\n";
        expected.push_back({at, length < records::LineStream::kLongestLine ? RecordKind::Same : RecordKind::Other,
                            false, "", "", false});
      }
    }
  }
  WriteBytes(tree.Path("out.txt"), bytes);
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{65536}}) {
    const std::vector<Indexed> got = IndexWhole(tree.Path("out.txt"), budget);
    ASSERT_EQ(got.size(), expected.size()) << budget;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].offset, expected[i].offset) << budget << " " << i;
      EXPECT_EQ(got[i].kind, expected[i].kind) << budget << " " << i;
      if (!expected[i].hasPaths) continue;
      EXPECT_EQ(got[i].split == PathSplit::Exact, expected[i].exact) << budget << " " << i;
      EXPECT_EQ(got[i].path1, expected[i].path1) << budget << " " << i;
      EXPECT_EQ(got[i].path2, expected[i].path2) << budget << " " << i;
    }
  }
}

TEST(RecordIndex, EmptyFile) {
  testsupport::TempTree tree;
  WriteBytes(tree.Path("out.txt"), "");
  EXPECT_TRUE(IndexWhole(tree.Path("out.txt")).empty());
}

// An output file whose path is not ASCII opens on every system: on Windows
// in UTF-16, never through the ANSI code page.
TEST(RecordIndex, OutputFileOfANonAsciiName) {
  testsupport::TempTree tree;
  const std::string folder = "Ergebnis \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC/";
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}, {folder, ""}});
  const std::string output = tree.Path(folder + "out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  const std::vector<Indexed> got = IndexWhole(output);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, RecordKind::Different);
  EXPECT_EQ(got[0].path1, tree.Path("a/x.txt"));
}

TEST(RecordIndex, DiffsOfOtherPrograms) {
  VELTRANE_SKIP_ON_WINDOWS("GNU diff, which writes the records here, is not a Windows program");
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "-- x\nkeep\n"},
            {"new/a.txt", "keep\n+++ y\n"},
            {"old/b c.txt", "1\n"},
            {"new/b c.txt", "2\n"},
            {"old/only.txt", "o\n"}});
  const testsupport::ProgramResult diff = testsupport::RunProgram("/usr/bin/diff", {"-ru", "old", "new"}, tree.Root());
  ASSERT_EQ(diff.exitStatus, 1) << diff.err;
  WriteBytes(tree.Path("r.diff"), "A preamble line\n\n" + diff.out);
  const std::vector<Indexed> got = IndexWhole(tree.Path("r.diff"));
  // The preamble, one record per "diff" line, and "Only in" inside the last.
  ASSERT_EQ(got.size(), 3u) << diff.out;
  EXPECT_EQ(got[0].kind, RecordKind::Other);
  EXPECT_EQ(got[1].kind, RecordKind::Patch);
  EXPECT_EQ(got[1].path1, "old/a.txt");
  EXPECT_EQ(got[1].path2, "new/a.txt");
  EXPECT_EQ(got[2].path1, "old/b c.txt");
  // Plain "diff -u" output: a record per file pair.
  const testsupport::ProgramResult plain =
      testsupport::RunProgram("/usr/bin/diff", {"-u", "old/a.txt", "new/a.txt"}, tree.Root());
  WriteBytes(tree.Path("u.diff"), plain.out + plain.out);
  const std::vector<Indexed> two = IndexWhole(tree.Path("u.diff"));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].path2, "new/a.txt");
  EXPECT_EQ(two[0].end, two[1].offset);
}

}  // namespace
}  // namespace veltrane::recordtest
