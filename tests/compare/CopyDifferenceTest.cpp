/*
 * Checks how the files a comparison found different are picked out and copied. The source tests do
 * a real run over a temporary tree, then hand the report box's text and the recorded report to
 * CopySources, which must return first-file paths. The copy tests pass such lists to
 * CopyDifferentFiles and look at both the files on disk and the outcome, from which the refusal
 * message and status line are built. Table-driven tests cover the helpers that work on path
 * spelling alone. In the source fixture the run must come first, since it fills both the box and
 * the report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "FollowUpRun.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "compare/CopyDifference.h"
#include "platform/FileSystem.h"

namespace veltrane::compare {
namespace {

using testsupport::ReadFile;
using testsupport::TempTree;

// One row pairs the text of the box with the folder expected from it; that folder ends in a
// separator or is empty.
struct BaseCase {
  const char* name;
  std::string compareFile1;
  std::string base;
};

class BaseFolderTest : public testing::TestWithParam<BaseCase> {};

// A drive is a folder where there are drives.
#if defined(_WIN32)
const std::string kDriveBase = "D:\\";
#else
// Without drives "D:" is a bare name like "a.txt", so nothing is left once the name is cut off.
const std::string kDriveBase = "";
#endif

// One trailing separator is dropped, then everything after the last remaining one. So "/w/old/"
// becomes "/w/old" and gives "/w/", while "/w/old//" loses just one separator and gives "/w/old/".
// The root has nothing above it and stays "/".
TEST_P(BaseFolderTest, IsTheFolderOfWhatTheBoxNames) {
  EXPECT_EQ(BaseFolder(GetParam().compareFile1), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Cases, BaseFolderTest,
                         testing::Values(BaseCase{"Empty", "", ""}, BaseCase{"FolderGivesParent", "/w/old/", "/w/"},
                                         BaseCase{"FileGivesItsFolder", "/w/old/a.txt", "/w/old/"},
                                         BaseCase{"RootGivesRoot", "/", "/"}, BaseCase{"FolderInRoot", "/w/", "/"},
                                         BaseCase{"FileInRoot", "/a.txt", "/"}, BaseCase{"BareName", "a.txt", ""},
                                         BaseCase{"RelativeFolder", "rel/", ""},
                                         BaseCase{"RelativeSubfolder", "rel/sub/", "rel/"},
                                         BaseCase{"DriveIsAName", "D:", kDriveBase},
                                         BaseCase{"OnlyOneSeparatorRemoved", "/w/old//", "/w/old/"}),
                         [](const auto& info) { return info.param.name; });

// Shows a text the way the main window's box hands it back: every line
// break, also one inside a file name, as CR LF.
std::string AsShownInBox(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looking back in the source text keeps an existing CR LF as it is, so only a lone LF gains a
    // CR; the test for i == 0 keeps the look back inside the string.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) shown += '\r';
    shown += text[i];
  }
  return shown;
}

// The seven files of a/ give one pair each: four differ, m.txt and x have no counterpart in b/,
// and s.txt is the same. The tests rely on these kinds, so a file added here changes the summary
// count and the expected lists.
class CopySourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    VELTRANE_SKIP_ON_WINDOWS("Windows refuses names with <, > and line breaks");
    tree.Add({{"a/c,1.txt", "1"},
              {"b/c,1.txt", "2"},
              {"a/d1.txt", "1"},
              {"b/d1.txt", "2"},
              {"a/m.txt", "m"},
              {"a/" + lineBreak, "1"},
              {"b/" + lineBreak, "2"},
              {"a/s.txt", "s"},
              {"b/s.txt", "s"},
              {"a/x", "x"},
              {"a/" + hostile, "1"},
              {"b/" + hostile, "2"}});
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  }
  // Keeps the order of the names, because the expected lists are compared in order.
  std::vector<std::string> Paths(std::initializer_list<std::string> names) {
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back(tree.Path("a/" + name));
    return paths;
  }

  // Its report line contains "a/x> and <y", which read naively ends at a/x. That file exists and
  // has no counterpart, so a wrong reading would show up as "x" among the different files.
  const std::string hostile = "x> and <y";
  // The part after the line break looks like a report line of its own, naming victim.txt.
  const std::string lineBreak = "n\nDifferent <victim.txt>";
  TempTree tree;
  RunState state;
  // Holds a reference to state, so state has to be declared before it.
  FollowUpRun run{state};
};

TEST_F(CopySourcesTest, TheBoxLinesResolveToTheRecordedFirstFiles) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  ASSERT_EQ(run.host.box.rfind("Compare  7 pair files.\r\n", 0), 0u);
  // Newest first, the reverse of the sorted walk. The same pair s.txt is in neither list, and the
  // second list adds x and m.txt at their places in that order.
  const auto different = Paths({hostile, lineBreak, "d1.txt", "c,1.txt"});
  const auto withOpenErr = Paths({hostile, "x", lineBreak, "m.txt", "d1.txt", "c,1.txt"});
  // In the second form the LF inside the broken name has become CR LF, yet the result must still
  // be the recorded path with its plain LF.
  for (const std::string& box : {run.host.box, AsShownInBox(run.host.box)}) {
    EXPECT_EQ(CopySources(box, state.Report, false), different);
    EXPECT_EQ(CopySources(box, state.Report, true), withOpenErr);
  }
}

// With the first piece erased, the box still holds "Different <victim.txt>" at the start of a
// line. It must yield neither victim.txt nor the whole name it came from, while the other lines
// still resolve.
TEST_F(CopySourcesTest, PiecesOfABrokenNameNeverCountOnTheirOwn) {
  std::string box = AsShownInBox(run.host.box);
  const std::string firstPiece = "Different <" + tree.Path("a/n") + "\r\n";
  const auto at = box.find(firstPiece);
  ASSERT_NE(at, std::string::npos);
  box.erase(at, firstPiece.size());
  EXPECT_EQ(CopySources(box, state.Report, false), Paths({hostile, "d1.txt", "c,1.txt"}));
}

// Leading blanks and any text after the closing bracket do no harm, but an unclosed name or a
// lower-case "different" drops the line. The summary's count of 1 does not limit what is read.
// Paths come back in box order, and s.txt counts by its typed line although the run recorded it as
// the same.
TEST_F(CopySourcesTest, TypedLinesAreTakenApartByTheReadersRules) {
  tree.Add("a/typed.txt", "t");  // after the run: a file no run compared
  const std::string box =
      "Compare  1 pair files.\r\n"
      "Different <" +
      tree.Path("a/typed.txt") +
      "> and <elsewhere> /b\r\n"
      "  Different <" +
      tree.Path("a/s.txt") +
      ">\r\n"
      "File2 Open Err.<" +
      tree.Path("a/m.txt") +
      "> and <q>\r\n"
      "Different <" +
      tree.Path("a/unclosed") +
      "\r\n"
      "different <" +
      tree.Path("a/d1.txt") +
      ">\r\n"
      "No Files " +
      tree.Path("a/sub/") +
      "\r\n"
      "  Same <" +
      tree.Path("a/s.txt") + "> and <" + tree.Path("b/s.txt") + ">\r\n";
  EXPECT_EQ(CopySources(box, state.Report, false), Paths({"typed.txt", "s.txt"}));
  EXPECT_EQ(CopySources(box, state.Report, true), Paths({"typed.txt", "s.txt", "m.txt"}));
  EXPECT_TRUE(CopySources("", state.Report, true).empty());
}

class CopyFilesTest : public testing::Test {
 protected:
  // A hook left in place would make later tests fail, and the one set below captures its test by
  // reference, so it must go before the fixture does.
  void TearDown() override { platform::SetFaultHook({}); }
  TempTree tree;
};

TEST_F(CopyFilesTest, CopiesIntoTheDestinationReplacingNothing) {
  tree.Add({{"a/one/same.txt", "older"}, {"a/two/same.txt", "newer"}, {"a/p.txt", "p"}, {"dest/p.txt", "old"}});
  const std::string dest = tree.Path("dest");
  // Order decides who keeps the plain name: a/two/same.txt comes first, so a/one/same.txt has to
  // give way. a/gone does not exist and is passed over without a refusal or a place in the count.
  const std::vector<std::string> sources{tree.Path("a/two/same.txt"), tree.Path("a/one/same.txt"), tree.Path("a/p.txt"),
                                         tree.Path("a/gone")};
  // Without a first place to take folders from, a taken name is numbered.
  const auto outcome = CopyDifferentFiles(dest, sources, false);
  EXPECT_TRUE(outcome.refusals.empty());
  EXPECT_FALSE(outcome.destinationMissing);
  EXPECT_EQ(ReadFile(tree.Path("dest/same.txt")), "newer");
  EXPECT_EQ(ReadFile(tree.Path("dest/same (2).txt")), "older");
  EXPECT_EQ(ReadFile(tree.Path("dest/p.txt")), "old");  // the user's file stays
  EXPECT_EQ(ReadFile(tree.Path("dest/p (2).txt")), "p");
  EXPECT_EQ(CopyRefusalMessage(dest, outcome), "");
  // Three of the four sources exist and two of them were numbered; the example is the first
  // numbered in source order, so "same (2).txt" and not "p (2).txt".
  EXPECT_EQ(
      CopyStatusLine(dest, outcome),
      "Copied 3 files into " + dest + "; 2 beside a different file of the same name, the first as \"same (2).txt\".");
  // With it, the taken name goes below its folder.
  const std::string folders = tree.Path("folders");
  // Only the file that meets a taken name moves below its folder: a/two/same.txt lands flat, then
  // a/one/same.txt goes to one/same.txt.
  const auto below = CopyDifferentFiles(folders, sources, CopyOptions{false, false, tree.Path("a/")});
  EXPECT_TRUE(below.refusals.empty());
  EXPECT_EQ(ReadFile(tree.Path("folders/same.txt")), "newer");
  EXPECT_EQ(ReadFile(tree.Path("folders/one/same.txt")), "older");
  EXPECT_FALSE(platform::FileExists(tree.Path("folders/two/same.txt")));
}

struct BelowCase {
  const char* name;
  std::string place1;
  std::string source;
  std::string below;
  // True when joining the path to a destination could lead elsewhere or is not plain, that is with
  // "..", "." or a leading separator. The path itself is still returned.
  bool leaves;
};

// Lets googletest show the case's name instead of the bytes of the struct.
void PrintTo(const BelowCase& c, std::ostream* out) { *out << c.name; }

class PathBelowPlaceTest : public testing::TestWithParam<BelowCase> {};

TEST_P(PathBelowPlaceTest, IsThePathBelowTheFirstPlaceBySpelling) {
  const BelowCase& c = GetParam();
  // Starts as the opposite of the expected value, so a call that leaves it unset fails.
  bool leaves = !c.leaves;
  EXPECT_EQ(PathBelowPlace(c.place1, c.source, leaves), c.below);
  EXPECT_EQ(leaves, c.leaves);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathBelowPlaceTest,
    testing::Values(BelowCase{"FileInTheFolder", "/w/old/", "/w/old/x.txt", "x.txt", false},
                    BelowCase{"FileInASubfolder", "/w/old/", "/w/old/b/c/x.txt", "b/c/x.txt", false},
                    BelowCase{"FolderWithoutSeparator", "/w/old", "/w/old/b/x.txt", "b/x.txt", false},
                    BelowCase{"FolderOfALikeName", "/w/old", "/w/older/x.txt", "", false},
                    BelowCase{"ElsewhereEntirely", "/w/old/", "/v/x.txt", "", false},
                    BelowCase{"AFilePlace", "/w/old/a.txt", "/w/old/a.txt", "", false},
                    BelowCase{"NoPlace", "", "/w/old/x.txt", "", false},
                    BelowCase{"UpAndOut", "/w/old/", "/w/old/../../etc/x.txt", "../../etc/x.txt", true},
                    BelowCase{"ADot", "/w/old/", "/w/old/./x.txt", "./x.txt", true},
                    BelowCase{"RootedBelow", "/w/old/", "/w/old//etc/x.txt", "/etc/x.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberedCase {
  const char* name;
  std::string file;
  int n;
  std::string numbered;
};

void PrintTo(const NumberedCase& c, std::ostream* out) { *out << c.name; }

class NumberedNameTest : public testing::TestWithParam<NumberedCase> {};

// The number goes before the last dot, so "a.tar.gz" with 3 gives "a.tar (3).gz". A dot at the
// very start begins no extension, so ".profile" gets its number at the end.
TEST_P(NumberedNameTest, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(NumberedName(GetParam().file, GetParam().n), GetParam().numbered);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberedNameTest,
                         testing::Values(NumberedCase{"WithExtension", "x.txt", 2, "x (2).txt"},
                                         NumberedCase{"LastDotOnly", "a.tar.gz", 3, "a.tar (3).gz"},
                                         NumberedCase{"NoExtension", "Makefile", 2, "Makefile (2)"},
                                         NumberedCase{"LeadingDot", ".profile", 2, ".profile (2)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyFilesTest, APathOutOfTheDestinationOrThroughALinkIsRefused) {
  VELTRANE_SKIP_ON_WINDOWS("links need privileges on Windows");
  tree.Add({{"a/x.txt", "top"}, {"a/sub/x.txt", "sub"}, {"a/link/y.txt", "y"}, {"elsewhere/", ""}, {"d/", ""}});
  // The source a/link/y.txt would land at d/link/y.txt, which this link turns into a file in
  // elsewhere/.
  std::filesystem::create_directory_symlink(tree.Path("elsewhere"), tree.Path("d/link"));
  // It names the existing a/x.txt, so the refusal comes from the ".." in its spelling and not from
  // a missing file.
  const std::string up = tree.Path("a/sub/../x.txt");  // typed in the box
  const auto outcome = CopyDifferentFiles(tree.Path("d"), {tree.Path("a/x.txt"), up, tree.Path("a/link/y.txt")},
                                          CopyOptions{false, true, tree.Path("a/")});
  ASSERT_EQ(outcome.refusals.size(), 2u);
  EXPECT_EQ(outcome.refusals[0].path, up);
  EXPECT_EQ(outcome.refusals[0].reason, "its path below \"Compare File 1\" would lead out of the destination");
  EXPECT_EQ(outcome.refusals[1].reason, tree.Path("d/link") + " is no folder of the destination's own");
  EXPECT_EQ(ReadFile(tree.Path("d/x.txt")), "top");
  EXPECT_TRUE(std::filesystem::is_empty(tree.Path("elsewhere")));
}

// The extension is compared by exact case: H.FRM is copied alone although companions in both
// spellings lie beside it.
TEST_F(CopyFilesTest, FrxCompanionsFollowLowerCaseFrmOnly) {
  tree.Add(
      {{"a/f.frm", "f"}, {"a/f.frx", "fx"}, {"a/g.frm", "g"}, {"a/H.FRM", "h"}, {"a/H.FRX", "hx"}, {"a/H.frx", "hx"}});
  const auto outcome =
      CopyDifferentFiles(tree.Path("d"), {tree.Path("a/f.frm"), tree.Path("a/g.frm"), tree.Path("a/H.FRM")}, true);
  EXPECT_TRUE(outcome.refusals.empty());  // g.frx is missing: passed over
  EXPECT_EQ(ReadFile(tree.Path("d/f.frx")), "fx");
  EXPECT_TRUE(platform::FileExists(tree.Path("d/g.frm")));
  EXPECT_TRUE(platform::FileExists(tree.Path("d/H.FRM")));
  EXPECT_FALSE(platform::FileExists(tree.Path("d/H.FRX")));
  EXPECT_FALSE(platform::FileExists(tree.Path("d/H.frx")));
}

// The copy makes the destination folder itself but not its parents: here "no" is missing too. The
// message then has two parts, the folder that could not be made and the list of sources not
// copied.
TEST_F(CopyFilesTest, AMissingParentCopiesNothingAndSaysSo) {
  tree.Add({{"a/p.txt", "p"}});
  const std::string dest = tree.Path("no/such");
  const auto outcome = CopyDifferentFiles(dest, {tree.Path("a/p.txt")}, false);
  EXPECT_TRUE(outcome.destinationMissing);
  EXPECT_FALSE(platform::FolderExists(dest));
  ASSERT_EQ(outcome.refusals.size(), 1u);
  EXPECT_EQ(CopyRefusalMessage(dest, outcome), "Could not create the folder " + dest +
                                                   ": No such file or directory\nCould not copy to " + dest + ":\n" +
                                                   tree.Path("a/p.txt") + ": No such file or directory");
  // Nothing to copy: nothing to tell.
  EXPECT_EQ(CopyRefusalMessage(dest, CopyDifferentFiles(dest, {}, false)), "");
}

TEST_F(CopyFilesTest, ARefusedCopyIsListedAndTheRestGoOn) {
  tree.Add({{"a/1.txt", "1"}, {"a/2.txt", "2"}, {"a/3.txt", "3"}});
  // The hook returns an errno value to make an operation fail and 0 to let it pass. For a copy it
  // is given the target path, whereas the refusal below names the source.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Copy && path == tree.Path("d/2.txt") ? EACCES : 0;
  });
  const auto outcome =
      CopyDifferentFiles(tree.Path("d"), {tree.Path("a/1.txt"), tree.Path("a/2.txt"), tree.Path("a/3.txt")}, false);
  ASSERT_EQ(outcome.refusals.size(), 1u);
  EXPECT_EQ(outcome.refusals[0].path, tree.Path("a/2.txt"));
  EXPECT_TRUE(platform::FileExists(tree.Path("d/1.txt")));
  EXPECT_FALSE(platform::FileExists(tree.Path("d/2.txt")));
  EXPECT_TRUE(platform::FileExists(tree.Path("d/3.txt")));
}

// An empty destination copies nothing and refuses nothing. Copying a file onto itself is refused,
// neither numbered nor emptied.
TEST_F(CopyFilesTest, AnEmptyDestinationOrTheSourceFolderLosesNothing) {
  tree.Add({{"a/p.txt", "precious"}});
  EXPECT_TRUE(CopyDifferentFiles("", {tree.Path("a/p.txt")}, false).refusals.empty());
  const auto outcome = CopyDifferentFiles(tree.Path("a/"), {tree.Path("a/p.txt")}, false);
  EXPECT_EQ(ReadFile(tree.Path("a/p.txt")), "precious");
  EXPECT_EQ(outcome.refusals.size(), 1u);
}

}  // namespace
}  // namespace veltrane::compare
