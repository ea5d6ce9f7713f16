// The copy dialog's decisions without the dialog: the destination at
// opening, the refusal of a destination inside the first place, and Copy on
// a real run's report box, with the message it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
  // Cases without a root pass their text as it stands: an empty box or a bare name would stop
  // being one once it is put under the tree's root.
  bool rooted;
  std::string baseFolder;  // the same
};

void PrintTo(const OpeningCase& c, std::ostream* out) { *out << c.name; }

class CopyOpeningTest : public testing::TestWithParam<OpeningCase> {};

// The base folder either ends in a separator or is empty, so "Modify" is simply appended:
// "work/old/" gives "work/" and then "work/Modify", and an empty box gives plain "Modify".
TEST_P(CopyOpeningTest, PresetsModifyInTheBaseFolder) {
  const OpeningCase& c = GetParam();
  TempTree tree;
  const std::string base = c.rooted ? tree.Path(c.baseFolder) : c.baseFolder;
  const CopyOpening opening = CopyOpeningFor(c.rooted ? tree.Path(c.compareFile1) : c.compareFile1);
  EXPECT_EQ(opening.baseFolder, base);
  EXPECT_EQ(opening.destination, base + "Modify");
}

// The separator at the end tells a folder from a file: "work/old/" steps up to "work/", while
// "work/old/a.txt" stays in "work/old/". The test adds none of these paths to the tree, so the
// text has to be enough.
INSTANTIATE_TEST_SUITE_P(Cases, CopyOpeningTest,
                         testing::Values(OpeningCase{"FolderGivesItsParent", "work/old/", true, "work/"},
                                         OpeningCase{"FileGivesItsFolder", "work/old/a.txt", true, "work/old/"},
                                         OpeningCase{"EmptyBoxGivesTheWorkingFolder", "", false, ""},
                                         OpeningCase{"NameWithoutSeparator", "a.txt", false, ""}),
                         [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// A run of a/ against b/: a pair the same, two different (one a ".frm"
// whose ".frx" is the same on both sides), and a file that b/ lacks.
struct CopyRun {
  // Each file serves one option: only.txt is copied just when files that could not be opened are
  // asked for, diff.frx just when the ".frx" beside a ".frm" is, and same.txt never. The empty c/
  // is a second place to name in the box after the run.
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
  // Kept out of the constructor so that a refusal case can ask before there has been a run.
  void Run() { run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt")); }
  // Probes five fixed names directly in the destination and lists those found in this order, not
  // in the order of copying. Expected lists have to follow it, and a file of another name would
  // not be seen.
  std::vector<std::string> Copied(const std::string& destination) const {
    std::vector<std::string> names;
    for (const char* name : {"same.txt", "diff.txt", "diff.frm", "diff.frx", "only.txt"})
      if (platform::FileExists(destination + platform::kSeparator + name)) names.push_back(name);
    return names;
  }

  // The order of the members matters: run is bound to module.RunState, so module has to be built
  // before it and destroyed after it.
  testsupport::CacheHome cache;
  TempTree tree;
  Module1 module;
  compare::FollowUpRun run{module.RunState};
};

// compareFile1 is what the box holds when Copy is asked for, which need not be the place the run
// compared; the run always uses a/.
struct RefusalCase {
  const char* name;
  bool run;
  std::string compareFile1;
  std::string destination;
  bool refused;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class CopyRefusalTest : public testing::TestWithParam<RefusalCase> {};

// An empty refusal means that the copy may go ahead. A refusal has to begin with the destination
// it turned down.
TEST_P(CopyRefusalTest, GuardsTheFirstPlace) {
  const RefusalCase& c = GetParam();
  CopyRun f;
  if (c.run) f.Run();
  const std::string refusal = CopyRefusal(f.module, f.tree.Path(c.destination), f.tree.Path(c.compareFile1));
  EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
  if (c.refused) {
    // rfind with position 0 matches at the start only, so this is a "begins with" check; the tests
    // below use the same form.
    EXPECT_EQ(refusal.rfind("Nothing was copied: " + f.tree.Path(c.destination), 0), 0u) << refusal;
  }
}

// Before a run the box's path is the first place; after one, the run's is. With a/ compared and c/
// typed in later, "a/Modify" is still refused, while "c/Modify" is allowed although it lies inside
// the folder the box names.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRefusalTest,
                         testing::Values(RefusalCase{"BeforeARunTheBoxsPlaceIsGuarded", false, "a/", "a/Modify", true},
                                         RefusalCase{"BeforeARunBesideTheBoxsPlaceGoes", false, "a/", "Modify", false},
                                         RefusalCase{"AfterARunTheRunsPlaceIsGuarded", true, "c/", "a/Modify", true},
                                         RefusalCase{"AfterARunTheBoxsNewPlaceIsNot", true, "c/", "c/Modify", false}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct CopyCase {
  const char* name;
  // The two flags after the destination ask for the files that could not be opened and for the
  // ".frx" beside a ".frm"; keepFolders is not given and takes its default.
  CopyControls controls;  // the destination under the tree's root
  std::string typedLine;  // put on top of the box, "" none
  std::vector<std::string> copied;
  bool message;              // something could not be copied
  std::string statusPrefix;  // the status line begins so, {D} standing for the destination
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class CopyDifferentTest : public testing::TestWithParam<CopyCase> {};

// Passes Copy the real report box of a run, with the typed line, if there is one, above it, and
// then checks the files, the message, the status and the scratch copy of the box.
TEST_P(CopyDifferentTest, CopiesWhatTheBoxNames) {
  const CopyCase& c = GetParam();
  CopyRun f;
  f.Run();
  CopyControls controls = c.controls;
  // The destination is made absolute here, because the table is built before the tree exists.
  controls.destination = f.tree.Path(controls.destination);
  const std::string box = c.typedLine + f.run.host.box;
  const CopyResult result = CopyDifferent(f.module, controls, {box, nullptr});
  EXPECT_EQ(f.Copied(controls.destination), c.copied);
  EXPECT_EQ(!result.message.empty(), c.message) << result.message;
  std::string prefix = c.statusPrefix;
  // Only the first {D} is replaced, and a prefix without one is compared as it stands.
  if (const auto at = prefix.find("{D}"); at != std::string::npos) prefix.replace(at, 3, controls.destination);
  EXPECT_EQ(result.status.rfind(prefix, 0), 0u) << result.status;
  // The scratch copy holds the whole box, typed line included, plus one more line end. This is
  // checked in the failing cases too, so it must be written even when nothing can be copied.
  EXPECT_EQ(testsupport::ReadFile(f.cache.ScratchPath("Temp.txt")), box + "\r\n");
}

// The run has two different pairs, so the plain case copies 2 files and each option adds one to
// make 3. The typed line is passed over and told, but does not stop the lines after it.
// "none/Modify" fails as its parent "none" is missing: Copy does not create the folders above the
// destination.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDifferentTest,
    testing::Values(
        CopyCase{"DifferentOnly", {"Modify", false, false}, "", {"diff.txt", "diff.frm"}, false, "Copied 2 files"},
        CopyCase{"OpenErrFilesToo",
                 {"Modify", true, false},
                 "",
                 {"diff.txt", "diff.frm", "only.txt"},
                 false,
                 "Copied 3 files"},
        CopyCase{"FrxBesideTheFrm",
                 {"Modify", false, true},
                 "",
                 {"diff.txt", "diff.frm", "diff.frx"},
                 false,
                 "Copied 3 files"},
        CopyCase{"TypedLineNamingNoFileIsTold",
                 {"Modify", false, false},
                 "Different <nowhere.txt> and <b.txt>\r\n",
                 {"diff.txt", "diff.frm"},
                 true,
                 "Copied 2 files into {D}; passed over 1 line of the report box, the first as it names no file: "
                 "Different <nowhere.txt> and <b.txt>."},
        CopyCase{"DestinationThatCannotBeMadeIsTold",
                 {"none/Modify", false, false},
                 "",
                 {},
                 true,
                 "Could not create {D}: No such file or directory; copied nothing."}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Files of one name in three folders of a/, each differing from its pair
// in b/, copied by a run with Sub Folder set.
struct ClashRun {
  // The bytes name the side and the folder, so the result shows which of the three x.txt files
  // landed under which name. The last argument of Run sets Sub Folder; without it the files in
  // one/ and two/ would not be compared.
  ClashRun() {
    tree.Add({{"a/x.txt", "a top"},
              {"b/x.txt", "b top"},
              {"a/one/x.txt", "a one"},
              {"b/one/x.txt", "b one"},
              {"a/two/x.txt", "a two"},
              {"b/two/x.txt", "b two"}});
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"), true);
  }
  // Every file below the destination: its path there, its bytes.
  std::map<std::string, std::string> Destination() const {
    // A map sorts by path, so the comparison does not depend on the order in which the file system
    // lists the entries.
    std::map<std::string, std::string> files;
    const std::filesystem::path root = tree.Path("Modify");
    // Without this check the iterator would throw when the destination has not been created.
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(root).generic_string()] = testsupport::ReadFile(entry.path().string());
    return files;
  }
  // Takes the run's box unchanged, so a second call works from the same report as the first.
  CopyResult Copy(bool keepFolders) {
    return CopyDifferent(module, {tree.Path("Modify"), false, false, keepFolders}, {run.host.box, nullptr});
  }

  testsupport::CacheHome cache;
  TempTree tree;
  Module1 module;
  compare::FollowUpRun run{module.RunState};
};

struct ClashCase {
  const char* name;
  bool keepFolders;
  std::map<std::string, std::string> before;  // in Modify before the copy
  std::map<std::string, std::string> after;   // all of Modify after it
  std::string status;                         // after "Copied "
};

void PrintTo(const ClashCase& c, std::ostream* out) { *out << c.name; }

class CopyClashTest : public testing::TestWithParam<ClashCase> {};

// Covers both ways to lose data: a copy written over another copy, and a copy written over a file
// that stood in the destination before.
TEST_P(CopyClashTest, NoCopyReplacesAnotherOrTheUsersFile) {
  const ClashCase& c = GetParam();
  ClashRun f;
  for (const auto& [name, bytes] : c.before) f.tree.Add("Modify/" + name, bytes);
  const CopyResult first = f.Copy(c.keepFolders);
  EXPECT_EQ(f.Destination(), c.after);
  std::string status = "Copied " + c.status;
  // Every status in the table must contain {D}: find would otherwise return npos, and replace
  // would throw.
  status.replace(status.find("{D}"), 3, f.tree.Path("Modify"));
  EXPECT_EQ(first.status, status);
  EXPECT_EQ(first.message, "");
  // Pressed again, Copy finds every copy in place and writes nothing new.
  const CopyResult again = f.Copy(c.keepFolders);
  EXPECT_EQ(f.Destination(), c.after);
  // All three sources count as present, including one that was given a number: its copy is
  // recognised as "x (2).txt", so a second press does not make an "x (3).txt".
  EXPECT_NE(again.status.find("; 3 files already there with the same bytes"), std::string::npos) << again.status;
}

// Flat, "a two" takes the bare x.txt, "a one" then falls back on its folder as one/x.txt, and "a
// top", which has no sub folder to fall back on, becomes "x (2).txt". With folders kept the paths
// do not clash, and a number appears only beside a user's file with other bytes. A file with the
// same bytes is counted apart: 2 copied and 1 already there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyClashTest,
    testing::Values(
        ClashCase{"FlatUntilANameIsTaken",
                  false,
                  {},
                  {{"x.txt", "a two"}, {"one/x.txt", "a one"}, {"x (2).txt", "a top"}},
                  "3 files into {D}; 1 beside a different file of the same name, as \"x (2).txt\"."},
        ClashCase{"KeepFoldersKeepsEveryFolder",
                  true,
                  {},
                  {{"x.txt", "a top"}, {"one/x.txt", "a one"}, {"two/x.txt", "a two"}},
                  "3 files into {D}."},
        ClashCase{
            "AChangedFileIsKeptBesideTheNewCopy",
            true,
            {{"x.txt", "the user's edit"}},
            {{"x.txt", "the user's edit"}, {"x (2).txt", "a top"}, {"one/x.txt", "a one"}, {"two/x.txt", "a two"}},
            "3 files into {D}; 1 beside a different file of the same name, as \"x (2).txt\"."},
        ClashCase{"TheSameBytesAreLeftAsTheyAre",
                  true,
                  {{"one/x.txt", "a one"}},
                  {{"x.txt", "a top"}, {"one/x.txt", "a one"}, {"two/x.txt", "a two"}},
                  "2 files into {D}; 1 file already there with the same bytes."}),
    [](const testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::forms
