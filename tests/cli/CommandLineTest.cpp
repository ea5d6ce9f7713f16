#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace veltrane::cli {
namespace {

TEST(CommandLine, OptionsStandForTheControls) {
  const CommandLine line =
      ParseCommandLine({"--sub", "--types", "*.c *.h", "--ignore-case", "--ignore-space", "--ignore-comment",
                        "--comment-marker=#", "--same-line", "3", "--output", "out.txt", "a/", "b/"});
  ASSERT_EQ(line.error, "");
  const auto& in = line.inputs;
  EXPECT_TRUE(in.subFolder && in.ignoreCase && in.ignoreSpace && in.ignoreComment);
  EXPECT_EQ(in.fileTypes, "*.c *.h");
  EXPECT_EQ(in.commentMarker, "#");
  EXPECT_EQ(in.sameLineText, "3");
  EXPECT_EQ(in.outputBox, "out.txt");
  EXPECT_TRUE(line.outputGiven);
  EXPECT_EQ(in.place1, "a/");
  EXPECT_EQ(in.place2, "b/");
}

TEST(CommandLine, DefaultsAreTheWindowsInitialValues) {
  const CommandLine line = ParseCommandLine({"a", "b"});
  EXPECT_EQ(line.inputs.fileTypes, "*.*");
  EXPECT_EQ(line.inputs.commentMarker, "/");
  EXPECT_EQ(line.inputs.sameLineText, "7");
  EXPECT_FALSE(line.outputGiven);
}

TEST(CommandLine, TheLaterOfBinaryAndTextWins) {
  EXPECT_TRUE(ParseCommandLine({"--binary", "--text", "a", "b"}).inputs.text);
  EXPECT_FALSE(ParseCommandLine({"--binary", "--text", "a", "b"}).inputs.binary);
  EXPECT_TRUE(ParseCommandLine({"--text", "--binary", "a", "b"}).inputs.binary);
  EXPECT_FALSE(ParseCommandLine({"--text", "--binary", "a", "b"}).inputs.text);
}

TEST(CommandLine, WrongArgumentsAreErrors) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"a"}, {}, {"a", "b", "c"}, {"--bogus", "a", "b"}, {"--output"}, {"--sub=1", "a", "b"}})
    EXPECT_NE(ParseCommandLine(args).error, "") << args.size();
  EXPECT_EQ(ParseCommandLine({"--", "--sub", "b"}).inputs.place1, "--sub");
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

}  // namespace
}  // namespace veltrane::cli
