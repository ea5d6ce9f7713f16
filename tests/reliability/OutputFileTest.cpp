// The output file end to end through veltrane-cli: an output path that is a
// compared file is refused before anything is deleted; only a regular file or
// a link is deleted before a run, and a device, FIFO or socket is written to
// as it is; the records go only into the file the run made; a second run on
// the same file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

// Counts records by their header lines. Lines of a diff body begin with a sign, so compared text
// that itself starts with "=== " is not counted.
long HeaderCount(const std::string& details) {
  const auto lines = Lines(details);
  return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("=== ", 0) == 0; });
}

// A path that is not in the snapshot gives '-', so a missing entry shows up as a failed comparison
// instead of the exception that at() would throw.
char TypeOf(const TreeState& state, const std::string& path) {
  const auto it = state.find(path);
  return it == state.end() ? '-' : it->second.type;
}

// ---- An output path that is a compared file

struct ConflictCase {
  const char* name;
  std::vector<std::string> args;
};

class OutputIsCompared : public testing::TestWithParam<ConflictCase> {
 protected:
  TempTree tree;
};

TEST_P(OutputIsCompared, IsRefusedBeforeAnythingIsDeleted) {
  tree.Add({{"a/x.txt", "1\n"},
            {"b/x.txt", "2\n"},
            {"a/s/t/y.txt", "3\n"},
            {"b/s/t/y.txt", "3\n"},
            {"b/s/t/out.txt", "kept\n"}});
  const auto& args = GetParam().args;
  // Only the cases that name a place through lb/ depend on symbolic links; the others still run
  // where links cannot be made.
  if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("lb/", 0) == 0; })) {
    VELTRANE_SKIP_WITHOUT_SYMLINKS();
  }
  // The link has to be made before the snapshot below, or it would itself count as a change made
  // by the run.
  if (testsupport::SymbolicLinksWork()) MakeSymlink("b", tree.Path("lb"));
  const TreeState before = Snapshot(tree.Root());
  const auto result = RunCli(GetParam().args, tree.Root());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  // One line end means one message: the refusal is told once, with nothing about single files
  // after it.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.err.find("Choose another output file."), std::string::npos) << result.err;
  EXPECT_EQ(Differences(before, Snapshot(tree.Root())), "");
}

