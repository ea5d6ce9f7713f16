// What veltrane-cli prints, and where: colour on and off, quiet mode, on a
// pipe and on a terminal, through the real program.
#include <gtest/gtest.h>

#include "PosixOnWindows.h"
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
// Each coloured line is reset before its line break, so no colour runs on into the next line. The
// codes are 1 for bold, 2 for faint, 33 for yellow and 31 for red; the Same line has no codes at
// all.
const char kColoured[] =
    "\033[1mCompare  3 pair files.\033[0m\n"
    "\033[2mNo Files old/empty/\033[0m\n"
    "  Same <old/same.txt> and <new/same.txt>\n"
    "\033[33mFile2 Open Err.<old/gone.txt> and <new/gone.txt>\033[0m\n"
    "\033[31mDifferent <old/changed.txt> and <new/changed.txt>\033[0m\n";
// Adds up to the lines above: same.txt, changed.txt and gone.txt make the 3 pairs, and the empty
// folder is counted apart as "no files". It is expected on standard error, not with the report.
const char kCounts[] = "1 same, 1 different, 0 file 1 open error, 1 file 2 open error, 1 no files, 0 unreadable\n";

class ConsoleOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each entry under old/ leads to one line of the report. gone.txt has no partner in new/,
    // which makes it a File2 open error, and the folder old/empty/ gives the No Files line.
    tree.Add({{"old/same.txt", "a\n"},
              {"old/changed.txt", "a\n"},
              {"old/gone.txt", "x\n"},
              {"old/empty/", ""},
              {"new/same.txt", "a\n"},
              {"new/changed.txt", "b\n"}});
  }
  std::vector<std::string> Args(std::vector<std::string> options) {
    // The options of a test go before the fixed ones, and the operands stay last. out.txt is a
    // relative name, so it lands in the tree's root, where the run starts and where a test can
    // read it back.
    options.insert(options.end(), {"-r", "-o", "out.txt", "old/", "new/"});
    return options;
  }
  ProgramResult Cli(std::vector<std::string> options, const std::string& stdoutPath = "") {
    return RunProgram(VELTRANE_CLI_PATH, Args(std::move(options)), tree.Root(), stdoutPath);
  }
  // On a terminal that takes colour, with NO_COLOR unset unless changed.
  ProgramResult OnTerminal(std::vector<std::string> options, std::vector<std::string> environment = {},
                           bool stderrToo = false) {
    // The defaults go in front so that entries from the test come later and win: NO_COLOR,
    // TERM=xterm, NO_COLOR=1 leaves NO_COLOR set. A name without "=" unsets the variable, while
    // "NO_COLOR=" sets it to nothing.
    environment.insert(environment.begin(), {"NO_COLOR", "TERM=xterm"});
    return RunOnTerminal(VELTRANE_CLI_PATH, Args(std::move(options)), {tree.Root(), stderrToo, environment});
  }
  TempTree tree;
};

TEST_F(ConsoleOutputTest, PipeGetsColourOnlyWhenAlwaysAsked) {
  for (const auto& options :
       std::vector<std::vector<std::string>>{{}, {"--color"}, {"--color=auto"}, {"--color=never"}}) {
    // A bare --color has to behave like --color=auto, and auto on a pipe means plain. The exit
    // status is 1 because the tree holds a differing pair.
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
  // Added after the defaults of OnTerminal, in the same form: "NAME=value" sets a variable and a
  // bare "NAME" removes it.
  std::vector<std::string> environment;
  bool coloured;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalColour : public ConsoleOutputTest, public testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalColour, FollowsWhenAndEnvironment) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  const TerminalCase& c = GetParam();
  // Standard error stays off the terminal here, so the output is the report alone and can be
  // compared as a whole. With both streams there, the progress line and the counts would be mixed
  // in.
  const auto result = OnTerminal(c.options, c.environment);
  EXPECT_EQ(result.out, c.coloured ? kColoured : kPlain);
  EXPECT_EQ(result.err, kCounts);
  EXPECT_EQ(result.exitStatus, 1);
}

