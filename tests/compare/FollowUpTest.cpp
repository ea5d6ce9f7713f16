#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <system_error>
#include <vector>

#include "CacheHome.h"
#include "FollowUpRun.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "compare/CopyDifference.h"
#include "compare/FollowUp.h"
#include "platform/FileSystem.h"

namespace veltrane::compare {
namespace {

using testsupport::ReadFile;
using testsupport::TempTree;

// a/ and b/ with two same pairs, one different pair and two files of a/
// missing in b/; sorted walk order: d, m1, m2, s1, s2.
void AddMixedTree(TempTree& tree) {
  tree.Add({{"a/d.txt", "1"},
            {"b/d.txt", "2"},
            {"a/m1.txt", "m"},
            {"a/m2.txt", "m"},
            {"a/s1.txt", "s"},
            {"b/s1.txt", "s"},
            {"a/s2.txt", "t"},
            {"b/s2.txt", "t"}});
}

class FollowUpTest : public testing::Test {
 protected:
  // Clears the process-wide hook after each test, also after one that an ASSERT ended early.
  void TearDown() override { platform::SetFaultHook({}); }

  void RunMixedTree() {
    AddMixedTree(tree);
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  }

  TempTree tree;
  RunState state;
  // Refers to state, which must therefore be declared above it.
  FollowUpRun run{state};
};

TEST_F(FollowUpTest, CandidatesAreTheRecordedPairsOfOneKindNewestFirst) {
  RunMixedTree();
  const auto same = PairsOfKind(state.Report, LineKind::Same);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].path1, tree.Path("a/s2.txt"));  // compared last, offered first
  EXPECT_EQ(same[0].path2, tree.Path("b/s2.txt"));
  EXPECT_EQ(same[1].path1, tree.Path("a/s1.txt"));
  const auto missing = PairsOfKind(state.Report, LineKind::File2OpenError);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].path1, tree.Path("a/m2.txt"));
  EXPECT_EQ(missing[1].path1, tree.Path("a/m1.txt"));

  CandidateWalk walk(same);
  // Each call moves on by one pair and the argument picks the side, true for the second path. So
  // switching sides gives b/s1.txt next and not b/s2.txt, and past the end the walk keeps
  // returning an empty path until Restart.
  EXPECT_EQ(walk.Next(false), tree.Path("a/s2.txt"));
  EXPECT_EQ(walk.Next(true), tree.Path("b/s1.txt"));
  EXPECT_EQ(walk.Next(false), "");
  EXPECT_EQ(walk.Next(false), "");
  walk.Restart();
  EXPECT_EQ(walk.Next(true), tree.Path("b/s2.txt"));
}

// A file only in the second place is a "File1" line: the delete of files
// without a counterpart acts on "File2" lines and the copy on first files,
// so neither may ever take it, not even when its name is typed.
TEST_F(FollowUpTest, SecondOnlyFilesAreNeverCandidates) {
  tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/m.txt", "m"}, {"b/n.txt", "n"}, {"b/nsub/k.txt", "k"}});
  run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"), /*sub=*/true, /*newFiles=*/true);
  const auto secondOnly = PairsOfKind(state.Report, LineKind::File1OpenError);
  ASSERT_EQ(secondOnly.size(), 2u);
  EXPECT_EQ(secondOnly[0].path2, tree.Path("b/nsub/k.txt"));
  EXPECT_EQ(secondOnly[1].path2, tree.Path("b/n.txt"));

  const auto noCounterpart = PairsOfKind(state.Report, LineKind::File2OpenError);
  ASSERT_EQ(noCounterpart.size(), 1u);
  EXPECT_EQ(noCounterpart[0].path1, tree.Path("a/m.txt"));
  EXPECT_TRUE(PairsOfKind(state.Report, LineKind::Same).empty());

  const std::string box = SummaryLine(state.PairCount) + "\r\n" + state.Report.Text();
  EXPECT_EQ(CopySources(box, state.Report, /*openErrFiles=*/true),
            (std::vector<std::string>{tree.Path("a/m.txt"), tree.Path("a/d.txt")}));

  const CandidateWalk walk(noCounterpart);
  std::vector<Refusal> refusals;
  for (const std::string& typed : {tree.Path("b/n.txt"), tree.Path("a/n.txt")}) {
    const NamedDelete named = DeleteNamed(DeleteRule::NoCounterpart, typed, walk, false, state.Setup, false, refusals);
    EXPECT_FALSE(named.deleted) << typed;
  }
  EXPECT_TRUE(platform::FileExists(tree.Path("b/n.txt")));
  EXPECT_TRUE(platform::FileExists(tree.Path("b/nsub/k.txt")));
}

