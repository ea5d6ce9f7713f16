/*
 * Runs the built command-line program on small file trees and compares its report, exit status,
 * standard error and output file with expected text. A typical test fills a temporary tree, starts
 * the program with places relative to that tree, and then checks what came back; only the bundled
 * examples are read from the source folder. Expected paths are written with "/" and go through
 * NativeSeparators, so that one text serves systems with either separator. Exit status 0 stands
 * for no differences, 1 for differences and 2 for trouble, such as a missing place or a wrong
 * option.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CliInTree.h"
#include "PosixOnWindows.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Path.h"

namespace veltrane {
namespace {

using platform::NativeSeparators;
using testsupport::RunProgram;
using testsupport::TempTree;

class CliTest : public clitest::CliInTree {};

TEST_F(CliTest, FolderRunPrintsTheReportBoxExactly) {
  // Each entry is there for one kind of report line. new/ lacks gone.txt, which gives the open
  // error, while old/empty/ holds nothing and old/sub/ holds only a folder, which gives the two
  // "No Files" lines.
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
  // The order is part of the contract: folders come before the files beside them, and names run
  // from last to first, so sub2, sub, empty and then same, gone, changed. The header counts pairs
  // only, so the two "No Files" lines are not among the 5.
  EXPECT_EQ(result.out, NativeSeparators("Compare  5 pair files.\n"
                                         "Different <old/sub2/s.bin> and <new/sub2/s.bin>\n"
                                         "No Files old/sub/\n"
                                         "  Same <old/sub/inner/deep.txt> and <new/sub/inner/deep.txt>\n"
                                         "No Files old/empty/\n"
                                         "  Same <old/same.txt> and <new/same.txt>\n"
                                         "File2 Open Err.<old/gone.txt> and <new/gone.txt>\n"
                                         "Different <old/changed.txt> and <new/changed.txt>\n"));
  EXPECT_EQ(result.exitStatus, 1);
  // The counts must add up to the report: 2 same, 2 different and 1 open error are the 5 pairs,
  // and the 2 folders without files are counted apart.
  EXPECT_EQ(result.err, "2 same, 2 different, 0 file 1 open error, 1 file 2 open error, 2 no files, 0 unreadable\n");
  const std::string details = testsupport::ReadFile(tree.Path("out.txt"));
  // The report names only the pairs; the changed line itself is found in the output file, here as
  // the added line "c" of changed.txt.
  EXPECT_NE(details.find("+c"), std::string::npos) << details;
}

TEST_F(CliTest, ExitStatusTellsTheOutcome) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "1\n"}});
  const auto same = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(same.exitStatus, 0);
  EXPECT_EQ(same.out, NativeSeparators("Compare  1 pair files.\n  Same <a/x.txt> and <b/x.txt>\n"));

  // A filter that matches no file leaves zero pairs, which counts as success and not as trouble.
  const auto none = Cli({"--output", "o.txt", "--types", "*.none", "a/", "b/"});
  EXPECT_EQ(none.exitStatus, 0);
  EXPECT_EQ(none.out, "Compare  0 pair files.\n");

  // The report is the same empty one as for the filter above, so only the exit status and standard
  // error tell a missing place from a run with nothing to compare.
  const auto missing = Cli({"--output", "o.txt", "nothing/", "b/"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.out, "Compare  0 pair files.\n");
  EXPECT_NE(missing.err.find("nothing/"), std::string::npos) << missing.err;  // as typed

  const auto usage = Cli({"a/"});
  EXPECT_EQ(usage.exitStatus, 2);
  // The first 32 characters reach two letters into the second line, which shows that the usage
  // text follows the message without fixing its whole wording here. The 44 characters below do the
  // same with one letter.
  EXPECT_EQ(usage.err.substr(0, 32), "veltrane-cli: missing operand\nUs");
  EXPECT_EQ(Cli({"--bogus", "a", "b"}).err.substr(0, 44), "veltrane-cli: --bogus: unrecognized option\nU");

  const auto selectFile = Cli({"", "b/"});
  EXPECT_EQ(selectFile.exitStatus, 2);
  EXPECT_NE(selectFile.err.find("Select File"), std::string::npos);
}

struct FolderNameCase {
  // Becomes the end of the test's name, so it must be unique in the suite and hold only letters
  // and digits.
  const char* name;
  std::vector<std::string> places;
  std::string out;
};

class FolderNamedWithoutSeparator : public testing::TestWithParam<FolderNameCase> {
 protected:
  // GoogleTest builds a new fixture for each parameter, so every case starts without the files and
  // the link of the case before.
  TempTree tree;
};

// The command line takes an existing folder named without "/" as that
// folder, as diff -r does; a missing place or a file stays as it is.
TEST_P(FolderNamedWithoutSeparator, IsTakenAsTheFolder) {
  tree.Add({{"d1/x.txt", "1\n"}, {"d2/x.txt", "2\n"}, {"f.txt", "1\n"}});
  // Only the case that names the link depends on links; the other cases still run on a system
  // without them.
  if (GetParam().places[0] == "l1") {
    VELTRANE_SKIP_WITHOUT_SYMLINKS();
  }
  if (testsupport::SymbolicLinksWork()) {
    // The target is relative and is resolved from the folder that holds the link, so l1 leads to
    // the d1 beside it.
    ASSERT_EQ(symlink("d1", tree.Path("l1").c_str()), 0);
  }
  std::vector<std::string> args{"--output", "o.txt"};
  args.insert(args.end(), GetParam().places.begin(), GetParam().places.end());
  // The tree's root is the working folder, which lets the report show the places as short as they
  // were typed.
  const auto result = RunProgram(VELTRANE_CLI_PATH, args, tree.Root());
  EXPECT_EQ(result.out, NativeSeparators(GetParam().out));
}

// A file set against a folder is paired with the same name inside that folder: f.txt and d1 become
// f.txt and d1/f.txt, which does not exist and so gives the open error of file 2.
INSTANTIATE_TEST_SUITE_P(
    Places, FolderNamedWithoutSeparator,
    testing::Values(
        FolderNameCase{"BothFolders", {"d1", "d2"}, "Compare  1 pair files.\nDifferent <d1/x.txt> and <d2/x.txt>\n"},
        FolderNameCase{
            "SecondWithSeparator", {"d1", "d2/"}, "Compare  1 pair files.\nDifferent <d1/x.txt> and <d2/x.txt>\n"},
        FolderNameCase{
            "AFileAgainstAFolder", {"f.txt", "d1"}, "Compare  1 pair files.\nFile2 Open Err.<f.txt> and <d1/f.txt>\n"},
        FolderNameCase{
            "ALinkToAFolder", {"l1", "d2"}, "Compare  1 pair files.\nDifferent <l1/x.txt> and <d2/x.txt>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, ForcedModesReachTheReport) {
  tree.Add({{"a/x.dat", "1\n"}, {"b/x.dat", "1\r\n"}});
  // A forced mode is shown after the pair, with "t" for --text and "u" for --ignore-case. Text
  // mode is what makes LF and CR LF equal here; the second run, without it, finds a difference.
  EXPECT_EQ(Cli({"--output", "o.txt", "--text", "--ignore-case", "a/", "b/"}).out,
            NativeSeparators("Compare  1 pair files.\n  Same <a/x.dat> and <b/x.dat>") + " /tu\n");
  // An unknown extension is binary by default, where CR LF differs.
  EXPECT_EQ(Cli({"--output", "o.txt", "a/", "b/"}).out,
            NativeSeparators("Compare  1 pair files.\nDifferent <a/x.dat> and <b/x.dat>\n"));
}

TEST_F(CliTest, ShortAndAbbreviatedOptionsReachTheRun) {
  // Every option is needed for the expected result: x.dat differs in case, y.dat in the number of
  // spaces and lies in a subfolder, and .dat is compared as binary unless text is forced. Losing
  // one option on the way would change the report.
  tree.Add({{"a/x.dat", "A\n"}, {"a/in/y.dat", "b  c\n"}, {"b/x.dat", "a\n"}, {"b/in/y.dat", "b c\n"}});
  // The forced mode after the names is no path.
  const std::string expected = "Compare  2 pair files.\n" + NativeSeparators("  Same <a/in/y.dat> and <b/in/y.dat>") +
                               " /tus\n" + NativeSeparators("  Same <a/x.dat> and <b/x.dat>") + " /tus\n";
  // The four spellings are joined short options with an attached value ("-oo.txt" is -o with
  // o.txt), options after the places, shortened long names, and full names closed by "--". A
  // shortened name must fit one option only: "--ignore-ca" does, while "--ignore-c" would also fit
  // --ignore-comment.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-raiw", "-oo.txt", "a/", "b/"},
           {"a/", "b/", "-r", "-a", "-i", "-w", "-o", "o.txt"},
           {"--rec", "--te", "--ignore-ca", "--ignore-sp", "--out=o.txt", "a/", "b/"},
           {"--sub", "--text", "--ignore-case", "--ignore-space", "--output", "o.txt", "--", "a/", "b/"}}) {
    const auto result = Cli(args);
    EXPECT_EQ(result.out, expected) << testing::PrintToString(args);
    EXPECT_EQ(result.exitStatus, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(tree.Path("o.txt")));
}

TEST_F(CliTest, WrongOptionsStopBeforeTheRunWithTheUsage) {
  // The two files differ, so a run that started in spite of the wrong option would print a report
  // and end with 1.
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}});
  const std::string usage =
      "Usage: veltrane-cli [OPTION]... PLACE1 PLACE2\nTry 'veltrane-cli --help' for more information.\n";
  // In "-rz" the first letter is valid, and the message names only the letter that is not.
  for (const auto& [option, message] : std::vector<std::pair<std::string, std::string>>{
           {"--ign", "--ign: ambiguous option; it could be --ignore-case, --ignore-space or --ignore-comment"},
           {"--bogus", "--bogus: unrecognized option"},
           {"-b", "-b: unrecognized option"},
           {"-rz", "-z: unrecognized option"},
           {"--color=blue", "--color: invalid argument 'blue' (never, always or auto)"}}) {
    const auto result = Cli({option, "-o", "o.txt", "a/", "b/"});
    EXPECT_EQ(result.exitStatus, 2) << option;
    EXPECT_EQ(result.out, "") << option;
    EXPECT_EQ(result.err, "veltrane-cli: " + message + "\n" + usage);
  }
  EXPECT_FALSE(std::filesystem::exists(tree.Path("o.txt")));
}

// The bundled examples give one report and one set of records on every
// system, apart from the separator in the paths (the contents hold none).
TEST_F(CliTest, BundledExamplesGiveTheSameReportAndRecordsEverywhere) {
  // The program runs inside the examples folder, so the output needs a full path to land in the
  // temporary tree and leave the source folder as it is.
  const std::string output = tree.Path("out.txt");  // "C:\\..." on Windows
  const auto result =
      RunProgram(VELTRANE_CLI_PATH, {"--sub", "--output", output, NativeSeparators("old/"), NativeSeparators("new/")},
                 VELTRANE_SOURCE_DIR "/examples");
  EXPECT_EQ(result.out, NativeSeparators("Compare  6 pair files.\n"
                                         "File2 Open Err.<old/src/removed.h> and <new/src/removed.h>\n"
                                         "Different <old/src/main.c> and <new/src/main.c>\n"
                                         "No Files old/lib/\n"
                                         "  Same <old/lib/v1/VERSION.txt> and <new/lib/v1/VERSION.txt>\n"
                                         "  Same <old/docs/notes.txt> and <new/docs/notes.txt>\n"
                                         "  Same <old/readme.txt> and <new/readme.txt>\n"
                                         "Different <old/data.csv> and <new/data.csv>\n"));
  EXPECT_EQ(result.err, "3 same, 2 different, 0 file 1 open error, 1 file 2 open error, 1 no files, 0 unreadable\n");
  EXPECT_EQ(result.exitStatus, 1);
  // The records stand in the opposite order to the report, beginning with data.csv, which the
  // report lists last. In its hunk header, "-1,3 +1,4" counts two shared lines plus one removed,
  // and the same two plus two added.
  EXPECT_EQ(testsupport::ReadFile(output),
            NativeSeparators("=== Different (text): old/data.csv new/data.csv\n"
                             "--- old/data.csv\n"
                             "+++ new/data.csv\n"
                             "@@ -1,3 +1,4 @@\n"
                             " id,name\n"
                             " 1,alpha\n"
                             "-2,beta\n"
                             "+2,gamma\n"
                             "+3,delta\n"
                             "=== Same (text): old/readme.txt new/readme.txt\n"
                             "=== Same (text): old/docs/notes.txt new/docs/notes.txt\n"
                             "=== Same (text): old/lib/v1/VERSION.txt new/lib/v1/VERSION.txt\n"
                             "=== Different (binary): old/src/main.c new/src/main.c\n"
                             "sizes: 25 25\n"
                             "first difference at offset: 20\n"
                             "differing bytes in the common length 25: 1\n"
                             "offset 20: 30 31\n"
                             "=== File2 Open Err. (binary): old/src/removed.h new/src/removed.h\n"
                             "file 2: No such file or directory\n"));
}

TEST_F(CliTest, HelpListsEveryForm) {
  // The shortened name must be accepted for --help too.
  const auto help = Cli({"--he"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* form : {"-o, --output=PATH", "-r, --recursive, --sub", "-a, --text", "-i, --ignore-case",
                           "-w, --ignore-space", "-q, --quiet", "--color[=WHEN]", "      --binary "})
    EXPECT_NE(help.out.find(form), std::string::npos) << form;
}

TEST_F(CliTest, ConfigurationFileDecidesTextMode) {
  tree.Add({{"a/x.dat", "1\n"}, {"b/x.dat", "1\r\n"}});
  // The last line lists the text extensions. With dat among them, LF and CR LF compare as equal,
  // and the report shows no mode suffix because nothing was forced on the command line.
  tree.Add("veltrane.cfg",
           "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File\r\n"
           "/tmp/\r\nDef1.txt\r\nxdg-open\r\ndat, txt\r\n");
  const auto result = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(result.out, NativeSeparators("Compare  1 pair files.\n  Same <a/x.dat> and <b/x.dat>\n"));
  EXPECT_EQ(result.err, "1 same, 0 different, 0 file 1 open error, 0 file 2 open error, 0 no files, 0 unreadable\n");

  // A configuration that cannot be read does not stop the run: a message is printed and .dat is
  // binary again, so the same pair now differs.
  tree.Add("veltrane.cfg", "only a comment\r\n");
  const auto unreadable = Cli({"--output", "o.txt", "a/", "b/"});
  EXPECT_EQ(unreadable.out, NativeSeparators("Compare  1 pair files.\nDifferent <a/x.dat> and <b/x.dat>\n"));
  EXPECT_EQ(unreadable.err.substr(0, 40), "veltrane-cli: veltrane.cfg: cannot be re");
}

TEST_F(CliTest, FailedWriteToStandardOutputIsTrouble) {
  VELTRANE_SKIP_ON_WINDOWS("Windows has no always-full device like /dev/full");
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "1\n"}});
  // The last argument sends standard output to the device, where every write fails for lack of
  // space. The files are equal, so the status 2 can come only from the failed write.
  const auto result = RunProgram(VELTRANE_CLI_PATH, {"--output", "o.txt", "a/", "b/"}, tree.Root(), "/dev/full");
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "veltrane-cli: standard output: write error: No space left on device\n");
}

}  // namespace
}  // namespace veltrane
