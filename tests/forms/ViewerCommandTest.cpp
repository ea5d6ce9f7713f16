// Which viewer shows the output file, and with which arguments.
#include <gtest/gtest.h>

#include <ostream>

#include "PosixOnWindows.h"
#include "TempTree.h"
#include "forms/ViewerCommand.h"
#include "platform/Process.h"
#include "settings/Startup.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

// A dash at the very front is what counts, so "-r.out", "--" and a lone "-" get the prefix. A dash
// further in, an absolute path and the empty string come back as they were.
TEST(AsOperandTest, OnlyARelativeNameThatReadsAsAnOptionChanges) {
  // Built from kSeparator because the expected prefix follows the platform: "./" or ".\".
  const std::string dot = std::string(".") + platform::kSeparator;
  EXPECT_EQ(AsOperand("-r.out"), dot + "-r.out");
  EXPECT_EQ(AsOperand("--"), dot + "--");
  EXPECT_EQ(AsOperand("-"), dot + "-");
  EXPECT_EQ(AsOperand("out-r.txt"), "out-r.txt");
  EXPECT_EQ(AsOperand("/o/-r.out"), "/o/-r.out");
  EXPECT_EQ(AsOperand(""), "");
}

// In the tree: bin/veltrane-view (this system's viewer), bin/other (another
// one), and a program folder holding veltrane-view, or an empty one.
struct ViewerCase {
  // Becomes the end of the test's name, so it must be unique in the list and hold nothing but
  // letters, digits or underscores.
  const char* name;
  bool pair;               // Show Details, else the double-click
  std::string configured;  // "@x" is the tree's bin/x
  // Matters for pair cases alone: OutputFileViewer is not given the program folder.
  bool installed;          // veltrane-view in the program folder
  std::string output;
  std::string program;  // "@x" as above, "#" the installed one; "" none
  std::vector<std::string> args;
  // A "@x" in it runs up to the colon and is swapped for the real path before the comparison.
  std::string problem;
};

// name with "./" before it, as the platform writes it.
std::string Dotted(const std::string& name) { return std::string(".") + platform::kSeparator + name; }

// gtest finds this by argument-dependent lookup and prints the case's name on a failure; without
// it the struct's raw bytes would be shown.
void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }

class ViewerCommandTest : public testing::TestWithParam<ViewerCase> {};

// Expected and configured programs go through the same resolve, so a case can name files whose
// real paths are known only once the temporary tree exists.
TEST_P(ViewerCommandTest, PicksTheViewerAndItsArguments) {
  const ViewerCase& c = GetParam();
  TempTree tree;
  // The file carries the platform's own program name, which may differ from the plain
  // kViewerProgram.
  const std::string own = platform::ProgramFileName(settings::kViewerProgram);
  // Names ending in "/" are folders, the rest empty files: the viewers are chosen here and not
  // started. bin/folder is there to show that a folder does not pass as a program.
  tree.Add({{"bin/" + own, ""}, {"bin/other", ""}, {"bin/folder/", ""}, {"empty/", ""}, {"installed/" + own, ""}});
  const auto resolve = [&](const std::string& text) {
    if (text == "#") return tree.Path("installed/" + own);
    // Handled before the general "@" rule, which would give bin/veltrane-view without what
    // ProgramFileName may add to the name.
    if (text == "@veltrane-view") return tree.Path("bin/" + own);
    if (!text.empty() && text[0] == '@') return tree.Path("bin/" + text.substr(1));
    return text;
  };
  const std::string folder = tree.Path(c.installed ? "installed/" : "empty/");
  const ViewerCommand command = c.pair ? PairViewer(resolve(c.configured), folder, c.output, "/p/-1", "/p/-2")
                                       : OutputFileViewer(resolve(c.configured), c.output);
  EXPECT_EQ(command.program, resolve(c.program));
  EXPECT_EQ(command.args, c.args);
  std::string problem = c.problem;
  // For "Cannot start the viewer @folder: there is no such program" this cuts out "@folder", from
  // the "@" up to the colon, and puts the tree's bin/folder there. The search for the colon starts
  // at the front of the text, so a case's problem must have none before its "@".
  if (const auto at = problem.find('@'); at != std::string::npos)
    problem.replace(at, problem.find(':') - at, resolve(problem.substr(at, problem.find(':') - at)));
  EXPECT_EQ(command.problem, problem);
}

// The output follows "--" untouched, so "-r.out" needs no "./" here, unlike the argument another
// viewer gets.
std::vector<std::string> PairArgs(const std::string& output) { return {"--pair", "/p/-1", "/p/-2", "--", output}; }

// The pair cases fix the order of choice. The program's own viewer is used where configured; with
// another one or none configured, the installed one takes over, as it understands --pair. Without
// an installed one, the other viewer gets the output file alone. A configured viewer that is
// missing is reported and not replaced, even with one installed: a wrong setting must show. In the
// double-click cases an empty setting means kDefaultViewer, and an empty output name is a problem
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerCommandTest,
    testing::Values(
        ViewerCase{"OwnViewerTakesTheFileAfterDashes",
                   false,
                   "@veltrane-view",
                   false,
                   "-r.out",
                   "@veltrane-view",
                   {"--", "-r.out"},
                   ""},
        ViewerCase{"OtherViewerGetsAnOperand", false, "@other", false, "-r.out", "@other", {Dotted("-r.out")}, ""},
        ViewerCase{
            "OtherViewerAbsolutePathUnchanged", false, "@other", false, "/o/a b.txt", "@other", {"/o/a b.txt"}, ""},
        ViewerCase{"NoneConfiguredIsTheFallback",
                   false,
                   "",
                   true,
                   "/o/Def1.txt",
                   platform::kDefaultViewer,
                   {"/o/Def1.txt"},
                   ""},
        ViewerCase{"ConfiguredButMissing",
                   false,
                   "/no/such/viewer",
                   true,
                   "/o/Def1.txt",
                   "",
                   {},
                   "Cannot start the viewer /no/such/viewer: there is no such program"},
        ViewerCase{"ConfiguredFolder",
                   false,
                   "@folder",
                   true,
                   "/o/Def1.txt",
                   "",
                   {},
                   "Cannot start the viewer @folder: there is no such program"},
        ViewerCase{"NoOutputFile", false, "@other", true, "", "", {}, "No output file is named."},
        ViewerCase{"PairOwnViewer", true, "@veltrane-view", true, "/o/-r.out", "@veltrane-view", PairArgs("/o/-r.out"),
                   ""},
        ViewerCase{"PairOtherViewerTheInstalledOne", true, "@other", true, "-r.out", "#", PairArgs("-r.out"), ""},
        ViewerCase{"PairNoneConfiguredTheInstalledOne", true, "", true, "/o/x", "#", PairArgs("/o/x"), ""},
        ViewerCase{"PairOtherViewerWithoutInstalledGetsTheFile",
                   true,
                   "@other",
                   false,
                   "-r.out",
                   "@other",
                   {Dotted("-r.out")},
                   ""},
        ViewerCase{"PairOwnViewerMissingIsNotReplaced",
                   true,
                   "/gone/veltrane-view",
                   true,
                   "/o/x",
                   "",
                   {},
                   "Cannot start the viewer /gone/veltrane-view: there is no such program"},
        ViewerCase{"PairOtherViewerMissingIsNotReplaced",
                   true,
                   "/gone/other",
                   true,
                   "/o/x",
                   "",
                   {},
                   "Cannot start the viewer /gone/other: there is no such program"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::forms
