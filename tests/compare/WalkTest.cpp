#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "PosixOnWindows.h"
#include "RecordingHost.h"
#include "TempTree.h"
#include "compare/Walk.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::compare {
namespace {

// Expected report lines or paths with the platform's separator.
std::vector<std::string> Native(std::vector<std::string> texts) {
  for (std::string& text : texts) text = platform::NativeSeparators(text);
  return texts;
}

using testsupport::TempTree;

// The state is declared before the host, which keeps a reference to it, so the state outlives the
// host.
class WalkTest : public testing::Test {
 protected:
  // Only these two extensions, in lower case, count as text; the mode cases further down depend on
  // this list.
  WalkTest() : host(state) { extensions.Assign({"txt", "csv"}); }

  long long Walk(const std::string& first, const std::string& second, const std::string& pattern = "",
                 const std::string& options = "", const std::string& output = "") {
    // The default output path lies at the root of the tree, outside a/ and b/, so it keeps no file
    // there from being compared.
    WalkContext context{state, extensions, host, comparer};
    return CompareFolder(context, first, second, pattern, output.empty() ? tree.Path("out.log") : output, options, 7);
  }

  // Returns the lines from newest to oldest, the order in which the box shows them, but without
  // their line ends.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < state.Report.LineCount(); ++i) lines.push_back(state.Report.Newest(i).text);
    return lines;
  }

  TempTree tree;
  RunState state;
  settings::TextExtensions extensions;
  RecordingHost host;
  RecordingComparer comparer;
};

// The first folder alone decides the pairs: only.txt is counted although it has no partner, and
// extra.txt in b/ never appears.
TEST_F(WalkTest, FolderFormPairsEveryFileByName) {
  tree.Add({{"a/same.txt", "x\n"},
            {"a/diff.txt", "x\n"},
            {"a/only.txt", "x\n"},
            {"b/same.txt", "x\n"},
            {"b/diff.txt", "y\n"},
            {"b/extra.txt", "z\n"}});
  const std::string a = tree.Path("a/"), b = tree.Path("b/");
  EXPECT_EQ(Walk(a, b), 3);
  EXPECT_EQ(state.PairCount, 3);
  // Listed by name, prepended: the last name stands first.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "  Same <" + a + "same.txt> and <" + b + "same.txt>",
                         "File2 Open Err.<" + a + "only.txt> and <" + b + "only.txt>",
                         "Different <" + a + "diff.txt> and <" + b + "diff.txt>",
                     }));
  // The progress text of the last pair must be gone from the box when the walk is over.
  EXPECT_EQ(host.box, state.Report.Text());
}

TEST_F(WalkTest, TheBoxShowsProgressWhileTheEngineWorks) {
  tree.Add({{"a/1.txt", "x"}, {"a/2.txt", "x"}, {"b/1.txt", "x"}, {"b/2.txt", "x"}});
  std::vector<std::string> boxes;
  // The hook runs inside Compare, before the walk gets the result. The box therefore still shows
  // the current pair's progress, with only the earlier results after it and no line break between
  // them.
  comparer.afterPair = [&](std::size_t) { boxes.push_back(host.box); };
  Walk(tree.Path("a/"), tree.Path("b/"));
  const std::string first = "<" + tree.Path("a/1.txt") + "> and <" + tree.Path("b/1.txt") + ">";
  const std::string second = "<" + tree.Path("a/2.txt") + "> and <" + tree.Path("b/2.txt") + ">";
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Compare " + first);
  EXPECT_EQ(boxes[1], "Compare " + second + "  Same " + first + "\r\n");
}

// A pattern that fits no file still leaves one pair here. A second place that ends in a separator
// gets the first file's name added, while one without it is taken as the partner file itself.
TEST_F(WalkTest, SingleFileFormIgnoresThePattern) {
  tree.Add({{"a/x.txt", "x"}, {"b/x.txt", "x"}, {"c.dat", "x"}});
  EXPECT_EQ(Walk(tree.Path("a/x.txt"), tree.Path("b/"), "*.none"), 1);
  EXPECT_EQ(comparer.pairs.at(0).file2, tree.Path("b/x.txt"));
  EXPECT_EQ(Walk(tree.Path("a/x.txt"), tree.Path("c.dat")), 1);
  EXPECT_EQ(comparer.pairs.at(1).file2, tree.Path("c.dat"));
  // A first place that is not an existing file gives a count of 0 rather than a pair with an open
  // error.
  EXPECT_EQ(Walk(tree.Path("a/missing.txt"), tree.Path("b/")), 0);
  EXPECT_EQ(Walk(tree.Path("a"), tree.Path("b/")), 0);  // a folder named without its separator
}