// In auto mode either a NO_COLOR that is not empty, even "0", or TERM=dumb turns colour off; a
// missing TERM does not. --color=always overrides both, and of several --color options the last
// one counts.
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
  // --color=always is added so that an escape sequence written without any text would show up too.
  const auto different = Cli({"-q", "--color=always"});
  EXPECT_EQ(different.out, "");
  EXPECT_EQ(different.err, "");
  EXPECT_EQ(different.exitStatus, 1);
  // -q silences the two streams only: the result file must still name the differing pair. Its
  // content is searched rather than compared, so the rest of its layout is free to change.
  EXPECT_NE(testsupport::ReadFile(tree.Path("out.txt")).find(platform::NativeSeparators("old/changed.txt")),
            std::string::npos);

  const auto same =
      RunProgram(VELTRANE_CLI_PATH, {"--quiet", "-o", "out.txt", "old/same.txt", "new/same.txt"}, tree.Root());
  EXPECT_EQ(same.out + same.err, "");
  EXPECT_EQ(same.exitStatus, 0);

  // Nothing is written, so a full standard output is no trouble.
  const auto full = Cli({"-q"}, "/dev/full");
  // Every write to /dev/full fails for want of space. The status must therefore stay 1, for a
  // difference, and not become the 2 that the tests below expect for trouble.
  EXPECT_EQ(full.err, "");
  EXPECT_EQ(full.exitStatus, 1);
}

TEST_F(ConsoleOutputTest, QuietStillTellsTrouble) {
  // These runs bypass Cli, whose Args would add valid operands. The three cases are a folder that
  // is not there, an empty first operand and a missing second one; each must speak on standard
  // error and end with 2 in spite of -q.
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
  // The first 30 characters are exactly this message with its line break. Whatever follows it is
  // left unchecked.
  EXPECT_EQ(usage.err.substr(0, 30), "veltrane-cli: missing operand\n");
  EXPECT_EQ(usage.exitStatus, 2);
}

TEST_F(ConsoleOutputTest, QuietDrawsNoProgressOnATerminal) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  // Both streams on the terminal: without -q the progress line is drawn
  // there, with -q nothing at all.
  const auto loud = OnTerminal({}, {}, true);
  // The loud run comes first to show that a progress line does reach this terminal; only then does
  // the empty output of the quiet run prove anything. "\r\033[K" returns to the first column and
  // erases the rest of the line.
  EXPECT_NE(loud.out.find("\r\033[KCompare <old/"), std::string::npos) << loud.out;
  const auto quiet = OnTerminal({"-q"}, {}, true);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.exitStatus, 1);
}

