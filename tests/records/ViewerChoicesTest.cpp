// The viewer's decisions that need no window: where relative paths are read
// from, which lines on a screen pair, which records a filter keeps, and
// searching records for a text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RecordFiles.h"
#include "TempTree.h"
#include "platform/Path.h"
#include "records/ChangedWords.h"
#include "records/RecordFilter.h"
#include "records/RecordSearch.h"
#include "records/RelativeBase.h"
#include "records/ViewPlace.h"

using namespace veltrane;
using records::LineKind;
using records::PathBase;

namespace {

struct BaseCase {
  const char* name;
  std::string given, path1, path2;
  std::set<std::string> files;  // what exists
  PathBase::Source source;
  std::string folder;
};
void PrintTo(const BaseCase& c, std::ostream* out) { *out << c.name; }

class ChooseBaseTest : public testing::TestWithParam<BaseCase> {};

TEST_P(ChooseBaseTest, TakesTheFolderThatHoldsTheFiles) {
  const BaseCase& c = GetParam();
  const PathBase base = records::ChooseBase(c.given, "/out/", "/cwd/", c.path1, c.path2,
                                            [&c](const std::string& path) { return c.files.count(path) > 0; });
  EXPECT_EQ(base.source, c.source);
  EXPECT_EQ(base.folder, c.folder);
  if (!c.folder.empty()) {
    EXPECT_EQ(records::FromBase(base, c.path1), c.folder + c.path1);
  }
  EXPECT_EQ(records::FromBase(base, "/abs/x"), "/abs/x");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseBaseTest,
    testing::Values(
        BaseCase{"AbsolutePathsNeedNone", "", "/a/x", "/b/x", {}, PathBase::Source::NotNeeded, ""},
        BaseCase{"GivenIsTakenWhateverItHolds",
                 "/run",
                 "A/x",
                 "B/x",
                 {},
                 PathBase::Source::Given,
                 platform::WithSeparator("/run")},
        BaseCase{
            "OutputFolderFirst", "", "A/x", "B/x", {"/out/A/x", "/cwd/A/x"}, PathBase::Source::OutputFolder, "/out/"},
        BaseCase{"CurrentFolderNext", "", "A/x", "B/x", {"/cwd/B/x"}, PathBase::Source::CurrentFolder, "/cwd/"},
        BaseCase{"OneSidedFoundByItsSide",
                 "",
                 "A/only",
                 "B/only",
                 {"/cwd/A/only"},
                 PathBase::Source::CurrentFolder,
                 "/cwd/"},
        BaseCase{"NowhereSaysSo", "", "A/x", "B/x", {}, PathBase::Source::NotFound, ""}),
    [](const testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

TEST(DescribeBase, NamesTheFolder) {
  EXPECT_EQ(records::DescribeBase({PathBase::Source::NotNeeded, ""}), "");
  EXPECT_EQ(records::DescribeBase({PathBase::Source::OutputFolder, "/o/"}),
            "Relative paths read from the output file's folder /o/");
  EXPECT_EQ(records::DescribeBase({PathBase::Source::NotFound, ""}),
            "Relative paths found neither in the output file's folder nor in the current folder");
}

constexpr LineKind R = LineKind::Removed, A = LineKind::Added, C = LineKind::Context;

TEST(PairLinesInView, ARunCutAtTheStartIsNotPaired) {
  const std::size_t none = records::kNoPartner;
  // From the record's start: paired as PairChangedLines pairs.
  EXPECT_EQ(records::PairLinesInView({R, A, C, R, R, A}, true), (std::vector<std::size_t>{1, 0, none, 5, none, 3}));
  // Cut at the start: the first run's place is unknown.
  EXPECT_EQ(records::PairLinesInView({A, A, C, R, A}, false), (std::vector<std::size_t>{none, none, none, 4, 3}));
  EXPECT_EQ(records::PairLinesInView({R, A}, false), (std::vector<std::size_t>{none, none}));
  // Cut at the end: paired as far as seen, as the whole run would be.
  EXPECT_EQ(records::PairLinesInView({C, R, R, A}, false), (std::vector<std::size_t>{none, 3, none, 1}));
}

TEST(HoldsLowered, AsciiLettersWithoutCase) {
  EXPECT_TRUE(records::HoldsLowered("/Data/Old/F.TXT", "old/f"));
  EXPECT_TRUE(records::HoldsLowered("x", ""));
  EXPECT_FALSE(records::HoldsLowered("/data/ol", "old"));
  EXPECT_TRUE(records::HoldsLowered("a/0042/b", "0042/"));
  // Bytes above ASCII compare as they are.
  EXPECT_TRUE(records::HoldsLowered("\xc3\x84rger", "\xc3\x84r"));
  EXPECT_FALSE(records::HoldsLowered("\xc3\xa4rger", "\xc3\x84r"));
}

// A run's output: the filter in steps keeps what it keeps at once, a folder
// of the tree included.
TEST(FilterPass, StepsKeepWhatOnePassKeeps) {
  testsupport::TempTree tree;
  const std::string output = tree.Path("out.txt");
  for (int i = 0; i < 30; ++i) {
    const std::string name = (i % 3 == 0 ? "Sub/" : "") + std::string("f") + std::to_string(i) + ".txt";
    tree.Add({{"a/" + name, "1\n"}, {"b/" + name, i % 2 ? "1\n" : "2\n"}});
    recordtest::Compare(tree.Path("a/" + name), tree.Path("b/" + name), output);
  }
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(output).ok());
  records::RecordIndex index(file);
  while (!index.Update().reachedEnd) {
  }
  records::FolderTree folders;
  ASSERT_TRUE(records::FolderTree::Build(index, folders).ok());
  records::RecordFilter filter;
  filter.same = true;
  filter.name = "F1";  // f1, f10..f19
  const auto rows = [&index](const records::RecordFilter& f, std::size_t step) {
    std::vector<std::uint32_t> kept;
    records::FilterPass pass(f, 0);
    while (!pass.Step(index, step, kept)) {
    }
    return kept;
  };
  const std::vector<std::uint32_t> whole = rows(filter, 0);
  EXPECT_EQ(whole.size(), 11u);
  for (const std::size_t step : {1, 4, 7}) EXPECT_EQ(rows(filter, step), whole);
  filter.folder = folders.Find(platform::NativeSeparators(tree.Path("a/Sub/")));
  filter.tree = &folders;
  ASSERT_NE(filter.folder, records::FolderTree::kNoNode);
  // In Sub: f12, f15, f18 and f1? no: 0, 3, ..., 27; of them 12, 15, 18.
  EXPECT_EQ(rows(filter, 2), (std::vector<std::uint32_t>{12, 15, 18}));
  filter.name.clear();
  filter.same = false;  // only the differing ones of Sub: even i
  EXPECT_EQ(rows(filter, 5), (std::vector<std::uint32_t>{0, 6, 12, 18, 24}));
}

// The lines holding a text counted once each, across the search's blocks,
// and the next record to hold it.
TEST(RecordSearch, CountsLinesAndFindsTheNextRecord) {
  testsupport::TempTree tree;
  const std::string path = tree.Path("out.txt");
  // A match across the 1 MiB block edge, two on one line, one in a header.
  std::string body = "=== Different (text): needle b\n";
  const std::uint64_t bodyBegin = body.size();
  body += "needle needle\nx\n";
  // The search's first block ends 1 MiB from where it starts.
  body += std::string(bodyBegin + (1 << 20) - body.size() - 3, 'y') + "needle\n";
  const std::uint64_t markLine = body.size();
  body += "z needle\n";
  const std::uint64_t secondRecord = body.size();
  body += "=== Different (text): c d\nnothing\n=== Different (text): e f\nend needle\n";
  recordtest::WriteBytes(path, body);
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path).ok());
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1000}}) {
    records::MatchCount count("needle", bodyBegin, secondRecord, markLine);
    while (!count.Step(file, budget)) {
    }
    EXPECT_EQ(count.Lines(), 3u);
    EXPECT_EQ(count.LinesBefore(), 2u);
  }
  records::RecordIndex index(file);
  while (!index.Update().reachedEnd) {
  }
  ASSERT_EQ(index.Count(), 3u);
  EXPECT_EQ(records::BodyBegin(index, file, 0), bodyBegin);
  // The header's "needle" is no line of the record: record 1 holds none.
  records::RecordsSearch search("needle", {1, 2, 0});
  while (!search.Step(index, file, 64)) {
  }
  EXPECT_EQ(search.FoundRecord(), 2u);
  records::RecordsSearch none("absent", {0, 1, 2});
  while (!none.Step(index, file, 0)) {
  }
  EXPECT_EQ(none.FoundRecord(), records::RecordsSearch::kNone);
  records::RecordsSearch header("c d", {1});
  header.Step(index, file, 0);
  EXPECT_EQ(header.FoundRecord(), records::RecordsSearch::kNone);
}

