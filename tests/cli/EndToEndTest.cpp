#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempTree.h"

namespace veltrane {
namespace {

using testsupport::RunProgram;
using testsupport::TempTree;

class CliTest : public testing::Test {
 protected:
  testsupport::ProgramResult Cli(std::vector<std::string> args) {
    return RunProgram(VELTRANE_CLI_PATH, args, tree.Root());
  }
  TempTree tree;
};

TEST_F(CliTest, FolderRunPrintsTheReportBoxExactly) {
  tree.Add({{"old/same.txt", "a\nb\n"},
            {"old/changed.txt", "a\nb\n"},
            {"old/gone.txt", "x\n"},
            {"old/empty/", ""},
            {"old/sub/inner/deep.txt", "d\n"},
            {"old/sub2/s.bin", "\x01\x02"},
            {"new/same.txt", "a\r\nb\r\n"},  // the same lines in text mode
            {"new/changed.txt", "a\nc\n"},
            {"new/sub/inner/deep.txt", "d\n"},
            {"new/sub2/s.bin", "\x01\x03"}});
  const auto result = Cli({"--sub", "--output", "out.txt", "old/", "new/"});
  EXPECT_EQ(result.out,
            "Compare  5 pair files.\n"
            "Different <old/sub2/s.bin> and <new/sub2/s.bin>\n"
            "No Files old/sub/\n"
            "  Same <old/sub/inner/deep.txt> and <new/sub/inner/deep.txt>\n"
            "No Files old/empty/\n"
            "  Same <old/same.txt> and <new/same.txt>\n"
            "File2 Open Err.<old/gone.txt> and <new/gone.txt>\n"
            "Different <old/changed.txt> and <new/changed.txt>\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "2 same, 2 different, 0 file 1 open error, 1 file 2 open error, 2 no files\n");
  const std::string details = testsupport::ReadFile(tree.Path("out.txt"));
  EXPECT_NE(details.find("+c"), std::string::npos) << details;
}

TEST_F(CliTest, ExitStatusTellsTheOutcome) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "1\n"}});
  const auto same = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(same.exitStatus, 0);
  EXPECT_EQ(same.out, "Compare  1 pair files.\n  Same <a/x.txt> and <b/x.txt>\n");

  const auto none = Cli({"--output", "o.txt", "--types", "*.none", "a/", "b/"});
  EXPECT_EQ(none.exitStatus, 0);
  EXPECT_EQ(none.out, "Compare  0 pair files.\n");

  const auto missing = Cli({"--output", "o.txt", "nothing/", "b/"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.out, "Compare  0 pair files.\n");
  EXPECT_NE(missing.err.find("nothing/"), std::string::npos);

  const auto usage = Cli({"a/"});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_EQ(usage.err.substr(0, 32), "veltrane-cli: missing operand\nUs");
  EXPECT_EQ(Cli({"--bogus", "a", "b"}).err.substr(0, 44), "veltrane-cli: --bogus: unrecognized option\nU");

  const auto selectFile = Cli({"", "b/"});
  EXPECT_EQ(selectFile.exitStatus, 2);
  EXPECT_NE(selectFile.err.find("Select File"), std::string::npos);
}

TEST_F(CliTest, ForcedModesReachTheReport) {
  tree.Add({{"a/x.dat", "1\n"}, {"b/x.dat", "1\r\n"}});
  EXPECT_EQ(Cli({"--output", "o.txt", "--text", "--ignore-case", "a/", "b/"}).out,
            "Compare  1 pair files.\n  Same <a/x.dat> and <b/x.dat> /tu\n");
  // An unknown extension is binary by default, where CR LF differs.
  EXPECT_EQ(Cli({"--output", "o.txt", "a/", "b/"}).out, "Compare  1 pair files.\nDifferent <a/x.dat> and <b/x.dat>\n");
}

TEST_F(CliTest, ConfigurationFileDecidesTextMode) {
  tree.Add({{"a/x.dat", "1\n"}, {"b/x.dat", "1\r\n"}});
  tree.Add("veltrane.cfg",
           "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File\r\n"
           "/tmp/\r\nDef1.txt\r\nxdg-open\r\ndat, txt\r\n");
  const auto result = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(result.out, "Compare  1 pair files.\n  Same <a/x.dat> and <b/x.dat>\n");
  EXPECT_EQ(result.err, "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 0 no files\n");

  tree.Add("veltrane.cfg", "only a comment\r\n");
  const auto unreadable = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(unreadable.out, "Compare  1 pair files.\nDifferent <a/x.dat> and <b/x.dat>\n");
  EXPECT_EQ(unreadable.err.substr(0, 40), "veltrane-cli: veltrane.cfg: cannot be re");
}

TEST_F(CliTest, FailedWriteToStandardOutputIsTrouble) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "1\n"}});
  const auto result = RunProgram(VELTRANE_CLI_PATH, {"--output", "o.txt", "a/", "b/"}, tree.Root(), "/dev/full");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "veltrane-cli: standard output: write error: No space left on device\n");
}

}  // namespace
}  // namespace veltrane
