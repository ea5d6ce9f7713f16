// -x, --exclude and --exclude-from through the real command line on real
// trees: names left out on both sides, folders left out not walked, and bad
// patterns or files refused before the run touches anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliInTree.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Path.h"

namespace veltrane {
namespace {

using platform::NativeSeparators;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempTree;

class ExclusionTest : public clitest::CliInTree {
 protected:
  // Without exclusions, -r and -N give seven pairs. The files under build and the x.o files
  // differ, and new.o and only.txt exist only in b, so a pattern that fails to apply shows up as
  // an extra line and not just as another count.
  void AddTrees() {
    tree.Add({{"a/keep.txt", "1\n"},
              {"b/keep.txt", "1\n"},
              {"a/x.o", "o1"},
              {"b/x.o", "o2"},
              {"a/build/gen.txt", "g\n"},
              {"b/build/gen.txt", "h\n"},
              {"a/src/build/deep.txt", "d\n"},
              {"b/src/build/deep.txt", "e\n"},
              {"a/src/main.txt", "m\n"},
              {"b/src/main.txt", "m\n"},
              {"b/src/new.o", "n"},
              {"b/build2/only.txt", "only\n"}});
  }
};

struct ExclusionCase {
  const char* name;
  // Placed before the fixed options and the places, and also able to name ex.txt, since the
  // program finds it by its relative name.
  std::vector<std::string> options;
  std::string exclusionFile;  // written as ex.txt when not empty
  std::string out;
};

// The parameter is added through WithParamInterface because the base fixture is already a
// GoogleTest fixture; TestWithParam would bring in a second one.
class ExclusionRunTest : public ExclusionTest, public testing::WithParamInterface<ExclusionCase> {};

TEST_P(ExclusionRunTest, LeavesOutMatchingNamesOnBothSides) {
  AddTrees();
  if (!GetParam().exclusionFile.empty()) tree.Add("ex.txt", GetParam().exclusionFile);
  std::vector<std::string> args = GetParam().options;
  // -N brings in the files that only the second folder has, reported as an open error of file 1.
  // This lets the patterns be tested on names missing from the first side.
  args.insert(args.end(), {"-r", "-N", "-o", "out.txt", "a", "b"});
  const auto result = Cli(args);
  EXPECT_EQ(result.out, NativeSeparators(GetParam().out)) << result.err;
  // The expected status is derived from the expected report, so a new case needs no field for it:
  // a "Different" line or an open error of either side means 1, anything else 0. Of the cases
  // below, only the last expects 1.
  EXPECT_EQ(result.exitStatus,
            GetParam().out.find("Different") == std::string::npos && GetParam().out.find("Err.") == std::string::npos
                ? 0
                : 1);
}

// A pattern must match a whole name. "build" leaves build2 in, and "build?" needs exactly one more
// character, so it matches build2 but not build; that is why the exclusion file lists both.
// "build*" covers the two at once. In the last case, build goes at the top and under src, which
// takes two of the seven pairs away and leaves five.
INSTANTIATE_TEST_SUITE_P(Patterns, ExclusionRunTest,
                         testing::Values(ExclusionCase{"FilesAndFoldersRepeated",
                                                       {"-x", "*.o", "--exclude=build", "--exclude", "build2"},
                                                       "",
                                                       "Compare  2 pair files.\n"
                                                       "  Same <a/src/main.txt> and <b/src/main.txt>\n"
                                                       "  Same <a/keep.txt> and <b/keep.txt>\n"},
                                         ExclusionCase{"FromAFileWithCrLfAndEmptyLines",
                                                       {"--exclude-from=ex.txt"},
                                                       "*.o\r\n\r\nbuild?\nbuild\n",
                                                       "Compare  2 pair files.\n"
                                                       "  Same <a/src/main.txt> and <b/src/main.txt>\n"
                                                       "  Same <a/keep.txt> and <b/keep.txt>\n"},
                                         ExclusionCase{"FileAndOptionTogether",
                                                       {"--exclude-from", "ex.txt", "-xbuild*"},
                                                       "*.o\n",
                                                       "Compare  2 pair files.\n"
                                                       "  Same <a/src/main.txt> and <b/src/main.txt>\n"
                                                       "  Same <a/keep.txt> and <b/keep.txt>\n"},
                                         ExclusionCase{"AFolderNameLeavesOutItsFolderAtEveryDepth",
                                                       {"-x", "build"},
                                                       "",
                                                       "Compare  5 pair files.\n"
                                                       "File1 Open Err. <a/build2/only.txt> and <b/build2/only.txt>\n"
                                                       "File1 Open Err. <a/src/new.o> and <b/src/new.o>\n"
                                                       "  Same <a/src/main.txt> and <b/src/main.txt>\n"
                                                       "Different <a/x.o> and <b/x.o>\n"
                                                       "  Same <a/keep.txt> and <b/keep.txt>\n"}),
                         [](const testing::TestParamInfo<ExclusionCase>& info) {
                           return std::string(info.param.name);
                         });

struct RefusalCase {
  const char* name;
  std::vector<std::string> options;
  // Also what tells the refusals apart, since other kinds of trouble end with 2 as well.
  std::string message;  // part of what standard error says
};

class ExclusionRefusalTest : public ExclusionTest, public testing::WithParamInterface<RefusalCase> {};

// Refused before the run: exit 2, no report, and the old output file is
// still there as it was.
TEST_P(ExclusionRefusalTest, BadInputIsRefusedBeforeTheRun) {
  // The places must exist, or the run could fail for a missing folder and not for the exclusion
  // under test.
  AddTrees();
  tree.Add("out.txt", "the last run\n");
  // The first line is a valid pattern and the second is not, so one bad line is enough to refuse
  // the whole file.
  tree.Add("bad.txt", "*.o\nx/y\n");
  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"-r", "-o", "out.txt", "a", "b"});
  const auto result = Cli(args);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(tree.Path("out.txt")), "the last run\n");
}

// Patterns are compared with single names, not with paths, so one that holds a separator is
// refused, whether it comes from an option or from a file. The text for the folder case stops
// before the system's reason, which keeps the test free of that wording.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ExclusionRefusalTest,
    testing::Values(RefusalCase{"PatternWithASeparator", {"-x", "src/build"}, "src/build holds a folder separator"},
                    RefusalCase{"PatternReachingUp", {"--exclude=../a"}, "../a holds a folder separator"},
                    RefusalCase{"EmptyPattern", {"-x", ""}, "empty exclusion pattern"},
                    RefusalCase{"MissingExcludeFile", {"--exclude-from=nope.txt"}, "nope.txt: No such file"},
                    RefusalCase{"ExcludeFileIsAFolder", {"--exclude-from", "a"}, "--exclude-from=a: "},
                    RefusalCase{"ExcludeFileWithASeparator", {"--exclude-from=bad.txt"}, "x/y holds a folder"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
