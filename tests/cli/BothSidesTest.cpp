// -N (--new-files) through the real command line on real trees, with GNU
// diff and patch as the oracles: the one-sided files are exactly those diff
// lists as "Only in", and the output file, given to patch -p1 -E in a copy
// of the first tree, makes it the second.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliInTree.h"
#include "PosixOnWindows.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Path.h"

namespace veltrane {
namespace {

using platform::NativeSeparators;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempTree;

class BothSidesTest : public clitest::CliInTree {
 protected:
  // Files only in new/ at the root and in a folder only there (one deeper
  // still), files only in old/ at the root and in a folder only there, a
  // folder on both sides with a new file, one changed and one same pair.
  void AddTrees() {
    tree.Add({{"old/same.txt", "a\nb\n"},
              {"new/same.txt", "a\nb\n"},
              {"old/changed.txt", "1\n2\n3\n"},
              {"new/changed.txt", "1\ntwo\n3\n"},
              {"old/removed.txt", "gone\n"},
              {"old/olddir/o.txt", "o\n"},
              {"new/added.txt", "new\nlines\n"},
              {"new/fresh/f.txt", "f\n"},
              {"new/fresh/deep/d.txt", "no line end"},
              {"old/sub/s.txt", "s\n"},
              {"new/sub/s.txt", "s\n"},
              {"new/sub/n.txt", "n\n"}});
  }
};

TEST_F(BothSidesTest, WalkOrderAndCountsWithNewFiles) {
  AddTrees();
  const auto result = Cli({"-N", "-r", "-o", "out.txt", "old", "new"});
  // Each folder: the first place's lines, then the second's own files;
  // then the first's subfolders, then the folders only in the second.
  EXPECT_EQ(result.out, NativeSeparators("Compare  9 pair files.\n"
                                         "File1 Open Err. <old/fresh/deep/d.txt> and <new/fresh/deep/d.txt>\n"
                                         "File1 Open Err. <old/fresh/f.txt> and <new/fresh/f.txt>\n"
                                         "File1 Open Err. <old/sub/n.txt> and <new/sub/n.txt>\n"
                                         "  Same <old/sub/s.txt> and <new/sub/s.txt>\n"
                                         "File2 Open Err.<old/olddir/o.txt> and <new/olddir/o.txt>\n"
                                         "File1 Open Err. <old/added.txt> and <new/added.txt>\n"
                                         "  Same <old/same.txt> and <new/same.txt>\n"
                                         "File2 Open Err.<old/removed.txt> and <new/removed.txt>\n"
                                         "Different <old/changed.txt> and <new/changed.txt>\n"));
  EXPECT_EQ(result.err, "2 same, 1 different, 4 file 1 open error, 2 file 2 open error, 0 no files, 0 unreadable\n");
  EXPECT_EQ(result.exitStatus, 1);
  const std::string details = ReadFile(tree.Path("out.txt"));
  EXPECT_NE(details.find(NativeSeparators("=== File1 Open Err. (text): old/added.txt new/added.txt\n"
                                          "--- old/added.txt\n"
                                          "+++ new/added.txt\n"
                                          "@@ -0,0 +1,2 @@\n"
                                          "+new\n"
                                          "+lines\n")),
            std::string::npos)
      << details;
  EXPECT_NE(details.find(NativeSeparators("--- old/removed.txt\n+++ new/removed.txt\n@@ -1,1 +0,0 @@\n-gone\n")),
            std::string::npos)
      << details;
}

TEST_F(BothSidesTest, WithoutNewFilesTheRunIsAsBefore) {
  AddTrees();
  const auto result = Cli({"-r", "-o", "out.txt", "old", "new"});
  EXPECT_EQ(result.out, NativeSeparators("Compare  5 pair files.\n"
                                         "  Same <old/sub/s.txt> and <new/sub/s.txt>\n"
                                         "File2 Open Err.<old/olddir/o.txt> and <new/olddir/o.txt>\n"
                                         "  Same <old/same.txt> and <new/same.txt>\n"
                                         "File2 Open Err.<old/removed.txt> and <new/removed.txt>\n"
                                         "Different <old/changed.txt> and <new/changed.txt>\n"));
  const std::string details = ReadFile(tree.Path("out.txt"));
  EXPECT_NE(details.find(NativeSeparators("=== File2 Open Err. (text): old/removed.txt new/removed.txt\n"
                                          "file 2: No such file or directory\n")),
            std::string::npos)
      << details;
  EXPECT_EQ(details.find(NativeSeparators("+++ new/removed.txt")), std::string::npos) << details;
}

// Without -r a folder only in the second place is not walked, as the first
// place's own subfolders are not.
TEST_F(BothSidesTest, NewFilesWithoutSubStayInTheFolder) {
  AddTrees();
  const auto result = Cli({"-N", "-o", "out.txt", "old", "new"});
  EXPECT_EQ(result.err, "1 same, 1 different, 1 file 1 open error, 1 file 2 open error, 0 no files, 0 unreadable\n");
  EXPECT_EQ(result.out.find("fresh"), std::string::npos) << result.out;
}

// The set of regular files under path (itself when it is one), relative to root.
void FilesUnder(const std::filesystem::path& root, const std::string& relative, std::set<std::string>& files) {
  const std::filesystem::path path = root / relative;
  if (std::filesystem::is_regular_file(path)) {
    files.insert(relative);
    return;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), root).generic_string());
}

