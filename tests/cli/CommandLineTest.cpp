/*
 * Checks how ParseCommandLine turns an argument list into inputs, flags and an error text, without
 * comparing any files. A few tests read the fields directly; the others are table rows whose
 * arguments are parsed, flattened by Describe() into one string and compared with the expected
 * string. Since Describe() leaves out what is at its default, a row also shows that no other
 * described option was set by accident. The last test parses several times in a row, because
 * getopt keeps its position between calls and must be started afresh for each parse.
 */
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace veltrane::cli {
namespace {

// Mixes both ways of giving a value: as the next argument, as in "--types" "*.c *.h", and after an
// equals sign, as in "--comment-marker=#".
TEST(CommandLine, OptionsStandForTheControls) {
  const CommandLine line =
      ParseCommandLine({"--sub", "--types", "*.c *.h", "--ignore-case", "--ignore-space", "--ignore-comment",
                        "--comment-marker=#", "--same-line", "3", "--output", "out.txt", "a/", "b/"});
  // Stops the test here on an error, since the fields say little about a parse that failed.
  ASSERT_EQ(line.error, "");
  const auto& in = line.inputs;
  EXPECT_TRUE(in.subFolder && in.ignoreCase && in.ignoreSpace && in.ignoreComment);
  EXPECT_EQ(in.fileTypes, "*.c *.h");
  EXPECT_EQ(in.commentMarker, "#");
  // The number stays text at this stage; parsing does not convert it.
  EXPECT_EQ(in.sameLineText, "3");
  EXPECT_EQ(in.outputBox, "out.txt");
  EXPECT_TRUE(line.outputGiven);
  EXPECT_EQ(in.place1, "a/");
  EXPECT_EQ(in.place2, "b/");
}

// Describe() repeats three of these values, "*.*", "/" and "7", to decide what to leave out. A
// changed default has to be changed there too, or it turns up in the rows.
TEST(CommandLine, DefaultsAreTheWindowsInitialValues) {
  const CommandLine line = ParseCommandLine({"a", "b"});
  EXPECT_EQ(line.inputs.fileTypes, "*.*");
  EXPECT_EQ(line.inputs.commentMarker, "/");
  EXPECT_EQ(line.inputs.sameLineText, "7");
  EXPECT_FALSE(line.outputGiven);
  EXPECT_FALSE(line.quiet);
  EXPECT_EQ(line.colour, ColourWhen::Auto);
}

// The two exclude each other: the later one sets its own flag and also clears the earlier one, so
// both flags are checked in both orders.
TEST(CommandLine, TheLaterOfBinaryAndTextWins) {
  EXPECT_TRUE(ParseCommandLine({"--binary", "--text", "a", "b"}).inputs.text);
  EXPECT_FALSE(ParseCommandLine({"--binary", "--text", "a", "b"}).inputs.binary);
  EXPECT_TRUE(ParseCommandLine({"--text", "--binary", "a", "b"}).inputs.binary);
  EXPECT_FALSE(ParseCommandLine({"--text", "--binary", "a", "b"}).inputs.text);
  EXPECT_TRUE(ParseCommandLine({"--binary", "-a", "a", "b"}).inputs.text);
}

// What a parse gave, as one line: the options set, then the places.
std::string Describe(const CommandLine& line) {
  // An error hides everything else, so rows that expect one say nothing about options or places
  // read before it.
  if (!line.error.empty()) return "error: " + line.error;
  const auto& in = line.inputs;
  std::string d;
  // The names come out in the order of these calls, not in that of the arguments. An expected
  // string must follow this order, each name with one blank after it.
  auto add = [&](bool set, const std::string& name) {
    if (set) d += name + " ";
  };
  add(in.subFolder, "sub");
  add(in.ignoreCase, "case");
  add(in.ignoreSpace, "space");
  add(in.ignoreComment, "comment");
  add(in.text, "text");
  add(in.binary, "binary");
  add(line.quiet, "quiet");
  // Auto adds nothing, so a row that ends in Auto, such as "--color=always" followed by
  // "--color=auto", expects just "a|b".
  add(line.colour == ColourWhen::Never, "never");
  add(line.colour == ColourWhen::Always, "always");
  add(line.help, "help");
  // Goes by the flag and not by the text, so that "--output=" with an empty value still shows, as
  // "output= ".
  add(line.outputGiven, "output=" + in.outputBox);
  // An option given its default value cannot be seen here: "--types" with "*.*" would leave no
  // trace.
  add(in.fileTypes != "*.*", "types=" + in.fileTypes);
  add(in.commentMarker != "/", "marker=" + in.commentMarker);
  add(in.sameLineText != "7", "same=" + in.sameLineText);
  add(in.newFiles, "new");
  // Repeated patterns are listed in the order they were given, which lets a row check that order.
  for (const std::string& pattern : in.exclusions) d += "exclude=" + pattern + " ";
  for (const std::string& file : line.exclusionFiles) d += "exclude-from=" + file + " ";
  // The bar is there even when both places are empty, so "--help" alone gives "help |".
  return d + in.place1 + "|" + in.place2;
}

// One row: the name becomes part of the test's name, the arguments go to the parser without a
// program name in front.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  std::string expected;  // Describe() of the result
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Shared by all the suites below; the prefix of each keeps equal row names apart, such as "q"
// under ShortOptions and under Abbreviations.
class ParseTable : public testing::TestWithParam<ParseCase> {};

// Compares one string, so a failure shows the whole parse and not a single field.
TEST_P(ParseTable, Gives) { EXPECT_EQ(Describe(ParseCommandLine(GetParam().args)), GetParam().expected); }

// In a cluster, "o" takes whatever is left as its value: "-roi" sets sub and then output to "i",
// so ignoring case stays off. In "-rio" nothing is left, and the next argument becomes the value.
// Names must be unique within a suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ShortOptions, ParseTable,
    testing::Values(ParseCase{"r", {"-r", "a", "b"}, "sub a|b"}, ParseCase{"i", {"-i", "a", "b"}, "case a|b"},
                    ParseCase{"w", {"-w", "a", "b"}, "space a|b"}, ParseCase{"a", {"-a", "a", "b"}, "text a|b"},
                    ParseCase{"q", {"-q", "a", "b"}, "quiet a|b"},
                    ParseCase{"oSeparate", {"-o", "out.txt", "a", "b"}, "output=out.txt a|b"},
                    ParseCase{"oJoined", {"-oout.txt", "a", "b"}, "output=out.txt a|b"},
                    // A value that looks like an option is still the value.
                    ParseCase{"oTakesADash", {"-o", "-r", "a", "b"}, "output=-r a|b"},
                    ParseCase{"cluster", {"-riwaq", "a", "b"}, "sub case space text quiet a|b"},
                    ParseCase{"clusterEndingInO", {"-rio", "out.txt", "a", "b"}, "sub case output=out.txt a|b"},
                    ParseCase{"clusterWithJoinedValue", {"-roi", "a", "b"}, "sub output=i a|b"},
                    ParseCase{"afterTheOperands", {"a", "b", "-ri"}, "sub case a|b"},
                    ParseCase{"betweenTheOperands", {"a", "-w", "b"}, "space a|b"}),
    [](const auto& info) { return std::string(info.param.name); });

// "--color" alone means auto and overrides an earlier "--color=never". "--help" is accepted
// without places, where other command lines report a missing operand.
INSTANTIATE_TEST_SUITE_P(LongOptions, ParseTable,
                         testing::Values(ParseCase{"recursive", {"--recursive", "a", "b"}, "sub a|b"},
                                         ParseCase{"quiet", {"--quiet", "a", "b"}, "quiet a|b"},
                                         ParseCase{"outputJoined", {"--output=o.txt", "a", "b"}, "output=o.txt a|b"},
                                         ParseCase{"emptyOutput", {"--output=", "a", "b"}, "output= a|b"},
                                         ParseCase{"colorAlone", {"--color=never", "--color", "a", "b"}, "a|b"},
                                         ParseCase{"colorAlways", {"--color=always", "a", "b"}, "always a|b"},
                                         ParseCase{"colorNever", {"--color=never", "a", "b"}, "never a|b"},
                                         ParseCase{"colorAuto", {"--color=always", "--color=auto", "a", "b"}, "a|b"},
                                         // --color takes its value only after "=".
                                         ParseCase{"colorNextIsAnOperand", {"--color", "always", "b"}, "always|b"},
                                         ParseCase{"help", {"--help"}, "help |"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long name may be cut short as long as one option remains. "--su" is enough because
// "--same-line" differs at the second letter, while "--col" and "--com" need three letters to tell
// the colour from the comment marker.
INSTANTIATE_TEST_SUITE_P(Abbreviations, ParseTable,
                         testing::Values(ParseCase{"out", {"--out", "o.txt", "a", "b"}, "output=o.txt a|b"},
                                         ParseCase{"outJoined", {"--out=o.txt", "a", "b"}, "output=o.txt a|b"},
                                         ParseCase{"rec", {"--rec", "a", "b"}, "sub a|b"},
                                         ParseCase{"su", {"--su", "a", "b"}, "sub a|b"},
                                         ParseCase{"te", {"--te", "a", "b"}, "text a|b"},
                                         ParseCase{"ty", {"--ty", "*.c", "a", "b"}, "types=*.c a|b"},
                                         ParseCase{"ignoreSp", {"--ignore-sp", "a", "b"}, "space a|b"},
                                         ParseCase{"ignoreCo", {"--ignore-co", "a", "b"}, "comment a|b"},
                                         ParseCase{"com", {"--com=#", "a", "b"}, "marker=# a|b"},
                                         ParseCase{"sa", {"--sa", "3", "a", "b"}, "same=3 a|b"},
                                         ParseCase{"col", {"--col=always", "a", "b"}, "always a|b"},
                                         ParseCase{"q", {"--q", "a", "b"}, "quiet a|b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// After "--" everything is a place, even "-r". In "a -- b -r" the places are a and b, so "-r" is
// the third operand and is reported as extra. A lone "-" is an operand too, and may be given for
// both places.
INSTANTIATE_TEST_SUITE_P(
    Operands, ParseTable,
    testing::Values(ParseCase{"doubleDashEndsOptions", {"--", "-r", "--sub"}, "-r|--sub"},
                    ParseCase{"optionsBeforeDoubleDash", {"-i", "--", "-w", "b"}, "case -w|b"},
                    ParseCase{"dashIsAnOperand", {"-", "b"}, "-|b"},
                    ParseCase{"dashBothSides", {"-r", "-", "-"}, "sub -|-"},
                    ParseCase{"missing", {"a"}, "error: missing operand"},
                    ParseCase{"none", {}, "error: missing operand"},
                    ParseCase{"extra", {"a", "b", "c"}, "error: c: extra operand"},
                    ParseCase{"extraAfterDoubleDash", {"a", "--", "b", "-r"}, "error: -r: extra operand"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages name just the option at fault: "--s=1" is reported as "--s", and "-rz" as "-z". An
// abbreviation is reported as typed, so "--rec=1" gives "--rec" and not the full name. The rows
// for new files and exclusions stand here as well, and most of those parse without an error.
INSTANTIATE_TEST_SUITE_P(
    WrongOptions, ParseTable,
    testing::Values(
        ParseCase{"ambiguousIgn",
                  {"--ign", "a", "b"},
                  "error: --ign: ambiguous option; it could be --ignore-case, --ignore-space or --ignore-comment"},
        ParseCase{"ambiguousWithValue",
                  {"--s=1", "a", "b"},
                  "error: --s: ambiguous option; it could be --sub or --same-line"},
        ParseCase{"ambiguousCo",
                  {"a", "--co", "b"},
                  "error: --co: ambiguous option; it could be --comment-marker or --color"},
        ParseCase{"newFilesShort", {"-Nr", "a", "b"}, "sub new a|b"},
        ParseCase{"newFilesLong", {"a", "--new-files", "b"}, "new a|b"},
        ParseCase{"exclusionsRepeatInOrder",
                  {"-x*.o", "--exclude", "build", "--exclude=.git", "-rx", "tmp", "a", "b"},
                  "sub exclude=*.o exclude=build exclude=.git exclude=tmp a|b"},
        ParseCase{"exclusionFilesAreKeptForLater",
                  {"--exclude-from=one", "a", "--exclude-from", "two", "b"},
                  "exclude-from=one exclude-from=two a|b"},
        ParseCase{"exclusionNeedsAValue", {"a", "b", "-x"}, "error: -x: option needs a value"},
        ParseCase{"unknownLong", {"--bogus", "a", "b"}, "error: --bogus: unrecognized option"},
        ParseCase{"unknownLongWithValue", {"a", "b", "--bogus=1"}, "error: --bogus: unrecognized option"},
        ParseCase{"longerThanAnyOption", {"--subs", "a", "b"}, "error: --subs: unrecognized option"},
        ParseCase{"emptyName", {"--=x", "a", "b"}, "error: --=x: unrecognized option"},
        ParseCase{"unknownShort", {"-z", "a", "b"}, "error: -z: unrecognized option"},
        ParseCase{"noShortForBinary", {"-b", "a", "b"}, "error: -b: unrecognized option"},
        ParseCase{"unknownEndsCluster", {"-rz", "a", "b"}, "error: -z: unrecognized option"},
        // getopt has not yet moved past "-zr" here, so the previous argument
        // must not be taken for the wrong one.
        ParseCase{"unknownStartsCluster", {"--sub", "-zr", "a", "b"}, "error: -z: unrecognized option"},
        ParseCase{"flagGivenAValue", {"--sub=1", "a", "b"}, "error: --sub: option takes no value"},
        ParseCase{"abbreviatedFlagGivenAValue", {"--rec=1", "a", "b"}, "error: --rec: option takes no value"},
        ParseCase{"longWithoutValue", {"a", "b", "--output"}, "error: --output: option needs a value"},
        ParseCase{"abbreviationWithoutValue", {"a", "b", "--out"}, "error: --out: option needs a value"},
        ParseCase{"shortWithoutValue", {"a", "b", "-o"}, "error: -o: option needs a value"},
        ParseCase{"clusterWithoutValue", {"a", "b", "-ro"}, "error: -o: option needs a value"},
        ParseCase{"colorUnknown",
                  {"--color=blue", "a", "b"},
                  "error: --color: invalid argument 'blue' (never, always or auto)"},
        ParseCase{"colorEmpty", {"--color=", "a", "b"}, "error: --color: invalid argument '' (never, always or auto)"},
        ParseCase{"colorIsExact",
                  {"--color=Always", "a", "b"},
                  "error: --color: invalid argument 'Always' (never, always or auto)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, EachParseStartsAfresh) {
  // A parse that stopped inside a cluster, or with options after the
  // operands, leaves nothing behind for the next one.
  EXPECT_NE(ParseCommandLine({"-rzi", "a", "b"}).error, "");
  // The parse before stopped at "z" with "i" still unread in the cluster. Were that position kept,
  // this one could begin in the middle of the old argument; "case" must not appear.
  EXPECT_EQ(Describe(ParseCommandLine({"-w", "a", "b"})), "space a|b");
  // Fails on the third operand while an option still follows the operands, the other way to leave
  // getopt with a position of its own.
  EXPECT_NE(ParseCommandLine({"a", "b", "c", "-r"}).error, "");
  EXPECT_EQ(Describe(ParseCommandLine({"x", "y"})), "x|y");
  // Sets a flag on purpose, so that the last parse can show that "quiet" does not carry over into
  // it.
  EXPECT_EQ(Describe(ParseCommandLine({"-q", "x", "y"})), "quiet x|y");
  EXPECT_EQ(Describe(ParseCommandLine({"x", "y"})), "x|y");
}

}  // namespace
}  // namespace veltrane::cli