TEST_F(WalkTest, SecondPlaceWithoutSeparatorIsEveryFilesPartner) {
  tree.Add({{"a/1.txt", "x"}, {"a/2.txt", "x"}, {"a/s/3.txt", "x"}});
  state.SubFolderMode = true;
  Walk(tree.Path("a/"), tree.Path("partner"));
  ASSERT_EQ(comparer.pairs.size(), 3u);
  EXPECT_EQ(comparer.pairs[0].file2, tree.Path("partner"));
  EXPECT_EQ(comparer.pairs[1].file2, tree.Path("partner"));
  // The subfolder walk's second place is that path with a separator.
  EXPECT_EQ(comparer.pairs[2].file2, tree.Path("partner/3.txt"));
}

TEST_F(WalkTest, SubfoldersAndNoFilesLines) {
  tree.Add({{"a/top.txt", "x"},
            {"a/empty/", ""},
            {"a/nest/", ""},
            {"a/nest/inner/leaf.txt", "x"},
            {"a/plain/p.txt", "x"},
            {"b/top.txt", "x"},
            {"b/nest/inner/leaf.txt", "x"},
            {"b/plain/p.txt", "y"}});
  state.SubFolderMode = true;
  const std::string a = tree.Path("a/"), b = tree.Path("b/");
  // The return value leaves out what the subfolders add, while PairCount includes it: top.txt,
  // leaf.txt and p.txt make 3.
  EXPECT_EQ(Walk(a, b), 1);  // pairs at the top level only
  EXPECT_EQ(state.PairCount, 3);
  // A subfolder's lines stand above its parent's; "No Files " comes after the
  // subfolder's whole walk, so above its own subfolders' lines.
  EXPECT_EQ(Lines(), Native({
                         "Different <" + a + "plain/p.txt> and <" + b + "plain/p.txt>",
                         "No Files " + a + "nest/",
                         "  Same <" + a + "nest/inner/leaf.txt> and <" + b + "nest/inner/leaf.txt>",
                         "No Files " + a + "empty/",
                         "  Same <" + a + "top.txt> and <" + b + "top.txt>",
                     }));
}

// With a single file as first place, subfolder mode adds neither pairs nor a "No Files " line.
TEST_F(WalkTest, SubfolderModeWithAFileAsFirstPlaceFindsNothingMore) {
  tree.Add({{"a/x.txt", "x"}, {"b/x.txt", "x"}});
  state.SubFolderMode = true;
  EXPECT_EQ(Walk(tree.Path("a/x.txt"), tree.Path("b/")), 1);
  EXPECT_EQ(state.Report.LineCount(), 1u);
}

TEST_F(WalkTest, StopTakesEffectOnlyAfterAStep) {
  tree.Add({{"a/1.txt", "x"},
            {"a/2.txt", "x"},
            {"a/s/3.txt", "x"},
            {"a/s/4.txt", "x"},
            {"a/s/t/5.txt", "x"},
            {"a/u/6.txt", "x"}});
  state.SubFolderMode = true;
  // The request is made during the first pair and stays set, so each deeper level starts with it
  // pending and still compares one file. That leaves out 2.txt and 4.txt, and the folder a/u is
  // not entered.
  comparer.afterPair = [&](std::size_t n) {
    if (n == 1) state.StopRequested = 1;
  };
  Walk(tree.Path("a/"), tree.Path("b/"));
  // The top level stops after its first file, still takes one subfolder
  // step; every level below compares its first file, then returns.
  std::vector<std::string> compared;
  for (const auto& p : comparer.pairs) compared.push_back(p.file1.substr(tree.Root().size()));
  EXPECT_EQ(compared, Native({"a/1.txt", "a/s/3.txt", "a/s/t/5.txt"}));
}

