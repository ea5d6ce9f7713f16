// Results of MatchPair: open failures, text and binary verdicts, options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "PosixOnWindows.h"
#include "veltrane/engine.h"

using engine_test::MatchContents;
using engine_test::MatchPaths;
using engine_test::TempDir;

namespace {

// Checks the number MatchPair returns: 0 for same, 1 or 2 when that file cannot be opened, 3 for
// different. Three tables drive the parameterised suites: file contents in both modes, kinds of
// directory entry, and option texts in text mode. Contents go through MatchContents, which is
// given the folder to work in, while entries made beforehand go through MatchPaths. Single tests
// call MatchPair itself where a helper does not fit, for a null option text or a run in a child
// with fewer rights. The last test covers the version text.
struct ContentCase {
  const char* name;
  std::string content1;
  std::string content2;
  int32_t text;    // expected result in text mode
  int32_t binary;  // expected result in binary mode
};

class ContentVerdict : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentVerdict, TextAndBinaryModes) {
  const ContentCase& c = GetParam();
  TempDir dir;
  EXPECT_EQ(MatchContents(dir, c.content1, c.content2, "", 0).result, c.text) << "text mode";
  EXPECT_EQ(MatchContents(dir, c.content1, c.content2, "", 1).result, c.binary) << "binary mode";
}

// The length of 8 is needed because the text holds zero bytes, at which a plain literal would end.
// The two strings differ only at offset 6, after earlier zeros, so a comparison that stopped at
// the first zero would call them the same.
const std::string kNul("a\0b\nc\0\0\n", 8);
const std::string kNulOther("a\0b\nc\0\1\n", 8);