// A name that reads like the end of one path and the start of another: the
// text of its line parses to a sibling that the run never compared.
TEST_F(FollowUpTest, HostileNamesYieldExactlyTheComparedPaths) {
  VELTRANE_SKIP_ON_WINDOWS("Windows refuses names with < and >");
  const std::string hostile = "x> and <y";
  const std::string comma = "c,1.txt";
  tree.Add({{"a/" + hostile, "h"},
            {"b/" + hostile, "h"},
            {"a/x", "keep"},
            {"a/" + comma, "k"},
            {"b/" + comma, "k"},
            {"a/line\nbreak", "l"},
            {"b/line\nbreak", "l"}});
  run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));

  // The file a/x has no counterpart in b/, so its line is an open error and it is absent from the
  // same pairs.
  const auto same = PairsOfKind(state.Report, LineKind::Same);
  std::vector<std::string> firsts;
  for (const auto& pair : same) firsts.push_back(pair.path1);
  EXPECT_EQ(firsts,
            (std::vector<std::string>{tree.Path("a/" + hostile), tree.Path("a/line\nbreak"), tree.Path("a/c,1.txt")}));
  // Re-parsing the text would have named a/x, which exists.
  const ReportLine& hostileLine = state.Report.Newest(0);
  ASSERT_EQ(hostileLine.path1, tree.Path("a/" + hostile));
  // The text is split at the first "> and <", which lies inside the name, so parsing gives a/x.
  // The paths kept with the line are what a deletion has to use.
  EXPECT_EQ(ParseReportLine(hostileLine.text).path1, tree.Path("a/x"));

  std::vector<Refusal> refusals;
  EXPECT_TRUE(DeleteStep(same[0].path1, false, refusals));
  EXPECT_FALSE(platform::FileExists(tree.Path("a/" + hostile)));
  EXPECT_TRUE(platform::FileExists(tree.Path("a/x")));
  EXPECT_TRUE(refusals.empty());
}

struct DeleteCase {
  const char* name;
  std::string candidate;  // relative to the tree
  bool withFrx;
  std::vector<std::string> gone;
  std::vector<std::string> kept;
};

class DeleteStepTest : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteStepTest, DeletesTheFileAndOnRequestItsFrx) {
  const DeleteCase& c = GetParam();
  TempTree tree;
  tree.Add({{"p/Main.frm", "f"},
            {"p/Main.frx", "x"},
            {"p/Up.FRM", "F"},
            {"p/Up.FRx", "X"},
            {"p/Up.frx", "x"},
            {"p/Lone.frx", "x"},
            {"p/Gone.frx", "x"},
            {"p/dir.frm/", ""},
            {"p/dir.frx", "x"}});
  std::vector<Refusal> refusals;
  // An empty candidate is passed as it is, because tree.Path would turn it into a path inside the
  // tree.
  DeleteStep(c.candidate.empty() ? "" : tree.Path(c.candidate), c.withFrx, refusals);
  for (const auto& path : c.gone) EXPECT_FALSE(platform::FileExists(tree.Path(path))) << path;
  for (const auto& path : c.kept) EXPECT_TRUE(platform::FileExists(tree.Path(path))) << path;
  // A missing file, a folder and an empty path are passed over silently; a refusal is recorded for
  // a deletion that was tried and failed or was turned down.
  EXPECT_TRUE(refusals.empty());
}