TEST(SearchOrder, RoundTheListFromTheRowShown) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(records::SearchOrder(4, 1, true), (V{2, 3, 0}));
  EXPECT_EQ(records::SearchOrder(4, 1, false), (V{0, 3, 2}));
  EXPECT_EQ(records::SearchOrder(4, -1, true), (V{0, 1, 2, 3}));
  EXPECT_EQ(records::SearchOrder(4, -1, false), (V{3, 2, 1, 0}));
  EXPECT_EQ(records::SearchOrder(1, 0, true), V{});
  EXPECT_EQ(records::SearchOrder(0, -1, true), V{});
}

// Many small records are looked through in steps, each a bounded part of
// them: a slice never turns into a read of every record.
TEST(RecordSearch, ManySmallRecordsGoInSteps) {
  testsupport::TempTree tree;
  const std::string path = tree.Path("out.txt");
  std::string bytes;
  for (int i = 0; i < 50000; ++i)
    bytes += i % 2 ? "=== Same (text): a b\n" : "=== Different (binary): a b\nsizes: 1 2\n";
  bytes += "=== Different (text): c d\n+the needle\n";
  recordtest::WriteBytes(path, bytes);
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path).ok());
  records::RecordIndex index(file);
  while (!index.Update().reachedEnd) {
  }
  std::vector<std::size_t> all(index.Count());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  records::RecordsSearch search("needle", all);
  int steps = 1;
  std::size_t looked = 0;
  while (!search.Step(index, file, 4u << 20)) {
    ++steps;
    EXPECT_GT(search.Looked(), looked);
    looked = search.Looked();
  }
  EXPECT_GT(steps, 5);
  EXPECT_EQ(search.FoundRecord(), index.Count() - 1);
}

}  // namespace
