// Nothing is lost: a run changes nothing but its output file, a delete
// removes only the entry the user chose (a link, never what it points to),
// and a copy replaces names inside its destination folder only, never a file
// elsewhere that a link of that name leads to. Each test snapshots the whole
// tree before and after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "compare/CopyDifference.h"
#include "compare/FollowUp.h"

namespace veltrane::reliability {
namespace {

namespace fs = std::filesystem;
using testsupport::TempTree;

constexpr const char* kHostileTreeNeedsPosix =
    "the tree holds names Windows refuses, FIFOs, a socket and symbolic links";

// A tree with hostile names, special entries, links that lead out of the
// compared folders, and files the run must not touch.
void AddHostileTree(TempTree& tree) {
  tree.Add({{"outside/keep.txt", "keep\n"}, {"outside/hard.txt", "hard\n"}});
  for (const std::string name : {"line\nbreak", " blank ", "<x> and <y>", "c,d", "\xff\xfe", "q\"'", "*?"}) {
    tree.Add("a/" + name, "same " + name);
    tree.Add("b/" + name, "same " + name);
  }
  tree.Add({{"a/diff.txt", "1\n"},
            {"b/diff.txt", "2\n"},
            {"a/only-a.txt", "a\n"},
            {"b/only-b.txt", "b\n"},
            {"a/sub/in.txt", "in\n"},
            {"b/sub/in.txt", "in\n"},
            {"a/empty/", ""},
            {"b/keep.txt", "keep\n"},
            {"out.txt", "details of the last run\n"}});
  MakeSymlink("../outside/keep.txt", tree.Path("a/keep.txt"));  // same as b/keep.txt, through a link
  MakeSymlink("../outside", tree.Path("a/linked-folder"));
  MakeSymlink("nowhere", tree.Path("a/dangling"));
  MakeFifo(tree.Path("a/fifo"));
  MakeFifo(tree.Path("b/fifo"));
  MakeSocket(tree.Path("b/sock"));
  SetMode(tree.Path("a/diff.txt"), 0444);
}

TEST(NothingLost, ARunChangesOnlyItsOutputFile) {
  VELTRANE_SKIP_ON_WINDOWS(kHostileTreeNeedsPosix);
  TempTree tree;
  AddHostileTree(tree);
  const TreeState before = Snapshot(tree.Root());
  const auto result = RunCli({"--sub", "--output", "out.txt", "a/", "b/"}, tree.Root());
  ASSERT_EQ(result.exitStatus, 1) << result.err;
  TreeState after = Snapshot(tree.Root());
  ASSERT_TRUE(after.count("out.txt"));
  EXPECT_NE(after["out.txt"].content, before.at("out.txt").content);
  after["out.txt"] = before.at("out.txt");
  EXPECT_EQ(Differences(before, after), "");
}

TEST(NothingLost, AnOutputPathThatIsALinkReplacesTheLinkNotItsTarget) {
  VELTRANE_SKIP_ON_WINDOWS(kHostileTreeNeedsPosix);
  TempTree tree;
  AddHostileTree(tree);
  MakeSymlink("outside/keep.txt", tree.Path("details"));
  const TreeState before = Snapshot(tree.Root());
  ASSERT_EQ(RunCli({"--output", "details", "a/", "b/"}, tree.Root()).exitStatus, 1);
  TreeState after = Snapshot(tree.Root());
  EXPECT_EQ(after["details"].type, 'f');  // the run's own file now
  after["details"] = before.at("details");
  EXPECT_EQ(Differences(before, after), "");
}

TEST(NothingLost, DeleteRemovesOnlyTheChosenEntry) {
  VELTRANE_SKIP_ON_WINDOWS(kHostileTreeNeedsPosix);
  TempTree tree;
  AddHostileTree(tree);
  tree.Add({{"a/form.frm", "f"}, {"outside/form.frx", "x"}});
  MakeSymlink("../outside/form.frx", tree.Path("a/form.frx"));
  TreeState expected = Snapshot(tree.Root());
  std::vector<compare::Refusal> refusals;
  const std::string root = tree.Root();
  // A regular file goes; a link goes as a link; the file it led to stays.
  EXPECT_TRUE(compare::DeleteStep(root + "a/line\nbreak", false, refusals));
  EXPECT_TRUE(compare::DeleteStep(root + "a/keep.txt", false, refusals));
  EXPECT_TRUE(compare::DeleteStep(root + "a/form.frm", true, refusals));
  for (const char* gone : {"a/line\nbreak", "a/keep.txt", "a/form.frm", "a/form.frx"}) expected.erase(gone);
  // Nothing that is not a regular file is ever deleted: a folder, a link to
  // a folder, a FIFO, a socket, a dangling link, a name that is not there.
  for (const char* kept :
       {"a/sub", "a/sub/", "a/linked-folder", "a/linked-folder/", "a/fifo", "b/sock", "a/dangling", "a/nothing"})
    EXPECT_FALSE(compare::DeleteStep(root + kept, true, refusals)) << kept;
  EXPECT_TRUE(refusals.empty());
  EXPECT_EQ(Differences(expected, Snapshot(tree.Root())), "");
}

TEST(NothingLost, CopyReplacesNothingInTheDestination) {
  VELTRANE_SKIP_ON_WINDOWS(kHostileTreeNeedsPosix);
  TempTree tree;
  AddHostileTree(tree);
  tree.Add({{"a/form.frm", "frm"}, {"a/form.frx", "frx"}, {"Modify/", ""}});
  // Names in the destination that lead elsewhere: a symbolic link and a hard
  // link to files outside, and a link to a folder outside.
  MakeSymlink("../outside/keep.txt", tree.Path("Modify/diff.txt"));
  ASSERT_EQ(::link(tree.Path("outside/hard.txt").c_str(), tree.Path("Modify/form.frm").c_str()), 0);
  MakeSymlink("../outside", tree.Path("Modify/line\nbreak"));
  const TreeState before = Snapshot(tree.Root());

  const std::string root = tree.Root();
  const auto outcome = compare::CopyDifferentFiles(
      root + "Modify",
      {root + "a/diff.txt", root + "a/form.frm", root + "a/c,d", root + "a/line\nbreak", root + "a/fifo"}, true);
  TreeState after = Snapshot(tree.Root());

  // The copies went beside the links, under numbered names ...
  for (const auto& [name, source] :
       std::vector<std::pair<std::string, std::string>>{{"Modify/diff (2).txt", "a/diff.txt"},
                                                        {"Modify/form (2).frm", "a/form.frm"},
                                                        {"Modify/form.frx", "a/form.frx"},
                                                        {"Modify/c,d", "a/c,d"},
                                                        {"Modify/line\nbreak (2)", "a/line\nbreak"}}) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after[name].type, 'f') << name;
    EXPECT_EQ(after[name].content, before.at(source).content) << name;
    after.erase(name);
  }
  EXPECT_TRUE(outcome.refusals.empty());  // the fifo is no file: passed over
  // ... and everything else, outside/ above all, is as it was.
  EXPECT_EQ(Differences(before, after), "");
}

}  // namespace
}  // namespace veltrane::reliability