// Text mode passes over two things that binary mode reports: a carriage return directly before a
// line feed, and a missing final line feed. That is why "a\nb" against "a\nb\n" expects 0 and 3. A
// carriage return anywhere else is content, even at the very end of the file, so "a\r" and "a"
// differ in both modes.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentVerdict,
    ::testing::Values(
        ContentCase{"equal", "one\ntwo\n", "one\ntwo\n", 0, 0},
        ContentCase{"different", "one\ntwo\n", "one\n2\n", 3, 3}, ContentCase{"both_empty", "", "", 0, 0},
        ContentCase{"empty_and_not", "", "x\n", 3, 3}, ContentCase{"not_and_empty", "x", "", 3, 3},
        ContentCase{"one_byte_same", "x", "x", 0, 0}, ContentCase{"one_byte_differs", "x", "y", 3, 3},
        ContentCase{"no_final_newline_both", "a\nb", "a\nb", 0, 0},
        ContentCase{"no_final_newline_one_side", "a\nb", "a\nb\n", 0, 3},
        ContentCase{"crlf_vs_lf", "a\r\nb\r\n", "a\nb\n", 0, 3},
        ContentCase{"crlf_vs_lf_with_change", "a\r\nb\r\n", "a\nc\n", 3, 3},
        ContentCase{"lone_cr_is_content", "a\rb\n", "ab\n", 3, 3}, ContentCase{"cr_not_before_lf", "a\r", "a", 3, 3},
        ContentCase{"nul_bytes_same", kNul, kNul, 0, 0}, ContentCase{"nul_bytes_differ", kNul, kNulOther, 3, 3},
        ContentCase{"extra_empty_line", "a\n", "a\n\n", 3, 3}, ContentCase{"lines_swapped", "a\nb\n", "b\na\n", 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Open failures: file 1 is checked first; FIFOs are refused without hanging.
struct OpenCase {
  const char* name;
  const char* file1;  // "file", "missing", "folder", "fifo"
  const char* file2;
  int32_t result;
};

class OpenVerdict : public ::testing::TestWithParam<OpenCase> {};

// The kind "missing" matches no branch, so the path comes back with nothing at it. An unknown kind
// would do the same, so a misspelt one in the table acts as a missing file.
std::string MakeEntry(const TempDir& dir, const std::string& kind, const std::string& name) {
  std::string path = dir.Path(name);
  if (kind == "file") engine_test::WriteFile(path, "content\n");
  if (kind == "folder") ::mkdir(path.c_str(), 0755);
  // Nothing ever opens the other end of this FIFO, so a plain blocking open for reading would wait
  // forever.
  if (kind == "fifo") ::mkfifo(path.c_str(), 0644);
  return path;
}

TEST_P(OpenVerdict, BothModes) {
  const OpenCase& c = GetParam();
  if (std::string(c.file1) == "fifo" || std::string(c.file2) == "fifo")
    VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs in the file system");
  TempDir dir;
  std::string path1 = MakeEntry(dir, c.file1, "one");
  std::string path2 = MakeEntry(dir, c.file2, "two");
  for (int32_t mode : {0, 1}) {
    auto outcome = MatchPaths(path1, path2, dir.Path("out.txt"), "", mode);
    EXPECT_EQ(outcome.result, c.result) << "mode " << mode;
    // The table expects only 1 or 2, so anything other than 1 means file 2 here. A row expecting 0
    // or 3 would need another check.
    EXPECT_NE(outcome.record.find(c.result == 1 ? "=== File1 Open Err." : "=== File2 Open Err."), std::string::npos)
        << outcome.record;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OpenVerdict,
                         ::testing::Values(OpenCase{"missing1", "missing", "file", 1},
                                           OpenCase{"missing2", "file", "missing", 2},
                                           OpenCase{"both_missing", "missing", "missing", 1},
                                           OpenCase{"folder1", "folder", "file", 1},
                                           OpenCase{"folder2", "file", "folder", 2},
                                           OpenCase{"fifo1", "fifo", "file", 1}, OpenCase{"fifo2", "file", "fifo", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Carries the arguments of one MatchPair call through the single void pointer that RunUnprivileged
// hands on.
struct PathPair {
  std::string path1, path2, output;
};

// Has the plain function form RunUnprivileged takes; the verdict travels back as its return value,
// which the test compares.
int MatchInChild(void* context) {
  auto* paths = static_cast<PathPair*>(context);
  return MatchPair(paths->path1.c_str(), paths->path2.c_str(), paths->output.c_str(), "", 0, 7);
}

// Permission bits do not stop a superuser from reading, so the match runs with fewer rights and
// gives the same verdict when the tests run as root. Output goes to /dev/null, so the child needs
// no right to create a file in the folder.
TEST(OpenVerdict, UnreadableFileIsAnOpenError) {
  VELTRANE_SKIP_ON_WINDOWS("Windows has no permission bits that deny reading to the owner");
  TempDir dir;
  PathPair paths{dir.Write("one", "a\n"), dir.Write("two", "a\n"), "/dev/null"};
  ::chmod(paths.path1.c_str(), 0644);
  ::chmod(paths.path2.c_str(), 0);
  // Only file 2 is closed to reading at this point, hence 2.
  EXPECT_EQ(engine_test::RunUnprivileged(MatchInChild, &paths), 2);
  ::chmod(paths.path1.c_str(), 0);
  // Now both files are closed, and file 1, checked first, decides the result.
  EXPECT_EQ(engine_test::RunUnprivileged(MatchInChild, &paths), 1);
}

// A link must be followed to its content, not refused as something other than a regular file. The
// second call goes further and gives one path for both sides, in binary mode.
TEST(OpenVerdict, SameFileUnderTwoNamesIsSame) {
  TempDir dir;
  std::string path = dir.Write("one", "a\nb\n");
#if defined(_WIN32)
  // Symbolic links need a privilege there; a hard link is a second name too.
  ASSERT_EQ(::link(path.c_str(), dir.Path("link").c_str()), 0);
#else
  ASSERT_EQ(::symlink(path.c_str(), dir.Path("link").c_str()), 0);
#endif
  EXPECT_EQ(MatchPaths(path, dir.Path("link"), dir.Path("out.txt"), "", 0).result, 0);
  EXPECT_EQ(MatchPaths(path, path, dir.Path("out.txt"), "", 1).result, 0);
}

// Options read letter by letter.
struct OptionCase {
  const char* name;
  // "u" ignores case, "s" ignores spaces and tabs, and "c" takes the whole rest of the text as the
  // comment marker, less its trailing blanks. So "c" has to come last: in "cus" the marker is
  // "us", and neither letter acts as an option.
  std::string options;
  std::string content1;
  std::string content2;
  int32_t result;
};

class OptionVerdict : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionVerdict, TextMode) {
  const OptionCase& c = GetParam();
  TempDir dir;
  EXPECT_EQ(MatchContents(dir, c.content1, c.content2, c.options, 0).result, c.result);
}

// Options work together: under "usc//" the line "  Foo(1); // a" loses its comment, blanks and
// capitals and equals "foo( 1 );//b", while "// gone" drops out whole. A line holding only a
// comment is dropped, but an empty line still counts. Case folding covers ASCII letters alone. The
// symbol rows guard its limits: '[' and '{' or '@' and '`' are as far apart as a capital and its
// small letter, yet must stay different. The long lines repeat the short cases at greater length.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionVerdict,
    ::testing::Values(OptionCase{"case_differs_plain", "", "Hello\n", "hello\n", 3},
                      OptionCase{"case_ignored", "u", "Hello World\n", "hELLO wORLD\n", 0},
                      OptionCase{"case_ignored_ascii_only", "u", "\xc3\x84\n", "\xc3\xa4\n", 3},
                      OptionCase{"case_ignored_still_different", "u", "abc\n", "abd\n", 3},
                      OptionCase{"blanks_differ_plain", "", "a b\n", "ab\n", 3},
                      OptionCase{"blanks_ignored", "s", "a  b\tc \n", "abc\n", 0},
                      OptionCase{"leading_trailing_blanks_ignored", "s", "  x = 1;\t\n", "x=1;\n", 0},
                      OptionCase{"blank_lines_still_count", "s", "a\n\nb\n", "a\nb\n", 3},
                      OptionCase{"blanks_ignored_not_letters", "s", "a b\n", "a c\n", 3},
                      OptionCase{"comment_tail_ignored", "c//", "x = 1; // one\n", "x = 1; // uno\n", 0},
                      OptionCase{"comment_code_still_compared", "c//", "x = 1; // one\n", "x = 2; // one\n", 3},
                      OptionCase{"comment_only_line_dropped", "c//", "a\n// note\nb\n", "a\nb\n", 0},
                      OptionCase{"indented_comment_line_dropped", "c#", "a\n   \t# note\nb\n", "a\nb\n", 0},
                      OptionCase{"comment_line_dropped_other_side", "c#", "a\nb\n", "# x\na\n# y\nb\n# z\n", 0},
                      OptionCase{"empty_line_is_not_comment", "c#", "a\n\nb\n", "a\nb\n", 3},
                      OptionCase{"marker_trailing_blanks_removed", "c#  ", "a # x\n", "a # y\n", 0},
                      OptionCase{"marker_several_chars", "cREM", "x REM one\n", "x REM two\n", 0},
                      OptionCase{"marker_is_rest_of_text", "cus", "a us x\n", "a us y\n", 0},
                      OptionCase{"letters_after_marker_not_options", "cus", "A\n", "a\n", 3},
                      OptionCase{"empty_marker_no_comment_handling", "c", "a\n", "a\n", 0},
                      OptionCase{"empty_marker_text_compared", "c  ", "a // x\n", "a // y\n", 3},
                      OptionCase{"all_three", "usc//", "  Foo(1); // a\n// gone\n", "foo( 1 );//b\n", 0},
                      OptionCase{"all_three_different", "usc//", "Foo(1);\n", "foo(2);\n", 3},
                      OptionCase{"two_blanks_forced_text", "  ", "a\r\n", "a\n", 0},
                      OptionCase{"two_blanks_still_compares", "  ", "a\n", "b\n", 3},
                      OptionCase{"t_and_b_passed_over", "tbxyz", "a\n", "a\r\n", 0},
                      OptionCase{"unknown_letters_passed_over", "qu", "A\n", "a\n", 0},
                      OptionCase{"options_with_crlf", "u", "A\r\nB\r\n", "a\nb\n", 0},
                      OptionCase{"options_no_final_newline", "s", "a b", "ab\n", 0},
                      OptionCase{"case_long_line", "u", "THE QUICK BROWN FOX JUMPS OVER [@Z`az{] 123\n",
                                 "the quick brown fox jumps over [@z`az{] 123\n", 0},
                      OptionCase{"case_long_line_keeps_symbols", "u", "[@]`{}-_^~\\ ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
                                 "{`}@[]-_^~\\ abcdefghijklmnopqrstuvwxyz\n", 3},
                      OptionCase{"blanks_long_line", "s", "\t  for (size_t i = 0;   i < count;  ++i) {  \n",
                                 "for(size_t i=0;i<count;++i){\n", 0},
                      OptionCase{"blanks_long_line_still_different", "s", "for (size_t i = 0; i < count; ++i) {\n",
                                 "for (size_t j = 0; j < count; ++j) {\n", 3},
                      OptionCase{"case_and_blanks_long_line", "us", "  Return Value_Of(Entry ,  Table[12]) ;\n",
                                 "return value_of(entry,table[12]);\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both pairs would be the same in text mode with these options; in binary mode the bytes alone
// decide.
TEST(OptionVerdict, OptionsDoNotApplyInBinaryMode) {
  TempDir dir;
  EXPECT_EQ(MatchContents(dir, "A\n", "a\n", "u", 1).result, 3);
  EXPECT_EQ(MatchContents(dir, "a b\n", "ab\n", "s", 1).result, 3);
}

// Calls MatchPair directly, since a std::string option text could not carry the null pointer.
TEST(OptionVerdict, NullOptionTextIsEmpty) {
  TempDir dir;
  std::string path1 = dir.Write("one", "a\n");
  std::string path2 = dir.Write("two", "a\n");
  EXPECT_EQ(MatchPair(path1.c_str(), path2.c_str(), dir.Path("out").c_str(), nullptr, 0, 7), 0);
}

TEST(Version, DllVerWritesNulEndedText) {
  char buffer[256];
  // Filling the buffer first means a zero byte after the text can only come from DllVer; on a
  // zeroed buffer a missing one would go unnoticed.
  std::memset(buffer, 'x', sizeof buffer);
  int32_t length = DllVer(buffer);
  EXPECT_STREQ(buffer, "Veltrane engine 1.0");
  // The returned length leaves out the closing zero byte: 19 characters, 20 bytes written.
  EXPECT_EQ(length, 19);
}

}  // namespace