// The companion goes only with a lower-case ".frm" that was itself an existing file. Gone.frm is
// missing and dir.frm is a folder, so their .frx files stay, while Lone.frx named directly is
// deleted like any other file.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteStepTest,
    testing::Values(DeleteCase{"FrmWithFrx", "p/Main.frm", true, {"p/Main.frm", "p/Main.frx"}, {}},
                    DeleteCase{"FrmWithoutFrx", "p/Main.frm", false, {"p/Main.frm"}, {"p/Main.frx"}},
                    DeleteCase{"UpperCaseFrmOnlyItself", "p/Up.FRM", true, {"p/Up.FRM"}, {"p/Up.FRx", "p/Up.frx"}},
                    DeleteCase{"FrxIsAnyFile", "p/Lone.frx", true, {"p/Lone.frx"}, {}},
                    DeleteCase{"MissingFrmKeepsItsFrx", "p/Gone.frm", true, {}, {"p/Gone.frx"}},
                    DeleteCase{"FolderIsNoFile", "p/dir.frm", true, {}, {"p/dir.frx"}},
                    DeleteCase{"EmptyPath", "", true, {}, {"p/Main.frm", "p/Main.frx"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FollowUpTest, RefusedDeletesAreListedAndTheOthersGoOn) {
  tree.Add({{"p/a.frm", "1"}, {"p/a.frx", "2"}, {"p/b.txt", "3"}, {"p/c.txt", "4"}});
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Delete && (path == tree.Path("p/a.frx") || path == tree.Path("p/b.txt")) ? EACCES
                                                                                                            : 0;
  });
  std::vector<Refusal> refusals;
  // The result speaks for the named file alone: a.frm is gone, so it is true even though its
  // companion was refused and is listed.
  EXPECT_TRUE(DeleteStep(tree.Path("p/a.frm"), true, refusals));
  EXPECT_FALSE(DeleteStep(tree.Path("p/b.txt"), true, refusals));
  EXPECT_TRUE(DeleteStep(tree.Path("p/c.txt"), true, refusals));
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0].path, tree.Path("p/a.frx"));
  EXPECT_EQ(refusals[1].path, tree.Path("p/b.txt"));
  // One line per refusal in the order they occurred, each with the system's text for EACCES.
  EXPECT_EQ(RefusalMessage("Could not delete:", refusals), "Could not delete:\n" + tree.Path("p/a.frx") +
                                                               ": Permission denied\n" + tree.Path("p/b.txt") +
                                                               ": Permission denied");
  EXPECT_FALSE(platform::FileExists(tree.Path("p/c.txt")));
}

TEST(RefusalMessageTest, CutsLongListsWithACount) {
  std::vector<Refusal> refusals;
  for (int i = 0; i < 5; ++i) refusals.push_back({"f" + std::to_string(i), "r"});
  // With a limit of 2, the first two of five are listed and the remaining three are counted.
  EXPECT_EQ(RefusalMessage("H", refusals, 2), "H\nf0: r\nf1: r\n... and 3 more");
}