struct KindCase {
  const char* name;
  compare::LineKind kind;
  std::string coloured;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class LineColour : public testing::TestWithParam<KindCase> {};

// The one kind a folder run above cannot give without special rights is
// File1 Open Err.; the table holds every kind.
TEST_P(LineColour, WrapsTheWholeLine) {
  // Any text will do, since the colour has to follow from the kind passed in and not from the
  // words of the line.
  const std::string text = "text <a> and <b>";
  std::string coloured, plain;
  // The function appends the line break itself, after the reset code. It adds to the string it is
  // given, so the two forms need a string each.
  cli::AppendReportLine(coloured, GetParam().kind, text, true);
  cli::AppendReportLine(plain, GetParam().kind, text, false);
  EXPECT_EQ(coloured, GetParam().coloured);
  EXPECT_EQ(plain, text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineColour,
    testing::Values(KindCase{"Same", compare::LineKind::Same, "text <a> and <b>\n"},
                    KindCase{"Different", compare::LineKind::Different, "\033[31mtext <a> and <b>\033[0m\n"},
                    KindCase{"File1", compare::LineKind::File1OpenError, "\033[33mtext <a> and <b>\033[0m\n"},
                    KindCase{"File2", compare::LineKind::File2OpenError, "\033[33mtext <a> and <b>\033[0m\n"},
                    KindCase{"NoFiles", compare::LineKind::NoFiles, "\033[2mtext <a> and <b>\033[0m\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleOutputTest, DumbTerminalGetsNoEscapeSequence) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  // Both streams on the terminal. The progress line goes back with a
  // carriage return, which a dumb terminal takes, and is drawn over with
  // blanks; colour asked for alone colours the report.
  for (const auto& options : std::vector<std::vector<std::string>>{{}, {"--color=auto"}, {"--color=always"}}) {
    const auto result = OnTerminal(options, {"TERM=dumb"}, true);
    // The first line break ends the first line of the report, so the last carriage return before
    // it is where the progress output stops. In "\rCompare <old/...\r   \rCompare  3 pair
    // files.\n" that is the third one, and all after it must be report and counts.
    const std::size_t progressEnd = result.out.rfind('\r', result.out.find('\n'));
    ASSERT_NE(progressEnd, std::string::npos) << testing::PrintToString(result.out);
    const std::string progress = result.out.substr(0, progressEnd + 1);
    EXPECT_EQ(progress.find('\033'), std::string::npos) << testing::PrintToString(progress);
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    EXPECT_EQ(progress.rfind("\rCompare <old/", 0), 0u) << testing::PrintToString(progress);
    // With both streams on one terminal the counts follow the report in the same text. Only
    // --color=always may bring escape sequences on a dumb terminal, and then in the report alone.
    EXPECT_EQ(result.out.substr(progressEnd + 1), options.empty() || options[0] != "--color=always"
                                                      ? kPlain + std::string(kCounts)
                                                      : kColoured + std::string(kCounts));
    EXPECT_EQ(result.exitStatus, 1);
  }
}

TEST_F(ConsoleOutputTest, DumbTerminalProgressLineIsBlankedAndNeverWraps) {
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  // The first pair, so that its progress line is drawn.
  const std::string longName = std::string(120, 'a') + ".txt";
  tree.Add({{"old/" + longName, "1\n"}, {"new/" + longName, "1\n"}});
  const auto result = OnTerminal({}, {"TERM=dumb"}, true);
  // The long name brings the count to 4. The two blanks after "Compare" set this line apart from a
  // progress line, which has one blank and "<", so everything before it is progress output.
  const std::size_t reportAt = result.out.find("Compare  4 pair files.\n");
  ASSERT_NE(reportAt, std::string::npos) << testing::PrintToString(result.out);
  // Pieces after each carriage return: progress lines within the 80
  // columns of a dumb terminal, then blanks over the last one, then none.
  std::vector<std::string> pieces;
  const std::string progress = result.out.substr(0, reportAt);
  // Each turn starts on a carriage return and takes the text up to the next one or the end.
  // "\rAB\r  \r" gives "AB", two blanks and "": the last carriage return, with nothing after it,
  // still adds an empty piece.
  for (std::size_t at = 0; at < progress.size();) {
    ASSERT_EQ(progress[at], '\r') << testing::PrintToString(progress);
    const std::size_t next = std::min(progress.find('\r', at + 1), progress.size());
    pieces.push_back(progress.substr(at + 1, next - at - 1));
    at = next;
  }
  // Needed before the indexing below: size() - 3 is unsigned and would wrap round to a huge index
  // with fewer pieces.
  ASSERT_GE(pieces.size(), 3u) << testing::PrintToString(progress);
  // "Compare <old/" takes 13 characters, which leaves room for 66 letters of the name. Stopping at
  // 79 keeps the last of the 80 columns free, so the cursor never moves to a second row, from
  // which a carriage return could not get back.
  EXPECT_EQ(pieces[0], "Compare <old/" + std::string(79 - 13, 'a'));
  for (const std::string& piece : pieces) EXPECT_LE(piece.size(), 79u) << testing::PrintToString(piece);
  EXPECT_EQ(pieces.back(), "");
  // The last three pieces are the final progress line, the blanks and the empty piece. The blanks
  // must be just as long as the line they cover: fewer would leave its tail on the screen.
  const std::string& blanks = pieces[pieces.size() - 2];
  EXPECT_EQ(blanks, std::string(pieces[pieces.size() - 3].size(), ' '));
}

struct ControlNameCase {
  const char* name;
  std::string file;            // in a/ and b/
  std::string quotedUtf8;      // "a/" + file as printed on a pipe or a UTF-8 terminal
  std::string quotedEightBit;  // as printed on a terminal of an 8-bit locale
  std::string progressUtf8;    // "a/" + file on the progress line of a UTF-8 terminal
  std::string progressEightBit;
};

void PrintTo(const ControlNameCase& c, std::ostream* os) { *os << c.name; }

class ControlNames : public testing::TestWithParam<ControlNameCase> {
 protected:
  ProgramResult Run(std::vector<std::string> environment, bool terminal) {
    const std::vector<std::string> args = {"-o", "out.txt", "a/" + GetParam().file, "b/" + GetParam().file};
    if (!terminal) return RunProgram(VELTRANE_CLI_PATH, args, tree.Root());
    // NO_COLOR keeps colour codes out of the report lines, so they can be searched for as plain
    // text. LC_CTYPE and LANG are removed, which leaves the LC_ALL of the caller to set the
    // character set. On a pipe the environment argument is not used.
    environment.insert(environment.begin(), {"NO_COLOR=1", "TERM=xterm", "LC_CTYPE", "LANG"});
    return RunOnTerminal(VELTRANE_CLI_PATH, args, {tree.Root(), true, environment});
  }
  static std::string Line(const std::string& file1) {
    std::string file2 = file1;
    // Turns the leading "a" of the folder into "b". In a quoted name it stands after the opening
    // quote, at index 1, so "a/x" with quotes becomes "b/x" with quotes; in a plain name it is at
    // index 0.
    file2.replace(file1[0] == '"' ? 1 : 0, 1, "b");
    return "Different <" + file1 + "> and <" + file2 + ">\n";
  }
  static std::string Progress(const std::string& file1) {
    // The progress line shows names without quotes, so the folder's letter is always the first
    // character and no quote has to be stepped over.
    return "Compare <" + file1 + "> and <b" + file1.substr(1) + ">";
  }
  void SetUp() override {
    VELTRANE_SKIP_ON_WINDOWS("Windows names cannot hold bytes that are not UTF-8");
    // The contents differ so that the pair is reported as Different, the line that Line() builds.
    tree.Add({{"a/" + GetParam().file, "1\n"}, {"b/" + GetParam().file, "2\n"}});
  }
  TempTree tree;
};

TEST_P(ControlNames, AreQuotedForTheReaderAndDriveNoTerminal) {
  const ControlNameCase& c = GetParam();
  // The pipe is checked before the skip, so the quoting is still tested where no terminal can be
  // had.
  const auto onPipe = Run({}, false);
  EXPECT_EQ(onPipe.out, "Compare  1 pair files.\n" + Line(c.quotedUtf8));
  if (!testsupport::TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal";
  const auto utf8 = Run({"LC_ALL=C.UTF-8"}, true);
  EXPECT_NE(utf8.out.find("\r\033[K" + Progress(c.progressUtf8)), std::string::npos)
      << testing::PrintToString(utf8.out);
  // Both streams share the terminal, so the text is searched, not compared whole. The "\n" in
  // front makes sure that the report line starts on a row of its own.
  EXPECT_NE(utf8.out.find("\n" + Line(c.quotedUtf8)), std::string::npos) << testing::PrintToString(utf8.out);
  // The terminal of the attack: LANG=C xterm +u8, where every byte
  // 0x80-0x9f is a C1 control.
  for (const std::string eightBit : {"LC_ALL=C", "LC_ALL=en_US.ISO-8859-1"}) {
    const auto result = Run({eightBit}, true);
    EXPECT_NE(result.out.find("\r\033[K" + Progress(c.progressEightBit)), std::string::npos)
        << testing::PrintToString(result.out);
    EXPECT_NE(result.out.find("\n" + Line(c.quotedEightBit)), std::string::npos) << testing::PrintToString(result.out);
    // Goes over the whole output, progress and counts included, not just the lines searched for
    // above. The casts matter where char is signed: there 0x9b is negative and would slip past the
    // test for 0x80.
    for (const char byte : result.out)
      EXPECT_FALSE(static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9f)
          << eightBit << ": " << testing::PrintToString(result.out);
  }
}

// The report quotes a name with controls and writes the bytes in octal, 0x9b as \233; the progress
// line puts "?" for each control. What counts as one depends on the character set: c2 9b is a
// single control in UTF-8, so both bytes are escaped and one "?" stands for them, while an 8-bit
// terminal sees a letter, kept, and a control. The literals are split after \x9b because a hex
// escape would swallow the digit that follows.
INSTANTIATE_TEST_SUITE_P(Rows, ControlNames,
                         testing::Values(ControlNameCase{"rawCsiByte",
                                                         "x\x9b"
                                                         "2K",
                                                         "\"a/x\\233"
                                                         "2K\"",
                                                         "\"a/x\\233"
                                                         "2K\"",
                                                         "a/x?2K", "a/x?2K"},
                                         // The name of the attack: erase the line, back to its start, and a
                                         // forged line of another kind in its place.
                                         ControlNameCase{"forgesASameLine",
                                                         "x\x9b"
                                                         "2K\x9b"
                                                         "G  Same <c> and <d>",
                                                         "\"a/x\\233"
                                                         "2K\\233"
                                                         "G  Same <c> and <d>\"",
                                                         "\"a/x\\233"
                                                         "2K\\233"
                                                         "G  Same <c> and <d>\"",
                                                         "a/x?2K?G  Same <c> and <d>", "a/x?2K?G  Same <c> and <d>"},
                                         ControlNameCase{"utf8Csi",
                                                         "x\xc2\x9b"
                                                         "2K",
                                                         "\"a/x\\302\\233"
                                                         "2K\"",
                                                         "\"a/x\xc2\\233"
                                                         "2K\"",
                                                         "a/x?2K", "a/x\xc2?2K"},
                                         // U+00DB: a letter in UTF-8, a letter and a CSI to an 8-bit terminal.
                                         ControlNameCase{"utf8LetterEndingIn9b",
                                                         "\xc3\x9b"
                                                         "1A",
                                                         "a/\xc3\x9b"
                                                         "1A",
                                                         "\"a/\xc3\\233"
                                                         "1A\"",
                                                         "a/\xc3\x9b"
                                                         "1A",
                                                         "a/\xc3?1A"},
                                         ControlNameCase{"rightToLeftOverride",
                                                         "x\xe2\x80\xae"
                                                         "cba",
                                                         "\"a/x\\342\\200\\256"
                                                         "cba\"",
                                                         "\"a/x\xe2\\200\xae"
                                                         "cba\"",
                                                         "a/x?cba",
                                                         "a/x\xe2?\xae"
                                                         "cba"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