// The cases reach one place by different spellings: "./a/s/../x.txt" is a/x.txt, and lb/x.txt is
// b/x.txt through the link. Where new.txt is named no such file exists, so comparing the identity
// of existing files cannot find the conflict; the folder has to be resolved and the name compared.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputIsCompared,
    testing::Values(ConflictCase{"FirstPlaceItself", {"--output", "a/x.txt", "a/x.txt", "b/x.txt"}},
                    ConflictCase{"FirstPlaceSpelledOtherwise", {"--output", "./a/s/../x.txt", "a/x.txt", "b/x.txt"}},
                    ConflictCase{"FirstPlaceNotThereYet", {"--output", "a/new.txt", "a/new.txt", "b/x.txt"}},
                    ConflictCase{"SecondPlaceItself", {"--output", "b/x.txt", "a/x.txt", "b/x.txt"}},
                    ConflictCase{"SecondPlaceThroughALink", {"--output", "b/x.txt", "a/x.txt", "lb/x.txt"}},
                    ConflictCase{"InTheSecondFolder", {"--output", "b/x.txt", "a/", "b/"}},
                    ConflictCase{"InTheSecondFolderNamedThroughALink", {"--output", "b/new.txt", "a/", "lb/"}},
                    ConflictCase{"SecondFolderSpelledOtherwise", {"--output", "./b/x.txt", "a/", "./a/../b/"}},
                    ConflictCase{"DeepInTheSecondFolderWithSubfolders",
                                 {"--output", "b/s/t/out.txt", "--sub", "a/", "b/"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputPlace, DeepInTheSecondFolderWithoutSubfoldersIsNoConflict) {
  TempTree tree;
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}, {"b/s/", ""}});
  // Without --sub the files in b/s/ are not compared, so an output file there is no conflict. The
  // last case above is refused because it adds --sub. Status 1 comes from x.txt, the one pair that
  // differs.
  const auto result = RunCli({"--output", "b/s/out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(HeaderCount(testsupport::ReadFile(tree.Path("b/s/out.txt"))), 1);
}

TEST(OutputPlace, InTheFirstFolderItIsSkippedHoweverItIsSpelled) {
  TempTree tree;
  tree.Add({{"a/x.txt", "1\n"},
            {"b/x.txt", "1\n"},
            {"a/zsub/out.txt", "old details\n"},
            {"b/zsub/out.txt", "other\n"},
            {"a/zsub/y.txt", "2\n"},
            {"b/zsub/y.txt", "2\n"}});
  // out.txt is in both folders with different content. Were it compared, there would be three
  // pairs and status 1; two pairs and status 0 show that it was left out, although the command
  // line spells it with "./" in front.
  const auto result = RunCli({"--output", "./a/zsub/out.txt", "--sub", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.out, platform::NativeSeparators("Compare  2 pair files.\n"
                                                   "  Same <a/zsub/y.txt> and <b/zsub/y.txt>\n"
                                                   "  Same <a/x.txt> and <b/x.txt>\n"));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The records stand in another order than the verdicts above: x.txt comes first here and last
  // there. Each order is checked on its own.
  EXPECT_EQ(
      testsupport::ReadFile(tree.Path("a/zsub/out.txt")),
      platform::NativeSeparators("=== Same (text): a/x.txt b/x.txt\n=== Same (text): a/zsub/y.txt b/zsub/y.txt\n"));
}

// ---- What is at the output path before a run

struct EntryCase {
  const char* name;
  void (*make)(const std::string& path);
  char typeAfter;  // as Snapshot names it
  // Where the records can be written it is 1, not 0, because the one pair, x.txt, differs.
  int exitStatus;  // 2 when nothing could be written there
  bool needsRoot;
};

class OutputEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(OutputEntry, OnlyAFileOrALinkIsDeletedAndTheRestIsWrittenAsItIs) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to make a device";
  const std::string name = GetParam().name;
  if (name == "FifoWithoutReader" || name == "Socket" || name == "LinkToADevice")
    VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs, sockets or devices in the file system");
  // The type alone is not enough to find the cases that need links: a link that is replaced ends
  // as 'f', so the name is searched too.
  if (GetParam().typeAfter == 'l' || name.find("Link") != std::string::npos) {
    VELTRANE_SKIP_WITHOUT_SYMLINKS();
  }
  TempTree tree;
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}, {"victim.txt", "victim\n"}});
  // The entry is made directly in the root, so a relative link target such as victim.txt is looked
  // up there, next to the link.
  GetParam().make(tree.Path("out"));
  const auto result = RunCli({"--output", "out", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  const TreeState after = Snapshot(tree.Root());
  // 'f' shows that a link gave way to a regular file of the run's own. The other types show that
  // the entry was left in place, whether or not it could take the records.
  EXPECT_EQ(TypeOf(after, "out"), GetParam().typeAfter);
  // Catches a run that writes through the link: the type at out could look right while the file
  // behind it was changed.
  EXPECT_EQ(after.at("victim.txt").content, "victim\n");
}

// A FIFO that nobody reads and a socket cannot take the records, so those runs end with 2 and the
// entry stays. A device, or a link to one, takes them and the run ends with 1. Links to a file or
// to nothing are replaced, also with status 1.
INSTANTIATE_TEST_SUITE_P(
    Entries, OutputEntry,
    testing::Values(
        EntryCase{"CharacterDevice", [](const std::string& p) { ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
                  'c', 1, true},  // like /dev/null
        EntryCase{"FifoWithoutReader", MakeFifo, 'p', 2, false}, EntryCase{"Socket", MakeSocket, 's', 2, false},
        EntryCase{"LinkToADevice", [](const std::string& p) { MakeSymlink("/dev/null", p); }, 'l', 1, false},
        EntryCase{"LinkToAFileLosesTheLinkOnly", [](const std::string& p) { MakeSymlink("victim.txt", p); }, 'f', 1,
                  false},
        EntryCase{"DanglingLinkIsReplacedNotFollowed",
                  [](const std::string& p) { MakeSymlink("made-through-the-link.txt", p); }, 'f', 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputEntry, DanglingLinkNeverMakesItsTarget) {
  VELTRANE_SKIP_WITHOUT_SYMLINKS();
  TempTree tree;
  tree.Add({{"work/a/x.txt", "1\n"}, {"work/b/x.txt", "2\n"}, {"outside/", ""}});
  // The folder outside/ exists and only made.txt is missing, so opening the link to create a file
  // would succeed and leave made.txt there. That is what makes the check below meaningful.
  MakeSymlink("../outside/made.txt", tree.Path("work/out"));
  const auto result = RunCli({"--output", "out", "a/", "b/"}, tree.Path("work"));
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_FALSE(std::filesystem::exists(tree.Path("outside/made.txt")));
  EXPECT_EQ(HeaderCount(testsupport::ReadFile(tree.Path("work/out"))), 1);
}

// A link to the process's own standard output, as /dev/stdout is: the
// records go to standard output, and the link stays.
TEST(OutputEntry, StandardOutputRedirectedToAFileIsWrittenNotReplaced) {
  VELTRANE_SKIP_ON_WINDOWS("standard output is named through /proc/self/fd, which Windows lacks");
  TempTree tree;
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}});
  // /proc/self is resolved by the process that opens it, so the link leads to the standard output
  // of the program under test, not of this test.
  MakeSymlink("/proc/self/fd/1", tree.Path("stdout"));
  const auto result =
      testsupport::RunProgram(VELTRANE_CLI_PATH, {"--output", "stdout", "a/", "b/"}, tree.Root(), tree.Path("log"));
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(Snapshot(tree.Root()).at("stdout").type, 'l');
  const std::string log = testsupport::ReadFile(tree.Path("log"));
  // The record and the verdicts reach the same file by two routes. Comparing the whole log shows
  // that neither overwrote the other and that the record comes before the summary.
  EXPECT_EQ(log,
            "=== Different (text): a/x.txt b/x.txt\n--- a/x.txt\n+++ b/x.txt\n@@ -1,1 +1,1 @@\n-1\n+2\n"
            "Compare  1 pair files.\nDifferent <a/x.txt> and <b/x.txt>\n");
}

TEST(OutputEntry, PipeWhoseReaderLagsGetsEveryByte) {
  // 20,000 changed lines make a record of about 400 KB, six times what a
  // pipe holds: the writes must wait for the reader, not fail.
  VELTRANE_SKIP_ON_WINDOWS("standard output is named through /proc/self/fd, which Windows lacks");
  TempTree tree;
  std::string one, two;
  for (int i = 0; i < 20000; ++i) {
    // The two files differ in case on each line, so no line is common and the diff must hold
    // 20,000 added lines.
    one += "line " + std::to_string(i) + "\n";
    two += "LINE " + std::to_string(i) + "\n";
  }
  tree.Add({{"a/big.txt", one}, {"b/big.txt", two}});
  MakeSymlink("/proc/self/fd/1", tree.Path("stdout"));
  // With sh -c the argument after the script becomes $0, here the program's path. Its status goes
  // to a file because a pipeline returns the status of its last command, cat. The sleep lets the
  // pipe fill before anything is read.
  const std::string script = "{ \"$0\" --output stdout a/ b/; echo $? > status; } | { sleep 0.3; cat > got; }";
  const auto result = testsupport::RunProgram("/bin/sh", {"-c", script, VELTRANE_CLI_PATH}, tree.Root());
  EXPECT_EQ(testsupport::ReadFile(tree.Path("status")), "1\n") << result.err;
  const auto lines = Lines(testsupport::ReadFile(tree.Path("got")));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("+LINE ", 0) == 0; }),
            20000);
  ASSERT_GE(lines.size(), 2u);
  // The last line is the verdict on the pair and the one before it the summary, so both arrive
  // after the long record.
  EXPECT_EQ(lines[lines.size() - 2], "Compare  1 pair files.");
}

