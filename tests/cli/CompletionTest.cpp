// The bash completion file, sourced in a real bash and asked to complete the
// words of a command line, in a folder of real files and folders.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "PosixOnWindows.h"
#include "RunProgram.h"
#include "TempTree.h"

namespace veltrane {
namespace {

using testsupport::RunProgram;
using testsupport::TempTree;

// Sources the file, then runs "script" with the words as "$@".
testsupport::ProgramResult Bash(const std::string& script, const std::vector<std::string>& words,
                                const std::string& folder) {
  // With -c, bash takes the argument after the script as $0 and the next as $1, so the completion
  // file is $0 and "--" is $1. The shift drops "--" and leaves just the words as "$@"; since there
  // is one argument to drop, it succeeds with no words at all too. --norc and --noprofile keep
  // startup files from adding completions or output of their own.
  std::vector<std::string> args{
      "--norc", "--noprofile", "-c", "source \"$0\" && shift && " + script, VELTRANE_BASH_COMPLETION, "--"};
  args.insert(args.end(), words.begin(), words.end());
  return RunProgram("/bin/bash", args, folder);
}

// What the completion offers for the last of the words, sorted, one a line.
std::string Complete(const std::vector<std::string>& words, const std::string& folder) {
  // Sets up by hand what bash fills in when Tab is pressed. COMP_CWORD counts from 0, so
  // {"veltrane-cli", "--rec"} gives 1, the last word; the list must therefore not be empty. printf
  // with no arguments would still print one blank line, hence the test for an empty COMPREPLY,
  // which keeps "nothing offered" as "". LC_ALL=C sorts by bytes, whatever locale the test runs
  // in.
  const auto result = Bash(
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _veltrane_cli; "
      "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort",
      words, folder);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0);
  return result.out;
}

class CompletionTest : public testing::Test {
 protected:
  void SetUp() override {
    VELTRANE_SKIP_ON_WINDOWS("the completion is for bash, which the Windows program does not come with");
    // Two folders and a file begin with "o", so an answer of folders alone can be told from one
    // that takes in files. "-dash" begins like an option and can be offered as a place after "--".
    tree.Add({{"old/x.txt", "1\n"}, {"older/x.txt", "1\n"}, {"other.txt", "1\n"}, {"-dash/", ""}});
  }
  TempTree tree;
};

TEST_F(CompletionTest, FileRegistersItsFunction) {
  // Asks bash itself what it registered, without calling the function. The line has to match in
  // full, so a changed function name or an added option to "complete" fails here.
  const auto result = Bash("complete -p veltrane-cli", {}, tree.Root());
  EXPECT_EQ(result.out, "complete -F _veltrane_cli veltrane-cli\n");
  EXPECT_EQ(result.err, "");
}

struct CompletionCase {
  // Becomes part of the test's name through the lambda at the end of each table. googletest wants
  // such names unique within the table and made of letters and digits, or underscores.
  const char* name;
  std::vector<std::string> words;  // after "veltrane-cli"; the last is completed
  std::string expected;            // sorted, one a line
};

// googletest looks this up to describe a parameter in its messages; without it a struct like this
// is dumped as raw bytes.
void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class CompletionTable : public CompletionTest, public testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionTable, Offers) {
  // The command's own name goes first, as in a real COMP_WORDS, where index 0 is the command. The
  // tables leave it out.
  std::vector<std::string> words{"veltrane-cli"};
  words.insert(words.end(), GetParam().words.begin(), GetParam().words.end());
  EXPECT_EQ(Complete(words, tree.Root()), GetParam().expected);
}

