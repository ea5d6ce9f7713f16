// The viewer the main window starts: which output file, which viewer, and
// what the user is told when it cannot start.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TempTree.h"
#include "forms/ViewerCommand.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "settings/Startup.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

// "+" stands for the separator.
std::string Sep(std::string text) {
  for (char& c : text)
    if (c == '+') c = platform::kSeparator;
  return text;
}

// A module whose viewer is the program's own, veltrane-view, in tree's bin/.
Module1 WithOwnViewer(TempTree& tree) {
  const std::string own = platform::ProgramFileName(settings::kViewerProgram);
  tree.Add("bin/" + own, "");
  Module1 module;
  module.Settings.ViewerPath = tree.Path("bin/" + own);
  return module;
}

struct NamedCase {
  const char* name;
  std::string box;
  std::string dropped0;  // DroppedPaths[0]
  std::string expected;
};

void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }

class OutputFileNamedTest : public testing::TestWithParam<NamedCase> {};

TEST_P(OutputFileNamedTest, ResolvesTheBoxAsARunDoes) {
  const NamedCase& c = GetParam();
  Module1 module;
  module.Settings.OutputFileName = "Def1.txt";
  module.DroppedPaths[0] = Sep(c.dropped0);
  EXPECT_EQ(OutputFileNamed(module, Sep(c.box)), Sep(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileNamedTest,
                         testing::Values(NamedCase{"FileAsTyped", "+o+r.txt", "", "+o+r.txt"},
                                         NamedCase{"FolderGetsTheFileName", "+o+", "", "+o+Def1.txt"},
                                         NamedCase{"EmptyBoxUsesTheDroppedFolder", "", "+old+", "+old+Def1.txt"},
                                         NamedCase{"EmptyBoxWithoutADropIsTheFileName", "", "", "Def1.txt"}),
                         [](const testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

TEST(OutputBoxViewerTest, TheConfiguredViewerGetsTheNamedFile) {
  TempTree tree;
  tree.Add("bin/other", "");
  Module1 module;
  module.Settings.ViewerPath = tree.Path("bin/other");
  module.Settings.OutputFileName = "Def1.txt";
  const ViewerCommand command = OutputBoxViewer(module, Sep("+o+"));
  EXPECT_EQ(command.program, tree.Path("bin/other"));
  EXPECT_EQ(command.args, std::vector<std::string>{Sep("+o+Def1.txt")});
}

TEST(DetailsViewerTest, PrefersTheOutputOfTheRunThatMadeTheReport) {
  TempTree tree;
  Module1 module = WithOwnViewer(tree);
  module.Settings.OutputFileName = "Def1.txt";
  const std::string here = platform::CurrentFolder();
  EXPECT_EQ(DetailsViewer(module, "/run/out.txt", Sep("+o+"), "", "/a", "/b").args,
            (std::vector<std::string>{"--pair", "/a", "/b", "--base", here, "--", "/run/out.txt"}));
  EXPECT_EQ(DetailsViewer(module, "", Sep("+o+"), "", "/a", "/b").args,
            (std::vector<std::string>{"--pair", "/a", "/b", "--base", here, "--", Sep("+o+Def1.txt")}));
}

// The ignore letters of the run that made the report go to the viewer, for
// what it marks as changed words.
TEST(DetailsViewerTest, TellsTheViewerTheRunsIgnoreLetters) {
  TempTree tree;
  Module1 module = WithOwnViewer(tree);
  EXPECT_EQ(DetailsViewer(module, "/run/out.txt", "", "", "/a", "/b", "us").args,
            (std::vector<std::string>{"--pair", "/a", "/b", "--base", platform::CurrentFolder(), "--options", "us",
                                      "--", "/run/out.txt"}));
  compare::CompareInputs inputs;
  EXPECT_EQ(WordOptionsOf(inputs), "");
  inputs.ignoreCase = true;
  inputs.ignoreComment = true;
  inputs.commentMarker = "//";
  EXPECT_EQ(WordOptionsOf(inputs), "u");
  inputs.ignoreSpace = true;
  EXPECT_EQ(WordOptionsOf(inputs), "us");
}

// The window's runs read relative paths from its current folder: its own
// viewer is told that folder, so that side by side finds "A/f.txt" from
// wherever the viewer looks; another viewer gets the file alone.
TEST(OutputBoxViewerTest, TheOwnViewerIsToldTheRunsFolder) {
  TempTree tree;
  Module1 module = WithOwnViewer(tree);
  module.Settings.OutputFileName = "Def1.txt";
  EXPECT_EQ(OutputBoxViewer(module, Sep("+o+")).args,
            (std::vector<std::string>{"--base", platform::CurrentFolder(), "--", Sep("+o+Def1.txt")}));
}

struct StartCase {
  const char* name;
  ViewerCommand command;
  platform::Status result;  // what the starter answers
  bool started;             // whether the starter is called
  std::string message;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartViewerTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartViewerTest, StartsOrSaysWhy) {
  const StartCase& c = GetParam();
  std::vector<std::string> calls;
  const ProgramStarter starter = [&](const std::string& program, const std::vector<std::string>& args) {
    calls.push_back(program);
    for (const std::string& arg : args) calls.push_back(arg);
    return c.result;
  };
  EXPECT_EQ(StartViewer(c.command, starter), c.message);
  if (c.started)
    EXPECT_EQ(calls, (std::vector<std::string>{c.command.program, "--", "/o/r.txt"}));
  else
    EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartViewerTest,
    testing::Values(
        StartCase{"Started", {"/bin/v", {"--", "/o/r.txt"}, ""}, {}, true, ""},
        StartCase{"StartFails",
                  {"/bin/v", {"--", "/o/r.txt"}, ""},
                  {2, "No such file"},
                  true,
                  "Cannot start the viewer /bin/v: No such file"},
        StartCase{"ProblemStartsNothing", {"", {}, "No output file is named."}, {}, false, "No output file is named."}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::forms
