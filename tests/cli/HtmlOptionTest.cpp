// --html: the report page of the run's output file, written after the run;
// a place it cannot be written is refused before the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CliInTree.h"
#include "TempTree.h"
#include "platform/FileSystem.h"

namespace veltrane {
namespace {

class HtmlOptionTest : public clitest::CliInTree {
 protected:
  // GoogleTest calls this before each test. The folders a and b hold one differing and one equal
  // pair, x1.txt and x2.txt serve the runs on two files, and the empty folder is a place where no
  // report file can be written.
  void SetUp() override {
    tree.Add({{"a/x.txt", "one\ntwo\n"},
              {"b/x.txt", "one\n2\n"},
              {"a/s.txt", "s\n"},
              {"b/s.txt", "s\n"},
              {"x1.txt", "1\n"},
              {"x2.txt", "2\n"},
              {"folder/", ""}});
  }
};

TEST_F(HtmlOptionTest, WritesThePageOfTheRunAfterIt) {
  const auto result = Cli({"-q", "-o", "out.txt", "--html", "report.html", "a", "b"});
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  // -q also silences the line of counts, so any text here would be an unexpected message.
  EXPECT_EQ(result.err, "");
  const std::string page = testsupport::ReadFile(tree.Path("report.html"));
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  // One row for each of the two pairs. The equal pair is counted too, although it has no
  // differences to show.
  EXPECT_NE(page.find("<tr><th>Different</th><td>1</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><th>Same</th><td>1</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"r\">-<del>two</del></span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"p\">out.txt</span>"), std::string::npos);
  // Written again over the old page.
  EXPECT_EQ(Cli({"-q", "-o", "out.txt", "--html=report.html", "a/s.txt", "b/s.txt"}).exitStatus, 0);
  // The second run compares an equal pair, so this text can come only from a page made anew from
  // the new records.
  EXPECT_NE(testsupport::ReadFile(tree.Path("report.html")).find("<p>No differences.</p>"), std::string::npos);
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // a part of what standard error says, paths as given
};

// GoogleTest finds this by the type of its argument and then shows the case's name in its
// messages, not the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class HtmlOptionRefused : public HtmlOptionTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(HtmlOptionRefused, BeforeTheRun) {
  // Each case gives its whole command line, because the place of the report file must clash with
  // different operands.
  const auto result = Cli(GetParam().args);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  // No run: no output file, the compared files as they were.
  EXPECT_FALSE(platform::FileExists(tree.Path("out.txt")));
  // x1.txt is itself the requested report file in one case, so its old content shows that nothing
  // was written over it.
  EXPECT_EQ(testsupport::ReadFile(tree.Path("x1.txt")), "1\n");
  EXPECT_EQ(testsupport::ReadFile(tree.Path("b/x.txt")), "one\n2\n");
}

// The clash is found by place and not by spelling: "./x2.txt" is caught as x2.txt. For "./out.txt"
// it must be found before the output file exists, since no run has made one yet. A report inside a
// compared folder is refused as well, even under a new name such as b/r.html.
INSTANTIATE_TEST_SUITE_P(
    Places, HtmlOptionRefused,
    testing::Values(
        RefusedCase{"AtAComparedFile",
                    {"-o", "out.txt", "--html", "x1.txt", "x1.txt", "x2.txt"},
                    "The report file x1.txt is the compared file x1.txt. Choose another report file."},
        RefusedCase{"AtTheSecondComparedFile",
                    {"-o", "out.txt", "--html", "./x2.txt", "x1.txt", "x2.txt"},
                    "The report file ./x2.txt is the compared file x2.txt."},
        RefusedCase{"InTheSecondFolder",
                    {"-o", "out.txt", "--html", "b/r.html", "a", "b"},
                    "The report file b/r.html lies in the second folder b"},
        RefusedCase{"AtTheOutputFile",
                    {"-o", "out.txt", "--html", "./out.txt", "a", "b"},
                    "The report file ./out.txt is the output file it is made of."},
        RefusedCase{"InAMissingFolder",
                    {"-o", "out.txt", "--html", "no/such/r.html", "a", "b"},
                    "no/such/r.html: cannot write the report: No such file or directory"},
        RefusedCase{"AtAFolder", {"-o", "out.txt", "--html", "folder", "a", "b"}, "folder: cannot write the report: "},
        RefusedCase{"WithoutAName", {"-o", "out.txt", "--html=", "a", "b"}, "--html: needs a file name"}),
    [](const auto& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// The page is built by reading the output file after the run, and a device gives nothing back, so
// the run must not start. The device path and the link in the next test are why these two are left
// out on Windows.
TEST_F(HtmlOptionTest, AnOutputThatCannotBeReadBackIsRefusedBeforeTheRun) {
  const auto result = Cli({"-o", "/dev/null", "--html", "r.html", "a", "b"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("/dev/null: not a regular file, so --html cannot read it back"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(platform::FileExists(tree.Path("r.html")));
}

TEST_F(HtmlOptionTest, ALinkAtTheReportsNameIsReplacedNeverWrittenThrough) {
  tree.Add("target.txt", "keep me\n");
  ASSERT_EQ(::symlink(tree.Path("target.txt").c_str(), tree.Path("r.html").c_str()), 0);
  // The status is 1 because a and b differ; the link at the report's name causes no trouble.
  EXPECT_EQ(Cli({"-q", "-o", "out.txt", "--html", "r.html", "a", "b"}).exitStatus, 1);
  EXPECT_EQ(testsupport::ReadFile(tree.Path("target.txt")), "keep me\n");
  // With false the name itself is looked at and not what it leads to. While r.html is a link the
  // two identities differ, as one is the link and the other target.txt; they agree once a regular
  // file has taken its place.
  EXPECT_EQ(platform::IdentityOf(tree.Path("r.html"), false), platform::IdentityOf(tree.Path("r.html")));
  EXPECT_TRUE(testsupport::ReadFile(tree.Path("r.html")).starts_with("<!DOCTYPE html>"));
}
#endif

}  // namespace
}  // namespace veltrane