// A folder compared with itself, or with a link to itself, finds every
// file "the same": deleting either side would delete the only copy.
TEST_F(FollowUpTest, APairOfOneFileIsNeverDeleted) {
  tree.Add({{"a/one.txt", "1"}, {"a/two.frm", "2"}, {"a/two.frx", "x"}, {"c/own.txt", "3"}, {"d/own.txt", "3"}});
  std::vector<const char*> seconds{"a/"};
  std::error_code linkError;
  std::filesystem::create_directory_symlink(tree.Path("a"), tree.Path("b"), linkError);
#if defined(_WIN32)
  // Folder links need a privilege there; the folder compared with itself
  // still shows the fault.
  if (!linkError) seconds.push_back("b/");
#else
  ASSERT_FALSE(linkError) << linkError.message();
  seconds.push_back("b/");
#endif
  for (const char* second : seconds) {
    run.Run(tree.Path("a/"), tree.Path(second), tree.Path("out.txt"));
    CandidateWalk walk(PairsOfKind(state.Report, LineKind::Same));
    ASSERT_EQ(walk.Size(), 3u) << second;
    std::vector<Refusal> refusals;
    for (std::string path = walk.Next(true); !path.empty(); path = walk.Next(true))
      EXPECT_FALSE(DeleteChosen(DeleteRule::StillTheSame, path, walk.Current(), state.Setup, true, refusals));
    EXPECT_EQ(refusals.size(), 3u);
    EXPECT_EQ(walk.Current(), nullptr);
    for (const char* kept : {"a/one.txt", "a/two.frm", "a/two.frx"}) EXPECT_TRUE(platform::FileExists(tree.Path(kept)));
  }
  // Two copies of equal content are two files: one of them goes, and then
  // the other is the last copy.
  run.Run(tree.Path("c/"), tree.Path("d/"), tree.Path("out.txt"));
  CandidateWalk walk(PairsOfKind(state.Report, LineKind::Same));
  std::vector<Refusal> refusals;
  const std::string first = walk.Next(false);
  EXPECT_TRUE(DeleteChosen(DeleteRule::StillTheSame, first, walk.Current(), state.Setup, false, refusals));
  EXPECT_TRUE(refusals.empty());
  walk.Restart();
  const std::string second = walk.Next(true);
  EXPECT_FALSE(DeleteChosen(DeleteRule::StillTheSame, second, walk.Current(), state.Setup, false, refusals));
  EXPECT_TRUE(platform::FileExists(tree.Path("d/own.txt")));
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].reason, "its counterpart " + tree.Path("c/own.txt") + " is gone, so no copy would remain");
  // A path with no pair to be checked against is never deleted.
  EXPECT_FALSE(DeleteChosen(DeleteRule::StillTheSame, tree.Path("d/own.txt"), nullptr, state.Setup, false, refusals));
  EXPECT_TRUE(platform::FileExists(tree.Path("d/own.txt")));
}

// A name outside ASCII is checked and deleted by the name the run recorded,
// through its pair and typed, like any other.
TEST_F(FollowUpTest, NonAsciiNamesAreCheckedAndDeleted) {
  const std::string name = "\xc3\xa9\xe6\x97\xa5.txt";  // é日.txt
  tree.Add(
      {{"a/" + name, "s"}, {"b/" + name, "s"}, {"a/typed " + name, "t"}, {"b/typed " + name, "t"}, {"c/" + name, "s"}});
  run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  CandidateWalk walk(PairsOfKind(state.Report, LineKind::Same));
  ASSERT_EQ(walk.Size(), 2u);
  const std::string first = walk.Next(false);
  EXPECT_EQ(first, tree.Path("a/" + name));
  std::vector<Refusal> refusals;
  EXPECT_TRUE(DeleteChosen(DeleteRule::StillTheSame, first, walk.Current(), state.Setup, false, refusals));
  EXPECT_TRUE(
      DeleteNamed(DeleteRule::StillTheSame, tree.Path("a/typed " + name), walk, false, state.Setup, false, refusals)
          .deleted);
  EXPECT_EQ(DeleteNamed(DeleteRule::StillTheSame, tree.Path("c/" + name), walk, false, state.Setup, false, refusals)
                .keptBecause,
            "it is not one of the files this dialog offers");
  EXPECT_TRUE(refusals.empty()) << refusals[0].path << ": " << refusals[0].reason;
  EXPECT_FALSE(platform::FileExists(tree.Path("a/" + name)));
  EXPECT_FALSE(platform::FileExists(tree.Path("a/typed " + name)));
  EXPECT_TRUE(platform::FileExists(tree.Path("b/" + name)));
  EXPECT_TRUE(platform::FileExists(tree.Path("c/" + name)));
}

// A name in a delete dialog's box, typed or as offered: it goes only when it
// is one of the dialog's candidates and passes its checks now.
struct NamedCase {
  const char* name;
  DeleteRule rule;
  bool secondSide;
  std::string typed;                    // relative to the tree; "" for an empty box
  std::function<void(TempTree&)> then;  // after the run, before the delete
  bool deleted;
  std::string keptBecause;  // for a name that is no candidate
  std::string refused;      // a piece of the one refusal, for a candidate kept
};