// ---- During a run

// Enough pairs that a run is still going on when its first records are in
// the output file.
void AddManyPairs(TempTree& tree, int count) {
  std::filesystem::create_directories(tree.Path("a"));
  std::filesystem::create_directories(tree.Path("b"));
  char name[32];
  for (int i = 0; i < count; ++i) {
    // Zeros in front make the names sort as text in the order of their numbers.
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    std::ofstream(tree.Path("a/") + name) << "line\n" << i << "\n";
    // Odd numbers give equal pairs and even ones differ: 1 and 1, but 2 and -2. Pair 0 is equal
    // too, since -0 is 0. Of 4000 pairs 1999 differ, and f00001.txt is a pair that ends a run with
    // status 0.
    std::ofstream(tree.Path("b/") + name) << "line\n" << (i % 2 ? i : -i) << "\n";
  }
}
constexpr int kPairs = 4000;

struct SwapCase {
  const char* name;
  void (*swapIn)(const std::string& root);  // puts something else at root + "out.txt"
};

class SwapDuringRun : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapDuringRun, RecordsStayOutOfItAndTheUserIsToldOnce) {
  VELTRANE_SKIP_ON_WINDOWS("the run is held still with SIGSTOP while the file is swapped");
  TempTree tree;
  AddManyPairs(tree, kPairs);
  tree.Add("victim.txt", "victim\n");
  const int pid = StartCli({"--output", "out.txt", "a/", "b/"}, tree.Root(), tree.Path("stdout"), tree.Path("stderr"));
  // Content in the file proves that the run has opened it and begun to write, so the swap replaces
  // a file in use.
  ASSERT_TRUE(WaitForContent(tree.Path("out.txt"), pid)) << "the run ended before its first record";
  // Held still while the file is swapped, so that the swap surely falls in
  // the middle of the run.
  ::kill(pid, SIGSTOP);
  GetParam().swapIn(tree.Root());
  ::kill(pid, SIGCONT);
  // A stopped process cannot exit, so this wait has to come after SIGCONT or it would not end.
  EXPECT_EQ(WaitForExit(pid), 2);
  const std::string err = testsupport::ReadFile(tree.Path("stderr"));
  EXPECT_NE(err.find("out.txt was moved or replaced during the run"), std::string::npos) << err;
  // One verdict for each pair and the summary line, 4001 in all: the comparison goes on to the end
  // although the details are lost.
  EXPECT_EQ(Lines(testsupport::ReadFile(tree.Path("stdout"))).size(), static_cast<std::size_t>(kPairs) + 1);
  EXPECT_EQ(testsupport::ReadFile(tree.Path("victim.txt")), "victim\n");
  // Reads whatever now has the name, through the link in the first case. No record may have
  // followed the name to the new entry.
  EXPECT_EQ(HeaderCount(testsupport::ReadFile(tree.Path("out.txt"))), 0);
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwapDuringRun,
                         testing::Values(SwapCase{"ALink",
                                                  [](const std::string& root) {
                                                    // A symbolic link cannot be made over an existing
                                                    // name, so it is made beside it and renamed.
                                                    // Renaming moves the link itself, not its target,
                                                    // and replaces out.txt in one step.
                                                    MakeSymlink("victim.txt", root + "link");
                                                    std::filesystem::rename(root + "link", root + "out.txt");
                                                  }},
                                         SwapCase{"AnotherFile",
                                                  [](const std::string& root) {
                                                    std::ofstream(root + "other") << "";
                                                    std::filesystem::rename(root + "other", root + "out.txt");
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwoRuns, ASecondRunOnTheSameOutputIsRefusedAndDeletesNothing) {
  VELTRANE_SKIP_ON_WINDOWS("the first run is held still with SIGSTOP");
  TempTree tree;
  AddManyPairs(tree, kPairs);
  const int first =
      StartCli({"--output", "out.txt", "a/", "b/"}, tree.Root(), tree.Path("stdout"), tree.Path("stderr"));
  ASSERT_TRUE(WaitForContent(tree.Path("out.txt"), first)) << "the run ended before its first record";
  ::kill(first, SIGSTOP);
  // The first run is stopped, so it surely still holds the file. The other spelling, "./out.txt",
  // shows that the clash is found by place and not by the text of the argument.
  const auto second = RunCli({"--output", "./out.txt", "a/", "b/"}, tree.Root());
  ::kill(first, SIGCONT);
  EXPECT_EQ(second.exitStatus, 2);
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find("out.txt is in use by another run; nothing was deleted."), std::string::npos) << second.err;
  EXPECT_EQ(WaitForExit(first), 1) << testsupport::ReadFile(tree.Path("stderr"));
  // All 4000 records are there, so the refused run neither removed nor shortened the file the
  // first was writing.
  EXPECT_EQ(HeaderCount(testsupport::ReadFile(tree.Path("out.txt"))), kPairs);
  // Once the first run is over, the file is free again.
  EXPECT_EQ(RunCli({"--output", "out.txt", "a/f00001.txt", "b/f00001.txt"}, tree.Root()).exitStatus, 0);
}

}  // namespace
}  // namespace veltrane::reliability
