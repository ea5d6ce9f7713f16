// The main window's Compare without the window: its controls' values become
// the run's inputs, the run goes through the real engine, and the outcome
// becomes the messages shown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../compare/RecordingHost.h"
#include "TempTree.h"
#include "compare/CompareCommand.h"
#include "forms/RunInputs.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

// One check box set: which option it reaches, and the option string.
struct CheckCase {
  const char* name;
  std::size_t index;
  std::string optionString;  // with the marker "#"
  bool subFolder;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class RunInputsCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(RunInputsCheckTest, EachCheckBoxReachesItsOption) {
  const CheckCase& c = GetParam();
  Form1Controls controls;
  controls.text3 = "#";
  controls.check4[c.index] = true;
  const compare::CompareInputs inputs = RunInputs(controls);
  EXPECT_EQ(compare::BuildOptionString(inputs), c.optionString);
  EXPECT_EQ(inputs.subFolder, c.subFolder);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunInputsCheckTest,
                         testing::Values(CheckCase{"IgnoreCase", 0, "u", false},
                                         CheckCase{"IgnoreSpace", 1, "s", false},
                                         CheckCase{"IgnoreCommentWithItsMarker", 2, "c#", false},
                                         CheckCase{"SubFolder", 3, "", true}, CheckCase{"BinaryComp", 4, "b", false},
                                         CheckCase{"TextComp", 5, "t", false}),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(RunInputsTest, NewFilesAndExclusionsReachTheRun) {
  Form1Controls controls;
  EXPECT_FALSE(RunInputs(controls).newFiles);
  EXPECT_TRUE(RunInputs(controls).exclusions.empty());
  controls.check5 = true;
  controls.text5 = "  *.o build   .git ";
  const compare::CompareInputs inputs = RunInputs(controls);
  EXPECT_TRUE(inputs.newFiles);
  EXPECT_EQ(inputs.exclusions, (std::vector<std::string>{"*.o", "build", ".git"}));
}

TEST(RunInputsTest, TextsGoToTheirPlaces) {
  Form1Controls controls;
  controls.text1 = {"/a/", "/b/", "/o/r.txt"};
  controls.combo1 = "*.c *.h";
  controls.text4 = "3";
  const compare::CompareInputs inputs = RunInputs(controls);
  EXPECT_EQ(inputs.place1, "/a/");
  EXPECT_EQ(inputs.place2, "/b/");
  EXPECT_EQ(inputs.outputBox, "/o/r.txt");
  EXPECT_EQ(inputs.fileTypes, "*.c *.h");
  EXPECT_EQ(inputs.sameLineText, "3");
}

TEST(RunInputsTest, UntouchedControlsReadAsTheWindowStarts) {
  // A window whose option groups are hidden still runs with these.
  const compare::CompareInputs inputs = RunInputs(Form1Controls{});
  EXPECT_EQ(compare::BuildOptionString(inputs), "");
  EXPECT_EQ(inputs.commentMarker, "/");
  EXPECT_EQ(inputs.sameLineText, "7");
}

struct MessageCase {
  const char* name;
  compare::CompareOutcome outcome;
  std::vector<std::string> messages;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

compare::CompareOutcome Outcome(compare::CompareOutcome::Kind kind, int faults, bool replaced) {
  compare::CompareOutcome outcome;
  outcome.kind = kind;
  outcome.outputPath = "/o/r.txt";
  outcome.outputFaults = faults;
  outcome.outputReplaced = replaced;
  outcome.message = "replaced";
  return outcome;
}

class RunMessagesTest : public testing::TestWithParam<MessageCase> {};

TEST_P(RunMessagesTest, SaysWhatTheUserMustKnow) { EXPECT_EQ(RunMessages(GetParam().outcome), GetParam().messages); }

using Kind = compare::CompareOutcome::Kind;
const std::string kFaults = "The details of 2 pairs could not be written to the output file /o/r.txt.";

INSTANTIATE_TEST_SUITE_P(
    Cases, RunMessagesTest,
    testing::Values(MessageCase{"CleanRunSaysNothing", Outcome(Kind::Completed, 0, false), {}},
                    MessageCase{"FaultsAreCounted", Outcome(Kind::Completed, 2, false), {kFaults}},
                    MessageCase{"FaultsThenReplaced", Outcome(Kind::Completed, 2, true), {kFaults, "replaced"}},
                    MessageCase{"RefusedRunCountsNoFaults", Outcome(Kind::SelectFile, 2, false), {}}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

class WaitingHost : public compare::RecordingHost, public compare::PairWaiter {
 public:
  using RecordingHost::RecordingHost;
  void WaitForEvents() override { std::this_thread::yield(); }
  void WakeWaiter() override {}
};

TEST(RunFromControlsTest, RunsThePairsWithTheModulesSettings) {
  TempTree tree;
  tree.Add({{"a/same.txt", "x\n"}, {"b/same.txt", "x\n"}, {"a/diff.txt", "x\n"}, {"b/diff.txt", "y\n"}, {"o/", ""}});
  Module1 module;
  module.Settings.OutputFileName = "Def1.txt";
  Form1Controls controls;
  controls.text1 = {tree.Path("a/"), tree.Path("b/"), tree.Path("o/")};
  controls.combo1 = "*.txt";
  WaitingHost host(module.RunState);
  const RunResult result = RunFromControls(controls, module, host, host);
  EXPECT_EQ(result.outcome.kind, Kind::Completed);
  EXPECT_EQ(result.outcome.outputPath, tree.Path("o/Def1.txt"));
  EXPECT_EQ(result.outcome.pairCount, 2);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_NE(host.box.find("Different"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::forms