// An option that needs a value is offered with its "=", and one that can go without is offered
// both ways. With "=" as a word of its own the reply is the bare value, "auto"; in one word it is
// the whole "--color=auto", because a reply replaces the whole word being completed. A shortened
// name gets values only while it is unambiguous: "--col" does, "--co" does not.
INSTANTIATE_TEST_SUITE_P(
    Options, CompletionTable,
    testing::Values(
        CompletionCase{"ambiguousBeginning", {"--ign"}, "--ignore-case\n--ignore-comment\n--ignore-space\n"},
        CompletionCase{"uniqueBeginning", {"--rec"}, "--recursive\n"},
        CompletionCase{"valueAfterEquals", {"--sa"}, "--same-line=\n"},
        CompletionCase{"colorBothForms", {"--col"}, "--color\n--color=\n"}, CompletionCase{"shortOnes", {"-q"}, "-q\n"},
        // "=" is a word of its own when COMP_WORDBREAKS holds it (the default) ...
        CompletionCase{"colorValues", {"--color", "=", ""}, "always\nauto\nnever\n"},
        CompletionCase{"colorValueBegun", {"--color", "=", "al"}, "always\n"},
        CompletionCase{"colorValueJustAfterEquals", {"--color", "="}, "always\nauto\nnever\n"},
        CompletionCase{"colorShortened", {"--col", "=", "n"}, "never\n"},
        CompletionCase{"ambiguousOptionHasNoValues", {"--co", "=", "n"}, ""},
        // ... and part of the word when it does not.
        CompletionCase{"colorInOneWord", {"--color=au"}, "--color=auto\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A place offers folders first and files only when no folder fits: "o" gives old and older without
// other.txt, while "ot" falls back to other.txt. The value of -o mixes both kinds at once. Replies
// keep the folder already typed, as in "old/x.txt", and folders come without a slash at the end.
INSTANTIATE_TEST_SUITE_P(Paths, CompletionTable,
                         testing::Values(CompletionCase{"placeIsAFolder", {"o"}, "old\nolder\n"},
                                         CompletionCase{"secondPlace", {"-r", "old/", "olde"}, "older\n"},
                                         CompletionCase{"fileWhenNoFolderFits", {"ot"}, "other.txt\n"},
                                         CompletionCase{"insideAFolder", {"old/"}, "old/x.txt\n"},
                                         CompletionCase{"outputIsAnyFile", {"-o", "o"}, "old\nolder\nother.txt\n"},
                                         CompletionCase{"outputShortened", {"--out", "ot"}, "other.txt\n"},
                                         CompletionCase{"outputAfterEquals", {"--output", "=", "ot"}, "other.txt\n"},
                                         CompletionCase{"outputEndsAGroup", {"-ro", "ot"}, "other.txt\n"},
                                         // -o took "t" as its value, so "ot" is a place again.
                                         CompletionCase{"outputValueJoined", {"-ot", "ot"}, "other.txt\n"},
                                         CompletionCase{"outputValueJoinedFolders", {"-ot", "o"}, "old\nolder\n"},
                                         CompletionCase{"afterDoubleDashADashIsAPlace", {"--", "-"}, "-dash\n"},
                                         CompletionCase{"typesOffersNothing", {"--types", "o"}, ""},
                                         CompletionCase{"sameLineOffersNothing", {"--same-line", ""}, ""},
                                         CompletionCase{"flagThenPlace", {"--quiet", "o"}, "old\nolder\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Names that hold a line break, beside plain names that begin the same way.
class LineBreakCompletionTest : public testing::Test, public testing::WithParamInterface<CompletionCase> {
 protected:
  void SetUp() override {
    VELTRANE_SKIP_ON_WINDOWS("the completion is for bash, which the Windows program does not come with");
    // The folder "nl\ndir" exists through the file in it. Split at its line break it would be
    // offered as "nl" and "dir", neither of which is there; "line" does exist, so for that name
    // only the second half would be false.
    tree.Add({{"line", "1\n"}, {"line\nbreak.txt", "1\n"}, {"nl\ndir/in.txt", "1\n"}, {"nlx/", ""}});
  }
  TempTree tree;
};

// Each offered name written as bash would read it back ($'a\nb' for a line
// break), sorted, one a line: a name that was split shows as two lines.
std::string CompleteQuoted(const std::vector<std::string>& words, const std::string& folder) {
  // The sort runs after the quoting, so a quoted name goes by its leading "$", which comes before
  // letters in byte order. That is why $'line\nbreak.txt' stands before line in the expected text.
  const auto result = Bash(
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _veltrane_cli; "
      "((${#COMPREPLY[@]} == 0)) || printf '%q\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort",
      words, folder);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0);
  return result.out;
}

TEST_P(LineBreakCompletionTest, OffersOnlyRealNames) {
  std::vector<std::string> words{"veltrane-cli"};
  words.insert(words.end(), GetParam().words.begin(), GetParam().words.end());
  EXPECT_EQ(CompleteQuoted(words, tree.Root()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LineBreakCompletionTest,
    testing::Values(CompletionCase{"fileAsAPlace", {"li"}, "$'line\\nbreak.txt'\nline\n"},
                    CompletionCase{"folderAsAPlace", {"n"}, "$'nl\\ndir'\nnlx\n"},
                    CompletionCase{"outputFile", {"-o", "line"}, "$'line\\nbreak.txt'\nline\n"},
                    CompletionCase{"outputAfterEquals", {"--output", "=", "lin"}, "$'line\\nbreak.txt'\nline\n"},
                    CompletionCase{"insideSuchAFolder", {"nl\ndir/"}, "$'nl\\ndir/in.txt'\n"},
                    CompletionCase{"typedUpToTheBreak", {"line\nb"}, "$'line\\nbreak.txt'\n"},
                    CompletionCase{"everyFolder", {""}, "$'nl\\ndir'\nnlx\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompletionTest, OffersEveryOptionOfTheHelp) {
  const auto help = RunProgram(VELTRANE_CLI_PATH, {"--help"});
  std::set<std::string> listed;
  std::istringstream lines(help.out);
  // Takes lines with a short and a long form, "  -o, --output", or with four blanks where the
  // short form would be. regex_match has to cover the whole line, hence the ".*" at the end.
  const std::regex optionLine("^  (-[a-zA-Z], |    )--.*");
  const std::regex name("--?[a-zA-Z][a-z-]*");
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_match(line, optionLine)) continue;
    // Cuts off the description, which may name other options, at the first double blank. The
    // search starts at 6, past the short form or the blanks in its place; from 0 it would stop at
    // the indent. With no double blank, find gives npos and the whole line is kept.
    const std::string forms = line.substr(0, line.find("  ", 6));
    for (std::sregex_iterator it(forms.begin(), forms.end(), name), end; it != end; ++it) listed.insert(it->str());
  }
  // Guards the patterns above: if the help were laid out in another way, the set could come out
  // empty, and the comparison below would say little about the cause.
  ASSERT_TRUE(listed.count("-o") && listed.count("--output")) << help.out;

  std::set<std::string> offered;
  std::istringstream replies(Complete({"veltrane-cli", "-"}, tree.Root()));
  // The "=" is taken off because the names read from the help end before it. "--color" and
  // "--color=" thus fall together in the set. Comparing the sets for equality catches an option
  // missing on either side.
  for (std::string reply; std::getline(replies, reply);)
    offered.insert(reply.back() == '=' ? reply.substr(0, reply.size() - 1) : reply);
  EXPECT_EQ(offered, listed);
}

}  // namespace
}  // namespace veltrane
