// The copy dialog's decisions without the dialog: the destination at
// opening, the refusal of a destination inside the first place, and Copy on
// a real run's report box, with the message it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CacheHome.h"
#include "TempTree.h"
#include "forms/CopyDifferent.h"
#include "platform/FileSystem.h"
#include "tests/compare/FollowUpRun.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

struct OpeningCase {
  const char* name;
  std::string compareFile1;  // under the tree's root when rooted
  bool rooted;
  std::string baseFolder;  // the same
};

void PrintTo(const OpeningCase& c, std::ostream* out) { *out << c.name; }

class CopyOpeningTest : public testing::TestWithParam<OpeningCase> {};

TEST_P(CopyOpeningTest, PresetsModifyInTheBaseFolder) {
  const OpeningCase& c = GetParam();
  TempTree tree;
  const std::string base = c.rooted ? tree.Path(c.baseFolder) : c.baseFolder;
  const CopyOpening opening = CopyOpeningFor(c.rooted ? tree.Path(c.compareFile1) : c.compareFile1);
  EXPECT_EQ(opening.baseFolder, base);
  EXPECT_EQ(opening.destination, base + "Modify");
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyOpeningTest,
                         testing::Values(OpeningCase{"FolderGivesItsParent", "work/old/", true, "work/"},
                                         OpeningCase{"FileGivesItsFolder", "work/old/a.txt", true, "work/old/"},
                                         OpeningCase{"EmptyBoxGivesTheWorkingFolder", "", false, ""},
                                         OpeningCase{"NameWithoutSeparator", "a.txt", false, ""}),
                         [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// A run of a/ against b/: a pair the same, two different (one a ".frm"
// whose ".frx" is the same on both sides), and a file that b/ lacks.
struct CopyRun {
  CopyRun() {
    tree.Add({{"a/same.txt", "x\n"},
              {"b/same.txt", "x\n"},
              {"a/diff.txt", "one\n"},
              {"b/diff.txt", "two\n"},
              {"a/diff.frm", "form 1\n"},
              {"b/diff.frm", "form 2\n"},
              {"a/diff.frx", "binary"},
              {"b/diff.frx", "binary"},
              {"a/only.txt", "alone\n"},
              {"c/", ""}});
  }
  void Run() { run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt")); }
  std::vector<std::string> Copied(const std::string& destination) const {
    std::vector<std::string> names;
    for (const char* name : {"same.txt", "diff.txt", "diff.frm", "diff.frx", "only.txt"})
      if (platform::FileExists(destination + platform::kSeparator + name)) names.push_back(name);
    return names;
  }

  testsupport::CacheHome cache;
  TempTree tree;
  Module1 module;
  compare::FollowUpRun run{module.RunState};
};

struct RefusalCase {
  const char* name;
  bool run;
  std::string compareFile1;
  std::string destination;
  bool refused;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class CopyRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(CopyRefusalTest, GuardsTheFirstPlace) {
  const RefusalCase& c = GetParam();
  CopyRun f;
  if (c.run) f.Run();
  const std::string refusal = CopyRefusal(f.module, f.tree.Path(c.destination), f.tree.Path(c.compareFile1));
  EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
  if (c.refused) {
    EXPECT_EQ(refusal.rfind("Nothing was copied: " + f.tree.Path(c.destination), 0), 0u) << refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRefusalTest,
                         testing::Values(RefusalCase{"BeforeARunTheBoxsPlaceIsGuarded", false, "a/", "a/Modify", true},
                                         RefusalCase{"BeforeARunBesideTheBoxsPlaceGoes", false, "a/", "Modify", false},
                                         RefusalCase{"AfterARunTheRunsPlaceIsGuarded", true, "c/", "a/Modify", true},
                                         RefusalCase{"AfterARunTheBoxsNewPlaceIsNot", true, "c/", "c/Modify", false}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct CopyCase {
  const char* name;
  CopyControls controls;  // the destination under the tree's root
  std::string typedLine;  // put on top of the box, "" none
  std::vector<std::string> copied;
  bool message;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class CopyDifferentTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyDifferentTest, CopiesWhatTheBoxNames) {
  const CopyCase& c = GetParam();
  CopyRun f;
  f.Run();
  CopyControls controls = c.controls;
  controls.destination = f.tree.Path(controls.destination);
  const std::string box = c.typedLine + f.run.host.box;
  const std::string message = CopyDifferent(f.module, controls, {box, nullptr});
  EXPECT_EQ(f.Copied(controls.destination), c.copied);
  EXPECT_EQ(!message.empty(), c.message) << message;
  EXPECT_EQ(testsupport::ReadFile(f.cache.ScratchPath("Temp.txt")), box + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDifferentTest,
    testing::Values(
        CopyCase{"DifferentOnly", {"Modify", false, false}, "", {"diff.txt", "diff.frm"}, false},
        CopyCase{"OpenErrFilesToo", {"Modify", true, false}, "", {"diff.txt", "diff.frm", "only.txt"}, false},
        CopyCase{"FrxBesideTheFrm", {"Modify", false, true}, "", {"diff.txt", "diff.frm", "diff.frx"}, false},
        CopyCase{"TypedLineNamingNoFileIsTold",
                 {"Modify", false, false},
                 "Different <nowhere.txt> and <b.txt>\r\n",
                 {"diff.txt", "diff.frm"},
                 true},
        CopyCase{"DestinationThatCannotBeMadeIsTold", {"none/Modify", false, false}, "", {}, true}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::forms
