// What veltrane-cli prints, and where: colour on and off, quiet mode, on a
// pipe and on a terminal, through the real program.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempTree.h"
#include "TerminalRun.h"
#include "cli/ReportColour.h"

namespace veltrane {
namespace {

using testsupport::ProgramResult;
using testsupport::RunOnTerminal;
using testsupport::RunProgram;
using testsupport::TempTree;
using testsupport::TerminalRun;

// One pair of each kind a folder run gives without special rights.
const char kPlain[] =
    "Compare  3 pair files.\n"
    "No Files old/empty/\n"
    "  Same <old/same.txt> and <new/same.txt>\n"
    "File2 Open Err.<old/gone.txt> and <new/gone.txt>\n"
    "Different <old/changed.txt> and <new/changed.txt>\n";
// The same lines as kPlain with the codes around them. The reset stands before the line feed, and
// a "Same" line has no codes at all.
const char kColoured[] =
    "\033[1mCompare  3 pair files.\033[0m\n"
    "\033[2mNo Files old/empty/\033[0m\n"
    "  Same <old/same.txt> and <new/same.txt>\n"
    "\033[33mFile2 Open Err.<old/gone.txt> and <new/gone.txt>\033[0m\n"
    "\033[31mDifferent <old/changed.txt> and <new/changed.txt>\033[0m\n";
// Goes to standard error. The pairs add up to the 3 of the heading: 1 same, 1 different and 1 open
// error. The empty folder is counted apart, and a file that is merely missing on one side is not
// "unreadable".
const char kCounts[] = "1 same, 1 different, 0 file 1 open error, 1 file 2 open error, 1 no files, 0 unreadable\n";

class ConsoleOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // gone.txt has no partner in new/, which gives the File2 line, and old/empty/ gives the "No
    // Files" line.
    tree.Add({{"old/same.txt", "a\n"},
              {"old/changed.txt", "a\n"},
              {"old/gone.txt", "x\n"},
              {"old/empty/", ""},
              {"new/same.txt", "a\n"},
              {"new/changed.txt", "b\n"}});
  }
  // Puts the options of a test before a fixed folder run, so the runs differ in nothing else. The
  // details go to out.txt in the tree.
  std::vector<std::string> Args(std::vector<std::string> options) {
    options.insert(options.end(), {"-r", "-o", "out.txt", "old/", "new/"});
    return options;
  }
  ProgramResult Cli(std::vector<std::string> options, const std::string& stdoutPath = "") {
    return RunProgram(VELTRANE_CLI_PATH, Args(std::move(options)), tree.Root(), stdoutPath);
  }
  // On a terminal that takes colour, with NO_COLOR unset unless changed.
  ProgramResult OnTerminal(std::vector<std::string> options, std::vector<std::string> environment = {},
                           bool stderrToo = false) {
    // The defaults go in front so that an entry of the test comes later and replaces them:
    // {"NO_COLOR=1"} becomes "NO_COLOR", "TERM=xterm", "NO_COLOR=1". A name without "=" unsets the
    // variable.
    environment.insert(environment.begin(), {"NO_COLOR", "TERM=xterm"});
    return RunOnTerminal(VELTRANE_CLI_PATH, Args(std::move(options)), {tree.Root(), stderrToo, environment});
  }
  TempTree tree;
};

TEST_F(ConsoleOutputTest, PipeGetsColourOnlyWhenAlwaysAsked) {
  // No option, --color alone and auto all decide by the stream, and a pipe is no terminal, so they
  // print the same bytes as never.
  for (const auto& options :
       std::vector<std::vector<std::string>>{{}, {"--color"}, {"--color=auto"}, {"--color=never"}}) {
    const auto result = Cli(options);
    EXPECT_EQ(result.out, platform::NativeSeparators(kPlain)) << testing::PrintToString(options);
    EXPECT_EQ(result.err, kCounts);
    EXPECT_EQ(result.exitStatus, 1);
  }
  const auto always = Cli({"--color=always"});
  EXPECT_EQ(always.out, platform::NativeSeparators(kColoured));
  EXPECT_EQ(always.err, kCounts);  // the count line is never coloured
  EXPECT_EQ(always.exitStatus, 1);
}

struct TerminalCase {
  const char* name;
  std::vector<std::string> options;
  // Applied after the defaults of OnTerminal, so an empty list means NO_COLOR unset and
  // TERM=xterm.
  std::vector<std::string> environment;
  bool coloured;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

// Takes the tree and the helpers from the fixture above and adds a row of the table to them.
class TerminalColour : public ConsoleOutputTest, public testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalColour, FollowsWhenAndEnvironment) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  const TerminalCase& c = GetParam();
  // Standard error is kept off the terminal here, so the count line can be compared by itself and
  // no progress line gets into the report.
  const auto result = OnTerminal(c.options, c.environment);
  EXPECT_EQ(result.out, c.coloured ? kColoured : kPlain);
  EXPECT_EQ(result.err, kCounts);
  EXPECT_EQ(result.exitStatus, 1);
}