void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }

class DeleteNamedTest : public testing::TestWithParam<NamedCase> {};

// Every file below root, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

constexpr const char* kNoCandidate = "it is not one of the files this dialog offers";
constexpr const char* kCounterpart = "it is the counterpart of a file this dialog offers, not one of them";

TEST_P(DeleteNamedTest, OnlyACandidateThatPassesItsChecksGoes) {
  const NamedCase& c = GetParam();
  TempTree tree;
  RunState state;
  FollowUpRun run{state};
  // own.txt is a's alone, x.txt nobody's.
  AddMixedTree(tree);
  run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  tree.Add({{"a/own.txt", "o"}, {"x.txt", "s"}});
  if (c.then) c.then(tree);
  const LineKind kind = c.rule == DeleteRule::StillTheSame ? LineKind::Same : LineKind::File2OpenError;
  CandidateWalk walk(PairsOfKind(state.Report, kind));
  walk.Next(c.secondSide);  // the box showed the first candidate
  // The typed name as the user would spell it: the tree's path, or a
  // spelling of its own that names the same file.
  const std::string typed = c.typed.empty() ? "" : c.typed[0] == '/' ? tree.Root() + c.typed : tree.Path(c.typed);
  const std::vector<std::string> before = FilesBelow(tree.Root());
  std::vector<Refusal> refusals;
  const NamedDelete done = DeleteNamed(c.rule, typed, walk, c.secondSide, state.Setup, true, refusals);
  EXPECT_EQ(done.deleted, c.deleted);
  EXPECT_EQ(done.keptBecause, c.keptBecause);
  if (!c.typed.empty()) {
    EXPECT_EQ(platform::FileExists(typed), !c.deleted);
  }
  if (c.refused.empty()) {
    EXPECT_TRUE(refusals.empty()) << refusals[0].reason;
  } else {
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].reason.find(c.refused), std::string::npos) << refusals[0].reason;
  }
  // Nothing but the name itself ever goes.
  std::vector<std::string> after = FilesBelow(tree.Root());
  if (c.deleted) after.push_back(c.typed);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteNamedTest,
    testing::Values(
        NamedCase{"SameTheCandidateShown", DeleteRule::StillTheSame, false, "a/s2.txt", {}, true, "", ""},
        NamedCase{"SameALaterCandidate", DeleteRule::StillTheSame, false, "a/s1.txt", {}, true, "", ""},
        NamedCase{"SameSecondSide", DeleteRule::StillTheSame, true, "b/s1.txt", {}, true, "", ""},
        NamedCase{"SameNeverCompared", DeleteRule::StillTheSame, false, "a/own.txt", {}, false, kNoCandidate, ""},
        NamedCase{"SameOutsideThePlaces", DeleteRule::StillTheSame, false, "x.txt", {}, false, kNoCandidate, ""},
        NamedCase{"SameADifferentPair", DeleteRule::StillTheSame, false, "a/d.txt", {}, false, kNoCandidate, ""},
        NamedCase{
            "SameAPairWithoutCounterpart", DeleteRule::StillTheSame, false, "a/m1.txt", {}, false, kNoCandidate, ""},
        NamedCase{"SameTheCounterpart", DeleteRule::StillTheSame, false, "b/s1.txt", {}, false, kCounterpart, ""},
        NamedCase{"SameFirstOnTheSecondSide", DeleteRule::StillTheSame, true, "a/s1.txt", {}, false, kCounterpart, ""},
        NamedCase{"SameSpelledOtherwise", DeleteRule::StillTheSame, false, "/a//s1.txt", {}, false, kNoCandidate, ""},
        NamedCase{"SameCandidateNoLongerTheSame", DeleteRule::StillTheSame, false, "a/s1.txt",
                  [](TempTree& t) { t.Add("b/s1.txt", "changed"); }, false, "", "no longer the same"},
        NamedCase{"SameEmptyBox", DeleteRule::StillTheSame, false, "", {}, false, "", ""},
        NamedCase{"NonExistTheCandidateShown", DeleteRule::NoCounterpart, false, "a/m2.txt", {}, true, "", ""},
        NamedCase{"NonExistALaterCandidate", DeleteRule::NoCounterpart, false, "a/m1.txt", {}, true, "", ""},
        NamedCase{
            "NonExistCounterpartExists", DeleteRule::NoCounterpart, false, "a/s1.txt", {}, false, kNoCandidate, ""},
        NamedCase{"NonExistNeverCompared", DeleteRule::NoCounterpart, false, "a/own.txt", {}, false, kNoCandidate, ""},
        NamedCase{"NonExistCandidateWhoseCounterpartAppeared", DeleteRule::NoCounterpart, false, "a/m1.txt",
                  [](TempTree& t) { t.Add("b/m1.txt", "m"); }, false, "", "exists now"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowUpTest, ReportCopyIsTheTextAndCrLfInTheCacheFolder) {
  // Must exist before WriteReportCopy is called, so that the copy goes into this test's cache
  // folder.
  testsupport::CacheHome cache;
  RunMixedTree();
  const std::string path = cache.ScratchPath("delete.txt");
  ASSERT_EQ(WriteReportCopy("delete.txt", state.Report.Text()), path);
  EXPECT_EQ(ReadFile(path), state.Report.Text() + "\r\n");
  // The second write replaces the first. An empty report still gives a file, holding just the line
  // end.
  ASSERT_EQ(WriteReportCopy("delete.txt", ""), path);
  EXPECT_EQ(ReadFile(path), "\r\n");
#if !defined(_WIN32)  // Windows has no permission bits
  struct stat info {};
  ASSERT_EQ(::stat(cache.tree().Path("veltrane").c_str(), &info), 0);
  // The mask removes the file type bits; what is left must grant access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
  platform::SetFaultHook(
      [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Write ? EROFS : 0; });
  // A failed write is reported as an empty path, so callers have to test for that before using the
  // result.
  EXPECT_EQ(WriteReportCopy("delete.txt", "x"), "");
}

// The cache folder is the user's own: a link in its place, or one that
// belongs to nobody the program runs as, is never written through.
TEST_F(FollowUpTest, ReportCopyNeverGoesThroughALinkedCacheFolder) {
  VELTRANE_SKIP_WITHOUT_SYMLINKS();
  testsupport::CacheHome cache;
  tree.Add("elsewhere/");
  // The link is in place before the first write and points to an existing folder, so a write that
  // followed it would succeed. The missing file at the far end is the real proof.
  ASSERT_EQ(symlink(tree.Path("elsewhere").c_str(), cache.tree().Path("veltrane").c_str()), 0);
  EXPECT_EQ(WriteReportCopy("delete.txt", "report"), "");
  EXPECT_FALSE(std::filesystem::exists(tree.Path("elsewhere/delete.txt")));
}

TEST_F(FollowUpTest, CacheFolderFallsBackToHomeForARelativeSetting) {
  VELTRANE_SKIP_ON_WINDOWS(
      "Windows keeps the scratch files in the local application data folder, never in the home folder");
  testsupport::CacheHome cache;
  // Copied into a string at once, because the pointer from getenv may become invalid when setenv
  // changes the variable.
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  ::setenv("HOME", tree.Root().c_str(), 1);
  std::string folder;
  // The status is kept and HOME restored before anything is asserted, since a failing ASSERT would
  // leave the changed value to later tests.
  const platform::Status status = platform::CacheFolder(folder);
  ::setenv("HOME", home.c_str(), 1);
  ASSERT_TRUE(status.ok()) << status.description;
  // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules demand, and the default
  // .cache below HOME is used.
  EXPECT_EQ(folder, tree.Path(".cache/veltrane/"));
}

}  // namespace
}  // namespace veltrane::compare
