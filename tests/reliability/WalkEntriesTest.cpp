// The walk end to end through veltrane-cli, on trees that hold what a real
// disk can: special entries, links that loop or dangle, folders and files
// the user may not read, very deep trees and names of every kind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "platform/Path.h"

namespace veltrane::reliability {
namespace {

using platform::NativeSeparators;
using testsupport::TempTree;

constexpr const char* kNoSpecialEntries = "Windows has no FIFOs, sockets or device entries in a folder";

class WalkEntriesTest : public testing::Test {
 protected:
  testsupport::ProgramResult Cli(std::vector<std::string> args) { return RunCli(args, tree.Root()); }
  // Lets the unprivileged user into the tree and write the output file there.
  void OpenTreeToEveryone() { SetMode(tree.Root(), 0777); }
  TempTree tree;
};

// Every kind of entry that is not a regular file, placed in a folder.
void AddSpecialEntries(const std::string& folder) {
#if !defined(_WIN32)
  MakeFifo(folder + "fifo");
  MakeSocket(folder + "sock");
  MakeSymlink("/dev/zero", folder + "zero");
  MakeSymlink("nowhere", folder + "dangling");
  MakeSymlink("selfloop", folder + "selfloop");  // resolving it fails with ELOOP
  MakeSymlink(".", folder + "here");             // a folder link that would loop
  MakeSymlink("..", folder + "up");
  if (::geteuid() == 0) ::mknod((folder + "device").c_str(), S_IFCHR | 0666, makedev(1, 5));  // like /dev/zero
#else
  (void)folder;
#endif
}

TEST_F(WalkEntriesTest, SpecialEntriesAreNeverPairedOrOpened) {
  VELTRANE_SKIP_ON_WINDOWS(kNoSpecialEntries);
  tree.Add({{"a/ok", "same\n"}, {"b/ok", "same\n"}});
  AddSpecialEntries(tree.Path("a/"));
  AddSpecialEntries(tree.Path("b/"));
  // A FIFO in both folders would hang a run that opened it; the test's
  // time limit catches that.
  const auto result = Cli({"--sub", "--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(result.out, "Compare  1 pair files.\n  Same <a/ok> and <b/ok>\n");
  EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(WalkEntriesTest, SpecialPartnerIsAnOpenErrorOfFileTwo) {
  VELTRANE_SKIP_ON_WINDOWS(kNoSpecialEntries);
  for (const char* name : {"fifo", "sock", "zero", "dangling", "selfloop", "here"})
    tree.Add(std::string("a/") + name, "x\n");
  tree.Add("b/");
  AddSpecialEntries(tree.Path("b/"));
  const auto result = Cli({"--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(result.out,
            "Compare  6 pair files.\n"
            "File2 Open Err.<a/zero> and <b/zero>\n"
            "File2 Open Err.<a/sock> and <b/sock>\n"
            "File2 Open Err.<a/selfloop> and <b/selfloop>\n"
            "File2 Open Err.<a/here> and <b/here>\n"
            "File2 Open Err.<a/fifo> and <b/fifo>\n"
            "File2 Open Err.<a/dangling> and <b/dangling>\n");
  EXPECT_EQ(result.exitStatus, 1);
}

TEST_F(WalkEntriesTest, SpecialEntryNamedAsOneFileComparesNothing) {
  VELTRANE_SKIP_ON_WINDOWS(kNoSpecialEntries);
  tree.Add("a/");
  AddSpecialEntries(tree.Path("a/"));
  for (const char* name : {"fifo", "sock", "zero", "dangling", "selfloop"}) {
    const auto result = Cli({"--output", "out.txt", std::string("a/") + name, "a/fifo"});
    EXPECT_EQ(result.out, "Compare  0 pair files.\n") << name;
    EXPECT_EQ(result.exitStatus, 2) << name;  // the first place names no file
  }
}

// A first place that names no regular file or folder compares nothing, and
// the message says what is there.
struct FirstPlaceCase {
  const char* name;
  const char* place;  // relative to a tree holding AddSpecialEntries in a/
  const char* reason;
};

void PrintTo(const FirstPlaceCase& place, std::ostream* out) { *out << place.name; }

class SpecialFirstPlace : public testing::TestWithParam<FirstPlaceCase> {};

TEST_P(SpecialFirstPlace, IsTroubleWithWhatItIs) {
  VELTRANE_SKIP_ON_WINDOWS(kNoSpecialEntries);
  TempTree tree;
  tree.Add({{"a/", ""}, {"b/x", "1\n"}});
  AddSpecialEntries(tree.Path("a/"));
  const auto result = RunCli({"--output", "out.txt", GetParam().place, "b/x"}, tree.Root());
  EXPECT_EQ(result.out, "Compare  0 pair files.\n");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("veltrane-cli: " + std::string(GetParam().place) + ": " + GetParam().reason + "\n"),
            std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(Places, SpecialFirstPlace,
                         testing::Values(FirstPlaceCase{"AFifo", "a/fifo", "not a regular file or folder"},
                                         FirstPlaceCase{"ASocket", "a/sock", "not a regular file or folder"},
                                         FirstPlaceCase{"ALinkToDevZero", "a/zero", "not a regular file or folder"},
                                         FirstPlaceCase{"TheDeviceDevZero", "/dev/zero",
                                                        "not a regular file or folder"},
                                         FirstPlaceCase{"ADanglingLink", "a/dangling", "No such file or directory"},
                                         FirstPlaceCase{"NothingThere", "a/missing", "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkEntriesTest, FolderThatCannotBeListedGivesNoFilesAndTheRunGoesOn) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  tree.Add({{"a/ok", "1\n"},
            {"a/locked/hidden", "2\n"},
            {"a/z", "3\n"},
            {"b/ok", "1\n"},
            {"b/locked/hidden", "2\n"},
            {"b/z", "3\n"}});
  OpenTreeToEveryone();
  SetMode(tree.Path("a/locked"), 0);
  const auto result = RunCliUnprivileged({"--sub", "--output", "out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.out,
            "Compare  2 pair files.\n"
            "No Files a/locked/\n"
            "  Same <a/z> and <b/z>\n"
            "  Same <a/ok> and <b/ok>\n");
  // The files in it were never compared: trouble, not "all the same".
  EXPECT_EQ(result.exitStatus, 2) << result.err;
  EXPECT_NE(result.err.find("a/locked/: cannot list the folder: Permission denied"), std::string::npos) << result.err;
}

// A subfolder of the first place that cannot be listed keeps its "No Files "
// line, but counts as unreadable (exit status 2) with the reason on stderr,
// however the files of a folder are chosen; an empty one stays no trouble.
struct UnlistedCase {
  const char* name;
  std::vector<std::string> types;  // --types and its value, or nothing
  bool locked;
  const char* out;
  int exitStatus;
  const char* counts;  // the count line; the reason follows it once when locked
};

void PrintTo(const UnlistedCase& unlisted, std::ostream* out) { *out << unlisted.name; }

class UnlistedSubfolder : public testing::TestWithParam<UnlistedCase> {};

TEST_P(UnlistedSubfolder, IsTroubleWithItsReasonAndKeepsItsNoFilesLine) {
  VELTRANE_SKIP_ON_WINDOWS("a folder is locked with permission bits");
  // Permission bits do not bind root: root runs the program as user 65534.
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !CanRunUnprivileged()) GTEST_SKIP() << "as root, needs setpriv to run as an unprivileged user";
  TempTree tree;
  tree.Add({{"a/ok.txt", "1\n"}, {"a/sub/hidden", "2\n"}, {"b/ok.txt", "1\n"}, {"b/sub/hidden", "3\n"}});
  SetMode(tree.Root(), 0777);
  if (GetParam().locked) SetMode(tree.Path("a/sub"), 0);
  std::vector<std::string> args = GetParam().types;
  for (const char* arg : {"--sub", "--output", "out.txt", "a/", "b/"}) args.emplace_back(arg);
  const auto result = asRoot ? RunCliUnprivileged(args, tree.Root()) : RunCli(args, tree.Root());
  if (GetParam().locked) SetMode(tree.Path("a/sub"), 0755);  // so that the tree can be removed
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  const std::string reason = "veltrane-cli: a/sub/: cannot list the folder: Permission denied\n";
  EXPECT_EQ(result.err, std::string(GetParam().counts) + (GetParam().locked ? reason : ""));
}

constexpr const char* kOneSameOneNoFiles =
    "Compare  1 pair files.\nNo Files a/sub/\n  Same <a/ok.txt> and <b/ok.txt>\n";

INSTANTIATE_TEST_SUITE_P(
    Folders, UnlistedSubfolder,
    testing::Values(
        UnlistedCase{"LockedEveryFile",
                     {},
                     true,
                     kOneSameOneNoFiles,
                     2,
                     "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 1 no files, 1 unreadable\n"},
        UnlistedCase{"LockedWithAPattern",
                     {"--types", "*.txt"},
                     true,
                     kOneSameOneNoFiles,
                     2,
                     "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 1 no files, 1 unreadable\n"},
        UnlistedCase{"LockedWithOneNamedFile",
                     {"--types", "hidden"},
                     true,
                     "Compare  0 pair files.\nNo Files a/sub/\n",
                     2,
                     "0 same, 0 different, 0 file 1 open error, 0 file 2 open error, 1 no files, 1 unreadable\n"},
        // One walk a pattern, one line a walk; the reason is told once.
        UnlistedCase{"LockedWithTwoPatterns",
                     {"--types", "*.txt hid*"},
                     true,
                     "Compare  1 pair files.\nNo Files a/sub/\nNo Files a/sub/\n  Same <a/ok.txt> and <b/ok.txt>\n",
                     2,
                     "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 2 no files, 2 unreadable\n"},
        UnlistedCase{"OpenButHoldingNoMatch",
                     {"--types", "*.txt"},
                     false,
                     kOneSameOneNoFiles,
                     0,
                     "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 1 no files, 0 unreadable\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkEntriesTest, FirstFolderThatCannotBeListedIsTrouble) {
  // Nothing compared because nothing could be read is no "all the same".
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  tree.Add({{"a/x", "1\n"}, {"b/x", "1\n"}});
  OpenTreeToEveryone();
  SetMode(tree.Path("a"), 0);
  const auto result = RunCliUnprivileged({"--output", "out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.out, "Compare  0 pair files.\n");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("a/: cannot list the folder: Permission denied"), std::string::npos) << result.err;
}

TEST_F(WalkEntriesTest, FileThatCannotBeReadIsAnOpenError) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  tree.Add({{"a/mine", "1\n"}, {"a/theirs", "2\n"}, {"b/mine", "1\n"}, {"b/theirs", "2\n"}});
  OpenTreeToEveryone();
  SetMode(tree.Path("a/mine"), 0);
  SetMode(tree.Path("b/theirs"), 0);
  const auto result = RunCliUnprivileged({"--output", "out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.out,
            "Compare  2 pair files.\n"
            "File2 Open Err.<a/theirs> and <b/theirs>\n"
            "File1 Open Err. <a/mine> and <b/mine>\n");
  // Files that are there but cannot be read are trouble, not differences.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "0 same, 0 different, 1 file 1 open error, 1 file 2 open error, 0 no files, 2 unreadable\n");
}

// Which open errors are differences (exit status 1) and which are trouble
// (2): a partner that is not there, or not a regular file, is a difference,
// as with diff -r; one that is there but cannot be opened is trouble.
struct OpenErrorCase {
  const char* name;
  void (*makePartner)(const std::string& path);  // at b/x
  int exitStatus;
  long unreadable;
};

class OpenErrorKinds : public testing::TestWithParam<OpenErrorCase> {};

TEST_P(OpenErrorKinds, TroubleOnlyWhenTheFileIsThere) {
  TempTree tree;
  tree.Add({{"a/x", "1\n"}, {"a/y", "2\n"}, {"b/y", "2\n"}, {"b/", ""}});
  const std::string name = GetParam().name;
  if (name == "AFifo") VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs in the file system");
  if (name.find("Link") != std::string::npos) {
    VELTRANE_SKIP_WITHOUT_SYMLINKS();
  }
  if (GetParam().makePartner) GetParam().makePartner(tree.Path("b/x"));
  const auto result = RunCli({"--output", "out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.out, platform::NativeSeparators(
                            "Compare  2 pair files.\n  Same <a/y> and <b/y>\nFile2 Open Err.<a/x> and <b/x>\n"));
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(result.err, "1 same, 0 different, 0 file 1 open error, 1 file 2 open error, 0 no files, " +
                            std::to_string(GetParam().unreadable) + " unreadable\n");
}

INSTANTIATE_TEST_SUITE_P(
    Partners, OpenErrorKinds,
    testing::Values(OpenErrorCase{"Missing", nullptr, 1, 0},
                    OpenErrorCase{"AFolder", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }, 1, 0},
                    OpenErrorCase{"AFifo", MakeFifo, 1, 0},
                    OpenErrorCase{"ADanglingLink", [](const std::string& p) { MakeSymlink("nowhere", p); }, 1, 0},
                    OpenErrorCase{"ALinkInALoop", [](const std::string& p) { MakeSymlink("x", p); }, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A sanitizer's runtime checks memory through a pipe of its own, at calls
// anywhere in the program: under a limit that leaves the program short of
// descriptors, the checker is short too and reports a failure of its own.
// So the limit tests run in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(WalkEntriesTest, TooFewDescriptorsIsTroubleNotADifference) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime needs descriptors of its own under the limit";
  VELTRANE_SKIP_ON_WINDOWS("the descriptor limit is set with prlimit, which Windows lacks");
  // Under a small descriptor limit some files cannot be opened; every
  // partner is there and the same, so each open error is trouble. A worker
  // thread, whose descriptor table holds none of the caller's, would open
  // them still: the address-space limit leaves the engine none, so the
  // caller's want of descriptors is the pair's.
  constexpr int kFiles = 6;
  for (int i = 0; i < kFiles; ++i)
    tree.Add({{"a/f" + std::to_string(i), "same\n"}, {"b/f" + std::to_string(i), "same\n"}});
  bool someFailed = false;
  for (const char* limit : {"--nofile=5", "--nofile=6", "--nofile=7"}) {
    const auto result = testsupport::RunProgram(
        "/usr/bin/prlimit", {"--as=50000000", limit, VELTRANE_CLI_PATH, "--output", "out.txt", "a/", "b/"},
        tree.Root());
    const auto lines = Lines(result.out);
    const long errors = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find(" Open Err.") != std::string::npos; });
    if (errors == 0) continue;
    someFailed = true;
    EXPECT_EQ(result.exitStatus, 2) << limit;
    EXPECT_NE(result.err.find(", " + std::to_string(errors) + " unreadable\n"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(someFailed) << "no limit made an open fail: the test tested nothing";
}

TEST_F(WalkEntriesTest, FirstFolderUnlistableForWantOfDescriptorsIsTrouble) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime needs descriptors of its own under the limit";
  // With four descriptors, three standard ones and the output file leave
  // none to list the first folder: nothing compared is no "all the same".
  tree.Add({{"a/f", "same\n"}, {"b/f", "same\n"}});
  const auto result = testsupport::RunProgram(
      "/usr/bin/prlimit", {"--nofile=4", VELTRANE_CLI_PATH, "--output", "out.txt", "a/", "b/"}, tree.Root());
  if (result.out != "Compare  0 pair files.\n") GTEST_SKIP() << "the folder could be listed: " << result.out;
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("a/: cannot list the folder: Too many open files"), std::string::npos) << result.err;
}

class PatternWithSeparator : public testing::TestWithParam<const char*> {};

TEST_P(PatternWithSeparator, IsRefusedBeforeTheRun) {
  TempTree tree;
  tree.Add({{"a/s/y.txt", "1\n"}, {"b/s/y.txt", "1\n"}, {"out.txt", "last run\n"}});
  const auto result = RunCli({"--output", "out.txt", "--types", GetParam(), "--sub", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("holds a folder separator"), std::string::npos) << result.err;
  EXPECT_EQ(testsupport::ReadFile(tree.Path("out.txt")), "last run\n");  // nothing deleted
}

std::string SeparatorRowName(const testing::TestParamInfo<const char*>& info) {
  static const char* const names[] = {"FolderAndWildcard", "SecondPatternNamesAFile", "RootWildcard"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternWithSeparator, testing::Values("s/*", "*.txt s/y.txt", "/*"),
                         SeparatorRowName);

struct LiteralPlaceCase {
  const char* name;
  const char* first;
  std::string out;
  int exitStatus;
};

class WildcardInAPlace : public testing::TestWithParam<LiteralPlaceCase> {};

TEST_P(WildcardInAPlace, IsTakenLiterallyNeverMultiplied) {
  TempTree tree;
#if defined(_WIN32)
  if (std::string(GetParam().name) == "AFileOfThatName") GTEST_SKIP() << "Windows names cannot hold ? or *";
  tree.Add({{"a/x.txt", "1\n"}, {"a/y.txt", "1\n"}, {"a/z.txt", "1\n"}, {"b/x.txt", "1\n"}, {"c/x", "1\n"}});
#else
  tree.Add(
      {{"a/x.txt", "1\n"}, {"a/y.txt", "1\n"}, {"a/z.txt", "1\n"}, {"b/x.txt", "1\n"}, {"c/?", "1\n"}, {"c/x", "1\n"}});
#endif
  const auto result = RunCli({"--output", "out.txt", GetParam().first, "b/x.txt"}, tree.Root());
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Places, WildcardInAPlace,
                         testing::Values(LiteralPlaceCase{"NoFileOfThatName", "a/*.txt", "Compare  0 pair files.\n", 2},
                                         LiteralPlaceCase{"AFileOfThatName", "c/?",
                                                          "Compare  1 pair files.\n  Same <c/?> and <b/x.txt>\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkEntriesTest, TwoThousandLevelsDeep) {
#if defined(_WIN32)
  // Past MAX_PATH all the same; Wine resolves a path component by component,
  // so 2,000 levels would take it many minutes.
  constexpr int kLevels = 200;
#else
  constexpr int kLevels = 2000;
#endif
  const std::string deepest = MakeDeepTree(tree.Path("a"), "d", kLevels, "f", "bottom\n");
  MakeDeepTree(tree.Path("b"), "d", kLevels, "f", "bottom\n");
  const auto result = Cli({"--sub", "--output", "out.txt", "a/", "b/"});
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), kLevels + 1u) << result.err;
  EXPECT_EQ(lines[0], "Compare  1 pair files.");
  // Every level above the file holds only its subfolder, and a folder's
  // "No Files " line stands above the lines of its subfolders.
  std::string folder = NativeSeparators("a/");
  for (int level = 1; level < kLevels; ++level) {
    folder += NativeSeparators("d/");
    ASSERT_TRUE(lines[static_cast<std::size_t>(level)] == "No Files " + folder) << "level " << level;
  }
  EXPECT_TRUE(lines.back() == NativeSeparators("  Same <a/" + deepest + "f> and <b/" + deepest + "f>"));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(WalkEntriesTest, FoldersPastThePathLimitGiveNoFiles) {
  VELTRANE_SKIP_ON_WINDOWS("Windows paths in the \\\\?\\ form have no such limit");
  // 1,500 levels of "dd/" reach 4,500 bytes: the folders past PATH_MAX
  // cannot be named, so the walk cannot list them; it says so and ends.
  constexpr int kDepth = 1500;
  MakeDeepTree(tree.Path("a"), "dd", kDepth, "f", "x\n");
  MakeDeepTree(tree.Path("b"), "dd", kDepth, "f", "x\n");
  const auto result = Cli({"--sub", "--output", "out.txt", "a/", "b/"});
  RemoveTree(tree.Path("a"));
  RemoveTree(tree.Path("b"));
  const auto lines = Lines(result.out);
  ASSERT_FALSE(lines.empty()) << result.err;
  EXPECT_EQ(lines[0], "Compare  0 pair files.");
  // Level k is found by listing level k-1, whose path "a/" + k-1 times
  // "dd/" must fit in PATH_MAX with its NUL.
  int reachable = 0;
  for (int k = 1; k <= kDepth; ++k)
    if (2 + 3 * (k - 1) < PATH_MAX) reachable = k;
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(reachable) + 1);
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i].rfind("No Files a/dd/", 0), 0u) << i;
  // The file at the bottom was never compared: the folder that could not be
  // listed is trouble, with its reason.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find(": cannot list the folder: File name too long\n"), std::string::npos) << result.err;
}

TEST_F(WalkEntriesTest, FileWhosePathPassesTheLimitIsAnOpenError) {
  VELTRANE_SKIP_ON_WINDOWS("Windows paths in the \\\\?\\ form have no such limit");
  // The folder "a/" + 1363 times "dd/" (4,091 bytes) can still be listed,
  // but the path of the file in it is too long to open.
  MakeDeepTree(tree.Path("a"), "dd", 1363, "longname.txt", "x\n");
  MakeDeepTree(tree.Path("b"), "dd", 1363, "longname.txt", "x\n");
  const auto result = Cli({"--sub", "--output", "out.txt", "a/", "b/"});
  RemoveTree(tree.Path("a"));
  RemoveTree(tree.Path("b"));
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 1364u) << result.err;
  EXPECT_EQ(lines[0], "Compare  1 pair files.");
  EXPECT_EQ(lines.back().rfind("File1 Open Err. <a/dd/", 0), 0u);
  EXPECT_NE(lines.back().find("/longname.txt> and <b/dd/"), std::string::npos);
  EXPECT_EQ(result.exitStatus, 2);  // the file is there, only its name is too long to open
}

// Names that a line-based, text-based or shell-like reader would mangle,
// with the escaped form a name holding a control character is printed in
// (between the quotes around its whole path), "" for a name printed as it is.
struct HostileName {
  std::string name;
  std::string escaped;
};

const std::vector<HostileName>& HostileNames() {
  static const std::vector<HostileName> names = {
      {"line\nbreak", "line\\nbreak"},
      {"cr\r\nlf", "cr\\015\\nlf"},
      {"\xff\xfe not utf-8 \xc3", ""},
      {" leading and trailing ", ""},
      {"quote\"s and 'apostrophes'", ""},
      {"<angle>", ""},
      {"a> and <b", ""},
      {"comma,separated,name", ""},
      {"tab\tinside", "tab\\tinside"},
      {"*star?", ""},
      {"-looks-like-an-option", ""},
      {std::string(251, 'n') + ".txt", ""},  // 255 bytes, the longest name
  };
  return names;
}

// A path of the folder ("a/") and a hostile name as the report and the
// output file write it.
std::string Written(const std::string& folder, const HostileName& name) {
  return name.escaped.empty() ? folder + name.name : "\"" + folder + name.escaped + "\"";
}

// As the output file writes it: a path with a blank is quoted too.
std::string Recorded(const std::string& folder, const HostileName& name) {
  if (!name.escaped.empty() || name.name.find(' ') == std::string::npos) return Written(folder, name);
  std::string quoted = "\"" + folder;
  for (const char c : name.name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

TEST_F(WalkEntriesTest, HostileNamesAreComparedExactlyAndNeverBreakALine) {
  VELTRANE_SKIP_ON_WINDOWS("Windows refuses most of these names (line breaks, <, >, \", *, ?, invalid UTF-8)");
  std::vector<HostileName> names = HostileNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    tree.Add("a/" + names[i].name, "content " + std::to_string(i) + "\n");
    tree.Add("b/" + names[i].name, "content " + std::to_string(i % 3 == 0 ? 99 : i) + "\n");
  }
  const std::string hostileFolder = "sub\n<x>, \"y\"";
  tree.Add("a/" + hostileFolder + "/");
  tree.Add("b/" + hostileFolder + "/");
  const auto result = Cli({"--sub", "--output", "out.txt", "a/", "b/"});

  std::sort(names.begin(), names.end(), [](const auto& x, const auto& y) { return x.name < y.name; });  // byte order
  std::string expected = "No Files \"a/sub\\n<x>, \\\"y\\\"/\"\n";
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const auto original = std::find_if(HostileNames().begin(), HostileNames().end(),
                                       [&](const HostileName& n) { return n.name == it->name; }) -
                          HostileNames().begin();
    const std::string pair = "<" + Written("a/", *it) + "> and <" + Written("b/", *it) + ">";
    expected += (original % 3 == 0 ? "Different " : "  Same ") + pair + "\n";
  }
  EXPECT_EQ(result.out, "Compare  " + std::to_string(names.size()) + " pair files.\n" + expected);
  EXPECT_EQ(result.exitStatus, 1);

  // The engine was handed the very names: its record names each pair, one
  // header line per pair.
  const std::string details = testsupport::ReadFile(tree.Path("out.txt"));
  for (const auto& name : names)
    EXPECT_NE(details.find("): " + Recorded("a/", name) + " " + Recorded("b/", name) + "\n"), std::string::npos)
        << name.name;
  const auto lines = Lines(details);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("=== ", 0) == 0; }),
            static_cast<long>(names.size()));
}

TEST_F(WalkEntriesTest, NameHoldingALineBreakForgesNoRecordAndNoReportLine) {
  VELTRANE_SKIP_ON_WINDOWS("Windows names cannot hold line breaks");
  const std::string evil = "evil.txt\n=== Same (text): a_x b_x";
  tree.Add({{"a/" + evil, "1\n"}, {"b/" + evil, "2\n"}, {"a/x", "x\n"}, {"b/x", "x\n"}});
  const auto result = Cli({"--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(result.out,
            "Compare  2 pair files.\n"
            "  Same <a/x> and <b/x>\n"
            "Different <\"a/evil.txt\\n=== Same (text): a_x b_x\"> and <\"b/evil.txt\\n=== Same (text): a_x b_x\">\n");
  const auto lines = Lines(testsupport::ReadFile(tree.Path("out.txt")));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("=== ", 0) == 0; }), 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "=== Different (binary): \"a/evil.txt\\n=== Same (text): a_x b_x\" "
                      "\"b/evil.txt\\n=== Same (text): a_x b_x\""),
            lines.end());
}

}  // namespace
}  // namespace veltrane::reliability
