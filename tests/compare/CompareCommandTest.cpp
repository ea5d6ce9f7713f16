/*
 * Drives a comparison run from its inputs to the text in the report box, with a recording host and
 * a recording comparer in place of a window and an engine. Value tests first pin the helpers that
 * build the option string, read the same-line count and resolve the output path. The fixture then
 * shares one RunState between the host and the run, so a test can seed it, call Run and read back
 * the box, the messages, the enabled states and the compared pairs. Stopping is tested from inside
 * a run, through a callback of the comparer.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "RecordingHost.h"
#include "TempTree.h"
#include "compare/CompareCommand.h"
#include "platform/FileSystem.h"

namespace veltrane::compare {
namespace {

using testsupport::TempTree;

struct OptionCase {
  const char* name;
  CompareInputs inputs;
  std::string expected;
};

// Starts from default inputs and lets the callback change them, so a case spells out just the
// fields it depends on. That is why "c/" in the cases below carries a marker nobody set: it comes
// from the default commentMarker.
CompareInputs With(std::function<void(CompareInputs&)> set) {
  CompareInputs inputs;
  set(inputs);
  return inputs;
}

class OptionStringTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionStringTest, Builds) { EXPECT_EQ(BuildOptionString(GetParam().inputs), GetParam().expected); }

// Letters come out in a fixed order, whatever the order of the assignments: t or b first, then u
// for case, s for space, and c followed by the comment marker. With b the ignore-case flag leaves
// no letter, and t suppresses b when both are set.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionStringTest,
    testing::Values(
        OptionCase{"None", CompareInputs{}, ""},
        OptionCase{"TextCaseComment", With([](auto& i) { i.text = i.ignoreCase = i.ignoreComment = true; }), "tuc/"},
        OptionCase{"BinaryDropsIgnores", With([](auto& i) { i.binary = i.ignoreCase = true; }), "b"},
        OptionCase{"TextWinsOverBinary", With([](auto& i) { i.text = i.binary = true; }), "t"},
        OptionCase{"AllIgnores", With([](auto& i) { i.ignoreCase = i.ignoreSpace = i.ignoreComment = true; }), "usc/"},
        OptionCase{"EmptyMarker", With([](auto& i) {
                     i.ignoreComment = true;
                     // An empty marker does not cancel the option: the bare "c" is still written.
                     i.commentMarker = "";
                   }),
                   "c"},
        OptionCase{"LongMarker", With([](auto& i) {
                     i.ignoreComment = true;
                     i.commentMarker = "//";
                   }),
                   "c//"}),
    [](const auto& info) { return info.param.name; });

// Surrounding blanks are skipped and a fraction is cut off, so " 2.5 " reads as 2. A negative
// count passes through unchanged, so code using the result has to cope with values below zero.
TEST(SameLineCount, ZeroAndNoNumberBecomeSeven) {
  EXPECT_EQ(ReadSameLineCount("0"), 7);
  EXPECT_EQ(ReadSameLineCount(""), 7);
  EXPECT_EQ(ReadSameLineCount("x"), 7);
  EXPECT_EQ(ReadSameLineCount(" 2.5 "), 2);
  EXPECT_EQ(ReadSameLineCount("-3"), -3);
}

// The box outranks a dropped path. A box text ending in a separator is a folder and gets the
// default name appended; an empty box falls back to the dropped folder, or to the folder holding
// the dropped file, and with neither the bare name is left.
TEST(OutputPath, FollowsTheOutputBoxAndDrops) {
  TempTree tree;
  tree.Add({{"dropped/", ""}, {"dropped/file.txt", "x"}});
  EXPECT_EQ(ResolveOutputPath("/x/out.txt", "Def1.txt", ""), "/x/out.txt");
  EXPECT_EQ(ResolveOutputPath("/x/", "Def1.txt", ""), "/x/Def1.txt");
  EXPECT_EQ(ResolveOutputPath("", "Def1.txt", ""), "Def1.txt");
  EXPECT_EQ(ResolveOutputPath("", "Def1.txt", tree.Path("dropped")), tree.Path("dropped/Def1.txt"));
  EXPECT_EQ(ResolveOutputPath("", "Def1.txt", tree.Path("dropped/file.txt")), tree.Path("dropped/Def1.txt"));
}

class CompareCommandTest : public testing::Test {
 protected:
  // Members are constructed in declaration order, so state must stay declared above host, which
  // receives it here.
  CompareCommandTest() : host(state) { extensions.Assign({"txt", "csv"}); }

  CompareOutcome Run(CompareInputs inputs) {
    // An empty box with nothing dropped would resolve to the bare "Def1.txt" in the current
    // directory, so tests that name no output are sent into the temporary tree.
    if (inputs.outputBox.empty()) inputs.outputBox = tree.Path("out.log");
    return RunCompare(inputs, {outputFileName, extensions, dropped}, state, host, comparer);
  }

  TempTree tree;
  RunState state;
  settings::TextExtensions extensions;
  std::string outputFileName = "Def1.txt";
  std::string dropped;
  RecordingHost host;
  RecordingComparer comparer;
};

TEST_F(CompareCommandTest, EmptyPlaceShowsSelectFileAndRunsNothing) {
  // Leftovers of an earlier run: a report line, a pending stop and box text. The checks after the
  // loop prove that even a refused start clears all three.
  state.Report.Prepend({LineKind::Same, "old", "", ""});
  state.StopRequested = 1;
  host.box = "old box";
  for (auto [p1, p2] : {std::pair{"", ""}, std::pair{"a/", ""}, std::pair{"", "b/"}}) {
    // Messages accumulate in the host, and each round expects exactly one.
    host.messages.shown.clear();
    const auto outcome = Run(With([&](auto& i) {
      i.place1 = p1;
      i.place2 = p2;
    }));
    EXPECT_EQ(outcome.kind, CompareOutcome::Kind::SelectFile);
    EXPECT_EQ(host.messages.shown, (std::vector<std::string>{"|Select File"}));
  }
  EXPECT_EQ(host.box, "");
  EXPECT_TRUE(state.Report.Empty());
  EXPECT_EQ(state.StopRequested, 0);
  // The refusal comes before the run touches the enabled state, so there is nothing to switch back
  // on.
  EXPECT_TRUE(host.enabledStates.empty());
  EXPECT_TRUE(comparer.pairs.empty());
}

TEST_F(CompareCommandTest, OneWalkPerPatternAndSummaryOnTop) {
  tree.Add({{"a/m.bas", "1"}, {"a/f.frm", "2"}, {"a/x.txt", "3"}, {"b/m.bas", "1"}, {"b/f.frm", "2"}});
  const auto outcome = Run(With([&](auto& i) {
    i.place1 = tree.Path("a/");
    i.place2 = tree.Path("b/");
    // The double blank between the patterns must not count as an empty third pattern. By name
    // f.frm sorts before m.bas, so finding m.bas first shows that the pattern order outranks the
    // name order.
    i.fileTypes = "*.bas  *.frm";
  }));
  EXPECT_EQ(outcome.kind, CompareOutcome::Kind::Completed);
  EXPECT_EQ(outcome.pairCount, 2);
  ASSERT_EQ(comparer.pairs.size(), 2u);
  EXPECT_EQ(comparer.pairs[0].file1, tree.Path("a/m.bas"));  // "*.bas" walks first
  EXPECT_EQ(host.box, "Compare  2 pair files.\r\n" + state.Report.Text());
  // Disabled once at the start and enabled once at the end, not once per pattern.
  EXPECT_EQ(host.enabledStates, (std::vector<bool>{false, true}));
  EXPECT_EQ(comparer.pairs[0].sameLines, 7);
}

TEST_F(CompareCommandTest, FolderWithEmptyPatternListComparesNothing) {
  tree.Add({{"a/x.txt", "1"}});
  const auto outcome = Run(With([&](auto& i) {
    i.place1 = tree.Path("a/");
    i.place2 = tree.Path("b/");
    // A list of blanks holds no pattern, so no walk starts, yet the run still completes and writes
    // its summary with a count of 0.
    i.fileTypes = "   ";
  }));
  EXPECT_EQ(outcome.pairCount, 0);
  EXPECT_EQ(host.box, "Compare  0 pair files.\r\n");
}

TEST_F(CompareCommandTest, AFileWithoutExtensionIsOneWalk) {
  tree.Add({{"a/README", "1"}, {"b/README", "1"}});
  const auto outcome = Run(With([&](auto& i) {
    i.place1 = tree.Path("a/README");
    i.place2 = tree.Path("b/");
    // README would match "*.*" alone, but a place that names a file is walked once, not once per
    // pattern; the count below would otherwise risk being 2.
    i.fileTypes = "*.* *.txt";
  }));
  EXPECT_EQ(outcome.pairCount, 1);
}

TEST_F(CompareCommandTest, DeletesTheOldOutputFileFirst) {
  tree.Add({{"a/x.txt", "1"}, {"b/x.txt", "2"}, {"out.log", "old details\n"}});
  Run(With([&](auto& i) {
    i.place1 = tree.Path("a/");
    i.place2 = tree.Path("b/");
    i.fileTypes = "*.*";
  }));
  EXPECT_EQ(testsupport::ReadFile(tree.Path("out.log")).find("old details"), std::string::npos);
}

TEST_F(CompareCommandTest, OutputFileThatCannotBeDeletedStopsTheRun) {
  tree.Add({{"a/x.txt", "1"}, {"b/x.txt", "2"}, {"out.log", "old details\n"}});
  // The hook returns an errno value to make an operation fail, or 0 to let it proceed.
  platform::SetFaultHook(
      [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Delete ? EACCES : 0; });
  const auto outcome = Run(With([&](auto& i) {
    i.place1 = tree.Path("a/");
    i.place2 = tree.Path("b/");
    i.fileTypes = "*.*";
  }));
  // The hook outlives the fixture, so it is removed before the ASSERT below, which leaves the test
  // early when it fails.
  platform::SetFaultHook(nullptr);
  EXPECT_EQ(outcome.kind, CompareOutcome::Kind::OutputNotDeletable);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_NE(host.messages.shown[0].find(tree.Path("out.log")), std::string::npos);
  EXPECT_TRUE(comparer.pairs.empty());
  EXPECT_TRUE(host.enabledStates.empty());
}

TEST_F(CompareCommandTest, StopDuringARunStillWritesTheSummary) {
  tree.Add({{"a/1.txt", "1"}, {"a/2.txt", "1"}, {"a/3.txt", "1"}, {"b/1.txt", "1"}});
  comparer.afterPair = [&](std::size_t n) {
    // Called while the run is still in progress, which is what compareEnabled=false expresses.
    if (n == 2) StopCommand(state, /*compareEnabled=*/false, host);
  };
  const auto outcome = Run(With([&](auto& i) {
    i.place1 = tree.Path("a/");
    i.place2 = tree.Path("b/");
    // Two patterns over three files would give up to six pairs, so a count of 2 shows that the
    // stop also ends the walks still to come. The second pair, a/2.txt, counts although b/ has no
    // such file.
    i.fileTypes = "*.* *.txt";
  }));
  EXPECT_EQ(outcome.pairCount, 2);
  EXPECT_EQ(host.box.substr(0, 24), "Compare  2 pair files.\r\n");
  // The run leaves the flag set; the next StopCommand relies on it to tell a stopped run from one
  // that ended by itself.
  EXPECT_EQ(state.StopRequested, 1);

  // After a stopped run the next press empties the box, keeping the report.
  StopCommand(state, /*compareEnabled=*/true, host);
  EXPECT_EQ(host.box, "");
  EXPECT_EQ(state.StopRequested, 0);
  EXPECT_EQ(state.Report.LineCount(), 2u);
  // After a run that ended by itself, the first press only arms Stop.
  StopCommand(state, true, host);
  EXPECT_EQ(state.StopRequested, 1);
}

}  // namespace
}  // namespace veltrane::compare