TEST_F(BothSidesTest, OneSidedLinesAreWhatDiffListsAsOnlyIn) {
  VELTRANE_SKIP_ON_WINDOWS("GNU diff is the oracle");
  if (!std::filesystem::exists("/usr/bin/diff")) GTEST_SKIP() << "no GNU diff";
  AddTrees();
  const auto diff = RunProgram("/usr/bin/diff", {"-rq", "old", "new"}, tree.Root());
  ASSERT_EQ(diff.exitStatus, 1) << diff.err;
  // "Only in old/sub: x" names old/sub/x, a file or a folder of such files.
  std::set<std::string> onlyOld, onlyNew, differing;
  const std::filesystem::path root(tree.Root());
  for (const std::string& line : testsupport::Lines(diff.out)) {
    if (line.rfind("Only in ", 0) == 0) {
      const std::size_t colon = line.find(": ");
      const std::string folder = line.substr(8, colon - 8);
      const std::string place = folder.substr(0, 3);
      const std::string relative = (folder.size() > 3 ? folder.substr(4) + "/" : "") + line.substr(colon + 2);
      FilesUnder(root / place, relative, place == "old" ? onlyOld : onlyNew);
    } else if (line.rfind("Files old/", 0) == 0) {
      differing.insert(line.substr(10, line.find(" and ") - 10));
    }
  }
  ASSERT_FALSE(onlyOld.empty());
  ASSERT_FALSE(onlyNew.empty());

  const auto result = Cli({"-N", "-r", "-o", "out.txt", "old", "new"});
  std::set<std::string> file2Errors, file1Errors, different;
  for (const std::string& line : testsupport::Lines(result.out)) {
    const std::size_t open = line.find("<old/");
    if (open == std::string::npos) continue;
    const std::string relative = line.substr(open + 5, line.find('>', open) - open - 5);
    if (line.rfind("File1 Open Err. ", 0) == 0) file1Errors.insert(relative);
    if (line.rfind("File2 Open Err.", 0) == 0) file2Errors.insert(relative);
    if (line.rfind("Different ", 0) == 0) different.insert(relative);
  }
  EXPECT_EQ(file2Errors, onlyOld);
  EXPECT_EQ(file1Errors, onlyNew);
  EXPECT_EQ(different, differing);
}

struct PatchCase {
  const char* name;
  std::vector<std::string> options;
};

class PatchRoundTripTest : public BothSidesTest, public testing::WithParamInterface<PatchCase> {};

// The places are named one folder deep, so the records' paths carry one
// leading component that -p1 strips.
TEST_P(PatchRoundTripTest, PatchOfTheOutputTurnsTheFirstTreeIntoTheSecond) {
  VELTRANE_SKIP_ON_WINDOWS("GNU patch and diff are the oracles");
  if (!std::filesystem::exists("/usr/bin/patch") || !std::filesystem::exists("/usr/bin/diff"))
    GTEST_SKIP() << "no GNU patch or diff";
  AddTrees();
  tree.Add({{"new/fresh/blanks in name.txt", "x\r\ny\r\n"}, {"old/olddir/deeper/z.txt", "z\n"}});
  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"-o", "out.txt", "old", "new"});
  ASSERT_EQ(Cli(args).exitStatus, 1);
  std::filesystem::copy(tree.Path("old"), tree.Path("copy"), std::filesystem::copy_options::recursive);

  const auto patch = RunProgram("/usr/bin/patch", {"-p1", "-E", "-s", "-i", tree.Path("out.txt")}, tree.Path("copy"));
  EXPECT_EQ(patch.exitStatus, 0) << patch.out << patch.err;
  const auto diff = RunProgram("/usr/bin/diff", {"-r", "copy", "new"}, tree.Root());
  EXPECT_EQ(diff.exitStatus, 0) << diff.out << diff.err;
  EXPECT_EQ(diff.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, PatchRoundTripTest,
                         testing::Values(PatchCase{"ShortOptions", {"-N", "-r"}},
                                         PatchCase{"LongOptions", {"--new-files", "--sub"}},
                                         PatchCase{"ForcedText", {"-N", "-r", "-a"}}),
                         [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