// In auto mode a NO_COLOR that is not empty turns colour off, even when it is "0", and so does
// TERM=dumb, but a missing TERM does not. An explicit always beats both variables, and of two
// --color options the last one counts.
INSTANTIATE_TEST_SUITE_P(
    Rows, TerminalColour,
    testing::Values(TerminalCase{"autoByDefault", {}, {}, true}, TerminalCase{"autoAlone", {"--color"}, {}, true},
                    TerminalCase{"noColorSet", {}, {"NO_COLOR=1"}, false},
                    TerminalCase{"noColorAnyValue", {"--color=auto"}, {"NO_COLOR=0"}, false},
                    TerminalCase{"noColorEmptyCountsAsUnset", {}, {"NO_COLOR="}, true},
                    TerminalCase{"dumbTerminal", {}, {"TERM=dumb"}, false},
                    TerminalCase{"noTermVariable", {}, {"TERM"}, true},
                    TerminalCase{"never", {"--color=never"}, {}, false},
                    TerminalCase{"alwaysOverridesNoColor", {"--color=always"}, {"NO_COLOR=1"}, true},
                    TerminalCase{"alwaysOnADumbTerminal", {"--color=always"}, {"TERM=dumb"}, true},
                    TerminalCase{"laterWins", {"--color=always", "--color=never"}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleOutputTest, QuietPrintsNothingAndKeepsTheExitStatusAndTheOutputFile) {
  // --color=always is added to show that asking for colour does not bring any output back.
  const auto different = Cli({"-q", "--color=always"});
  EXPECT_EQ(different.out, "");
  EXPECT_EQ(different.err, "");
  EXPECT_EQ(different.exitStatus, 1);
  // Quiet silences the streams only; the details are still written to the file.
  EXPECT_NE(testsupport::ReadFile(tree.Path("out.txt")).find(platform::NativeSeparators("old/changed.txt")),
            std::string::npos);

  // A pair of equal files gives the other exit status, 0, so the 1 above is the result of the
  // comparison and not a fixed value under -q.
  const auto same =
      RunProgram(VELTRANE_CLI_PATH, {"--quiet", "-o", "out.txt", "old/same.txt", "new/same.txt"}, tree.Root());
  EXPECT_EQ(same.out + same.err, "");
  EXPECT_EQ(same.exitStatus, 0);

  // Nothing is written, so a full standard output is no trouble.
  const auto full = Cli({"-q"}, "/dev/full");
  // Without -q the same device ends the run with status 2 and a write error, as
  // FailedWriteToStandardOutputIsTrouble in EndToEndTest.cpp checks.
  EXPECT_EQ(full.err, "");
  EXPECT_EQ(full.exitStatus, 1);
}

// Three kinds of trouble keep their message on standard error and status 2 under -q: a place that
// does not exist, an empty place and a missing operand.
TEST_F(ConsoleOutputTest, QuietStillTellsTrouble) {
  const auto missing = RunProgram(VELTRANE_CLI_PATH, {"-q", "-o", "out.txt", "nothing/", "new/"}, tree.Root());
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "veltrane-cli: nothing/: No such file or directory\n");
  EXPECT_EQ(missing.exitStatus, 2);

  const auto selectFile = RunProgram(VELTRANE_CLI_PATH, {"-q", "", "new/"}, tree.Root());
  EXPECT_EQ(selectFile.out, "");
  EXPECT_NE(selectFile.err.find("Select File"), std::string::npos);
  EXPECT_EQ(selectFile.exitStatus, 2);

  const auto usage = RunProgram(VELTRANE_CLI_PATH, {"-q", "old/"}, tree.Root());
  EXPECT_EQ(usage.out, "");
  // The first 30 characters are the whole first line with its line feed; the usage text after it
  // is left open.
  EXPECT_EQ(usage.err.substr(0, 30), "veltrane-cli: missing operand\n");
  EXPECT_EQ(usage.exitStatus, 2);
}

TEST_F(ConsoleOutputTest, QuietDrawsNoProgressOnATerminal) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  // Both streams on the terminal: without -q the progress line is drawn
  // there, with -q nothing at all.
  const auto loud = OnTerminal({}, {}, true);
  // The carriage return and the erase code let each progress line overwrite the one before.
  // Finding them in the loud run proves that the quiet run had something to suppress.
  EXPECT_NE(loud.out.find("\r\033[KCompare <old/"), std::string::npos) << loud.out;
  const auto quiet = OnTerminal({"-q"}, {}, true);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.exitStatus, 1);
}

// One row for a kind of report line, with the exact bytes expected when colour is on.
struct KindCase {
  const char* name;
  compare::LineKind kind;
  std::string coloured;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Calls the formatting function directly, with no program run and no tree, so it works without a
// terminal.
class LineColour : public testing::TestWithParam<KindCase> {};

// The one kind a folder run above cannot give without special rights is
// File1 Open Err.; the table holds every kind.
TEST_P(LineColour, WrapsTheWholeLine) {
  const std::string text = "text <a> and <b>";
  std::string coloured, plain;
  // The last argument turns the colour on. Both calls add the line feed themselves, and it comes
  // after the reset code.
  cli::AppendReportLine(coloured, GetParam().kind, text, true);
  cli::AppendReportLine(plain, GetParam().kind, text, false);
  EXPECT_EQ(coloured, GetParam().coloured);
  EXPECT_EQ(plain, text + "\n");
}

// Both open errors share one colour, and "Same" comes out as plain text even with colour on.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LineColour,
    testing::Values(KindCase{"Same", compare::LineKind::Same, "text <a> and <b>\n"},
                    KindCase{"Different", compare::LineKind::Different, "\033[31mtext <a> and <b>\033[0m\n"},
                    KindCase{"File1", compare::LineKind::File1OpenError, "\033[33mtext <a> and <b>\033[0m\n"},
                    KindCase{"File2", compare::LineKind::File2OpenError, "\033[33mtext <a> and <b>\033[0m\n"},
                    KindCase{"NoFiles", compare::LineKind::NoFiles, "\033[2mtext <a> and <b>\033[0m\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