// The first walk leaves out out.log and compares one file. The second names it in other letter
// case, so both files are compared and the total becomes 1 + 2 = 3.
TEST_F(WalkTest, OutputFileIsSkippedOnlyWhenSpelledExactly) {
  tree.Add({{"a/out.log", "x"}, {"a/keep.txt", "x"}});
  Walk(tree.Path("a/"), tree.Path("b/"), "", "", tree.Path("a/out.log"));
  EXPECT_EQ(comparer.pairs.size(), 1u);
  Walk(tree.Path("a/"), tree.Path("b/"), "", "", tree.Path("a/OUT.log"));
  EXPECT_EQ(comparer.pairs.size(), 3u);
}

// The file and options go into the walk; mode and engineOptions are what the comparer must
// receive. Mode 0 goes with text and 1 with binary.
struct ModeCase {
  const char* name;
  std::string file;
  std::string options;
  int mode;
  std::string engineOptions;
};

// WithParamInterface adds only the parameter, because WalkTest already derives from testing::Test
// and TestWithParam would bring in a second copy of that base.
class WalkModeTest : public WalkTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(WalkModeTest, ChoosesModeAndEngineOptions) {
  const auto& c = GetParam();
  tree.Add(c.file, "x");
  Walk(tree.Path(c.file), tree.Path("b/"), "", c.options);
  ASSERT_EQ(comparer.pairs.size(), 1u);
  EXPECT_EQ(comparer.pairs[0].mode, c.mode);
  EXPECT_EQ(comparer.pairs[0].options, c.engineOptions);
  // The report line shows the options as the caller gave them, not as the engine gets them: "tuc/"
  // ends the line with "> /tuc/" while the engine receives "uc/  ".
  const std::string suffix = c.options.empty() ? ">" : "> /" + c.options;
  const std::string& line = state.Report.Newest(0).text;
  EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);
}

// The extension is matched with its letter case, and a dot in a folder name does not count as one.
// A "t" or "b" overrides the extension and is taken out of the engine's options, with "t" also
// leaving two blanks at their end.
INSTANTIATE_TEST_SUITE_P(Cases, WalkModeTest,
                         testing::Values(ModeCase{"TextExtension", "a/x.txt", "", 0, ""},
                                         ModeCase{"CapitalExtension", "a/x.TXT", "", 1, ""},
                                         ModeCase{"NoExtension", "a/README", "", 1, ""},
                                         ModeCase{"DotInFolderOnly", "a.b/README", "", 1, ""},
                                         ModeCase{"TrailingDot", "a/name.", "", 1, ""},
                                         ModeCase{"IgnoreLettersKeepChoice", "a/x.csv", "usc/", 0, "usc/"},
                                         ModeCase{"IgnoreLettersBinary", "a/x.bin", "u", 1, "u"},
                                         ModeCase{"ForcedText", "a/x.bin", "t", 0, "  "},
                                         ModeCase{"ForcedTextLetters", "a/x.bin", "tuc/", 0, "uc/  "},
                                         ModeCase{"ForcedBinary", "a/x.txt", "b", 1, ""}),
                         [](const auto& info) { return info.param.name; });

// By its extension x.txt would get mode 0, so mode 1 two folders down shows that the option was
// handed on.
TEST_F(WalkTest, ForcedModeHoldsAtEveryDepth) {
  tree.Add({{"a/s/t/x.txt", "x"}, {"b/s/t/x.txt", "x"}});
  state.SubFolderMode = true;
  Walk(tree.Path("a/"), tree.Path("b/"), "", "b");
  ASSERT_EQ(comparer.pairs.size(), 1u);
  EXPECT_EQ(comparer.pairs[0].mode, 1);
}

// Opening a FIFO for reading waits until something opens it for writing, so the walk must pass
// over it. The link leads back to a/, and following it would compare real.txt again.
TEST_F(WalkTest, EntriesThatAreNotFilesAreNeverOpened) {
  VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs in the file system");
  tree.Add({{"a/real.txt", "x"}, {"b/real.txt", "x"}, {"b/", ""}});
  ASSERT_EQ(::mkfifo(tree.Path("a/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(tree.Path("b/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(tree.Path("a/").c_str(), tree.Path("a/loop").c_str()), 0);
  state.SubFolderMode = true;
  Walk(tree.Path("a/"), tree.Path("b/"));
  ASSERT_EQ(comparer.pairs.size(), 1u);  // a FIFO would have hung the engine
  EXPECT_EQ(comparer.pairs[0].file1, tree.Path("a/real.txt"));
}

TEST_F(WalkTest, HintsNameEveryComingPairInOrderOnceBeforeItsTurn) {
  for (int i = 0; i < 70; ++i) tree.Add("a/f" + std::to_string(100 + i) + ".txt", "x");
  tree.Add({{"a/s/1.txt", "x"}, {"a/s/2.txt", "x"}, {"a/out.log", "x"}});
  state.SubFolderMode = true;
  std::vector<std::size_t> hintsAtTurn;
  comparer.afterPair = [&](std::size_t) { hintsAtTurn.push_back(comparer.expected.size()); };
  Walk(tree.Path("a/"), tree.Path("b/"), "", "", tree.Path("a/out.log"));
  ASSERT_EQ(comparer.pairs.size(), 72u);
  std::vector<std::pair<std::string, std::string>> compared;
  for (const RecordedPair& pair : comparer.pairs) compared.emplace_back(pair.file1, pair.file2);
  EXPECT_EQ(comparer.expected, compared);  // the output file is never among them
  // A folder's pairs are all announced at its first pair, and those of the
  // folder walked next too, listed ahead.
  EXPECT_EQ(hintsAtTurn.front(), 72u);
  EXPECT_EQ(comparer.forgotten, 0);
}

// Trees where the walk lists the folder it enters next ahead: every hint is
// followed by its pair, in the order of the hints, and nothing is forgotten.
struct HintOrderCase {
  const char* name;
  std::vector<std::string> files;  // relative to the tree; a trailing "/" makes an empty folder
  std::string pattern;
  std::vector<std::string> exclusions;
  bool newFiles = false;
  std::string output = "out.log";
  // A literal pattern names one file a folder, found without a listing and
  // not hinted; one-sided pairs of new files are not hinted either.
  bool everyPairHinted = true;
};
void PrintTo(const HintOrderCase& c, std::ostream* out) { *out << c.name; }

class WalkHintOrderTest : public WalkTest, public testing::WithParamInterface<HintOrderCase> {};

TEST_P(WalkHintOrderTest, EveryHintIsFollowedInOrder) {
  const HintOrderCase& c = GetParam();
  for (const std::string& file : c.files) {
    if (file.back() == '/')
      ASSERT_TRUE(platform::CreateFolder(tree.Path(file.substr(0, file.size() - 1))).ok());
    else
      tree.Add(file, "x");
  }
  state.SubFolderMode = true;
  WalkContext context{state, extensions, host, comparer, {c.exclusions, c.newFiles}};
  CompareFolder(context, tree.Path("a/"), tree.Path("b/"), c.pattern, tree.Path(c.output), "", 7);
  std::vector<std::pair<std::string, std::string>> hinted;
  for (const RecordedPair& pair : comparer.pairs) {
    const auto seen = std::make_pair(pair.file1, pair.file2);
    if (std::find(comparer.expected.begin(), comparer.expected.end(), seen) != comparer.expected.end())
      hinted.push_back(seen);
  }
  EXPECT_EQ(comparer.expected, hinted);
  EXPECT_EQ(comparer.forgotten, 0);
  if (c.everyPairHinted) EXPECT_EQ(hinted.size(), comparer.pairs.size());
  EXPECT_FALSE(comparer.pairs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, WalkHintOrderTest,
    testing::Values(
        HintOrderCase{"NestedFolders",
                      {"a/1", "a/p/2", "a/p/q/3", "a/p/q/4", "a/p/r/5", "a/s/6", "a/t/", "a/u/v/7", "b/1"}},
        HintOrderCase{"ExcludedFolders", {"a/1", "a/x/2", "a/y/3", "a/y/x/4", "a/z/5"}, "", {"x"}},
        HintOrderCase{
            "PatternLeavesFilesOut", {"a/1.txt", "a/2.dat", "a/s.txt/3.txt", "a/t/4.dat", "a/t/5.txt"}, "*.txt"},
        HintOrderCase{
            "LiteralPattern", {"a/k.txt", "a/s/k.txt", "a/s/j.txt", "a/t/k.txt"}, "k.txt", {}, false, "out.log", false},
        HintOrderCase{"OutputFileInASubfolder", {"a/1", "a/s/out.log", "a/s/2", "a/t/3"}, "", {}, false, "a/s/out.log"},
        HintOrderCase{"NewFilesAndSecondOnlyFolders",
                      {"a/1", "a/s/2", "b/s/9", "b/only/3", "b/only/deep/4", "a/t/5", "b/8"},
                      "",
                      {},
                      true,
                      "out.log",
                      false}),
    [](const testing::TestParamInfo<HintOrderCase>& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// A folder listed ahead, then swapped for a link to another folder before
// the walk enters it: its pairs are those of the folder listed, and the
// other folder's files are never read for them.
// Records the pairs, and hands the hints on to the engine, which compares
// the pairs ahead on its workers.
class AnnouncingComparer : public RecordingComparer {
 public:
  void Expect(const PairRequest& pair) override {
    RecordingComparer::Expect(pair);
    engine.Expect(pair);
  }
  void ForgetExpected() override {
    RecordingComparer::ForgetExpected();
    engine.ForgetExpected();
  }
  EngineComparer engine;
};

TEST_F(WalkTest, AFolderSwappedForALinkAfterItWasListedAheadIsNeverReadForIt) {
  AnnouncingComparer announcing;
  tree.Add({{"a/p/1", "x"},
            {"a/p/2", "x"},
            {"a/q/f", "same"},
            {"b/p/1", "x"},
            {"b/p/2", "x"},
            {"b/q/f", "same"},
            {"c/f", "other"}});
  state.SubFolderMode = true;
  announcing.afterPair = [&](std::size_t count) {
    if (count != 1) return;  // a/q was listed when a/p was entered
    std::filesystem::rename(tree.Path("a/q"), tree.Path("a/q-listed"));
    std::filesystem::create_directory_symlink(tree.Path("c"), tree.Path("a/q"));
  };
  WalkContext context{state, extensions, host, announcing};
  CompareFolder(context, tree.Path("a/"), tree.Path("b/"), "", tree.Path("out.log"), "", 7);
  ASSERT_EQ(announcing.pairs.size(), 3u);
  const RecordedPair& swapped = announcing.pairs[2];
  EXPECT_EQ(swapped.file1, tree.Path("a/q/f"));
  // Read before the swap it is the same; after it, its folder is not the
  // one listed, so its file 1 cannot be opened.
  EXPECT_NE(swapped.result, PairResult::Different);
}
#endif

TEST_F(WalkTest, AStopForgetsTheHintsNotFollowed) {
  for (int i = 0; i < 10; ++i) tree.Add("a/f" + std::to_string(i) + ".txt", "x");
  comparer.afterPair = [&](std::size_t count) {
    if (count == 3) state.StopRequested = 1;
  };
  Walk(tree.Path("a/"), tree.Path("b/"));
  EXPECT_EQ(comparer.pairs.size(), 3u);
  EXPECT_EQ(comparer.expected.size(), 10u);
  // Seven of the ten hints are left over, and one call drops them together. A walk that uses up
  // its hints makes no such call, as the test above shows.
  EXPECT_EQ(comparer.forgotten, 1);
}

TEST_F(WalkTest, DeepTreeDoesNotExhaustTheStack) {
  std::string deep = "a/";
  for (int i = 0; i < 300; ++i) deep += "d/";
  tree.Add(deep + "leaf.txt", "x");
  state.SubFolderMode = true;
  Walk(tree.Path("a/"), tree.Path("b/"));
  EXPECT_EQ(state.PairCount, 1);
  // The leaf lies in the 300th nested folder. The 299 folders between it and a/ give a "No Files "
  // line each, and a/ itself gives none, so the pair's line makes 300.
  EXPECT_EQ(state.Report.LineCount(), 300u);  // the pair and a "No Files " line per level above it
}

}  // namespace
}  // namespace veltrane::compare
