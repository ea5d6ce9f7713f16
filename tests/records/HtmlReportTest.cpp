// The HTML report of an output file: escaping of every name and line, the
// counts, the folder tree and the records as shown, written in pieces; and
// the page as a real browser reads it (headless Chromium).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "RecordFiles.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/FileSystem.h"
#include "platform/ReadOnlyFile.h"
#include "records/HtmlReport.h"

namespace veltrane::records {
namespace {

// text is a std::string and not a C string, because one of the rows contains a zero byte.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

// Shows the row's name in googletest's output in place of raw text with control characters.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class HtmlEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HtmlEscaping, LeavesNoMarkupAndNoControl) {
  // AppendHtmlEscaped adds to what is there, so out has to start empty for the comparison.
  std::string out;
  AppendHtmlEscaped(out, GetParam().text);
  EXPECT_EQ(out, GetParam().escaped);
}

// A control below 0x20 becomes the picture at U+2400 plus its code: a line feed, 0x0A, gives
// U+240A, the bytes e2 90 8a. Tab stays as it is. Controls from 0x80 on and direction overrides
// are spelled out, as in <U+202E>, with the angle brackets escaped. Each byte of a malformed
// sequence gives one replacement character, so the surrogate's three bytes give three. The
// expected text is split into several literals because a hex escape would swallow a following b, c
// or d.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlEscaping,
    ::testing::Values(EscapeCase{"markup", "<a href=\"x\" title='y'>&amp;</a>",
                                 "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;"},
                      EscapeCase{"plain_and_utf8", "caf\xc3\xa9 \xe2\x82\xac\tok", "caf\xc3\xa9 \xe2\x82\xac\tok"},
                      EscapeCase{"c0_as_pictures", std::string("a\0b\nc\rd\x1b", 8),
                                 "a\xe2\x90\x80"
                                 "b\xe2\x90\x8a"
                                 "c\xe2\x90\x8d"
                                 "d\xe2\x90\x9b"},
                      EscapeCase{"delete", "x\x7fy", "x\xe2\x90\xa1y"},
                      EscapeCase{"c1_named", "a\xc2\x9b[31m", "a&lt;U+009B&gt;[31m"},
                      EscapeCase{"bidi_override_named", "abc\xe2\x80\xaetxt.exe", "abc&lt;U+202E&gt;txt.exe"},
                      EscapeCase{"invalid_bytes", "a\xff\xfe", "a\xef\xbf\xbd\xef\xbf\xbd"},
                      EscapeCase{"truncated_sequence", "a\xc3", "a\xef\xbf\xbd"},
                      EscapeCase{"overlong_slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
                      EscapeCase{"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

std::size_t CountOf(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  // Counts hits that do not overlap, as the search goes on behind the last one. piece must not be
  // empty: it would be found at the same place forever.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

#if !defined(_WIN32)
// A run of the real command line over a tree with hostile names and lines
// (names Windows does not allow: < > and control characters).
class HtmlReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five pairs differ (words, crlf, the script name, b.dat and the one with the escape), one
    // file is in A only, and one pair is the same; the counts in the tests rest on this. The slash
    // in "</script>" separates folders, so that name is really a folder "<script>alert(1)<" with a
    // file "script>.txt" in it. The b.dat contents are given with a length because they begin with
    // a zero byte.
    tree.Add(
        {{"A/same.txt", "s\n"},
         {"B/same.txt", "s\n"},
         {"A/words.txt", "keep\nthe quick brown fox\nend\n"},
         {"B/words.txt", "keep\nthe slow brown fox\nend\n"},
         {"A/crlf.txt", "one\r\ntwo\n"},
         {"B/crlf.txt", "one\nTWO\n"},
         {"A/sub/<script>alert(1)</script>.txt", "plain\n"},
         {"B/sub/<script>alert(1)</script>.txt", "<img src=x onerror=alert(1)>\n</pre><script>alert(2)</script>\n"},
         {"A/sub/only-in-a.txt", "a\n"},
         {"A/bin/b.dat", std::string("\x00\x01\x02", 3)},
         {"B/bin/b.dat", std::string("\x00\x09\x02", 3)},
         {"A/ctl/a\x1b[31mb\nc.txt", "1\n"},
         {"B/ctl/a\x1b[31mb\nc.txt", "2\n"}});
  }

  // Runs the command line in the tree with --html and reads the page back.
  std::string Report(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"-q", "-r", "-o", "out.txt", "--html", "report.html"};
    args.insert(args.end(), more.begin(), more.end());
    // The two places go last, behind any extra options. They are relative, like the output names,
    // so the program must run in the tree's root.
    args.insert(args.end(), {"A", "B"});
    const testsupport::ProgramResult result = testsupport::RunProgram(VELTRANE_CLI_PATH, args, tree.Root());
    // 1 because the tree always holds differences. A function that returns a value cannot use
    // ASSERT, so callers have to check the page themselves.
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    return testsupport::ReadFile(tree.Path("report.html"));
  }

  testsupport::TempTree tree;
};

TEST_F(HtmlReportTest, HostileNamesAndLinesStayText) {
  const std::string page = Report();
  ASSERT_FALSE(page.empty());
  // Nothing but the page's own markup: no script, image or other element
  // from a name or a line.
  EXPECT_EQ(CountOf(page, "<script"), 0u);
  EXPECT_EQ(CountOf(page, "<img"), 0u);
  // The changed file holds a "</pre>" of its own. If it came through unescaped, there would be one
  // more closing tag than opening ones.
  EXPECT_EQ(CountOf(page, "</pre>"), CountOf(page, "<pre>"));
  // The same texts must be there in escaped form, or a page that merely dropped them would pass
  // the checks above.
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;.txt"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;/pre&gt;&lt;script&gt;alert(2)&lt;/script&gt;"), std::string::npos);
  // A name with an escape and a line feed: their pictures, no raw control.
  EXPECT_NE(page.find("a\xe2\x90\x9b[31mb\xe2\x90\x8a"
                      "c.txt"),
            std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  // The cast is needed where char is signed: the bytes of UTF-8 characters would be negative there
  // and count as below 0x20.
  for (const char c : page) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  // It stands alone: nothing to fetch, and a policy that forbids it.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_EQ(page.find("src="), page.find("src=x onerror"));  // the only "src=" is the escaped line's
  EXPECT_EQ(page.find("href="), std::string::npos);
  // find gives the first hit, so equal positions mean that no "http" comes before the one in
  // "http-equiv".
  EXPECT_EQ(page.find("http"), page.find("http-equiv"));
}

TEST_F(HtmlReportTest, ShowsTheCountsTheTreeAndTheDifferencesAsTheViewerDoes) {
  const std::string page = Report();
  // The numbers follow from the files added in SetUp: five different, one in A only, one the same.
  EXPECT_NE(page.find("<tr><th>Different</th><td>5</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><th>One-sided (File1 Open Err., File2 Open Err.)</th><td>1</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><th>Same</th><td>1</td></tr>"), std::string::npos);
  // The tree: the first place, open where something differs, with counts.
  EXPECT_NE(page.find("<summary><span class=\"f\">A/</span>"), std::string::npos);
  // The script-named file differs and only-in-a.txt is one-sided; both lie below A/sub, the first
  // in a folder of its own.
  EXPECT_NE(page.find("<span class=\"f\">sub</span> <span class=\"n\">1 different, 1 one-sided</span>"),
            std::string::npos);
  // Changed words, a CR-only line end named, the binary listing.
  EXPECT_NE(page.find("<span class=\"r\">-the <del>quick</del> brown fox</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"a\">+the <ins>slow</ins> brown fox</span>"), std::string::npos);
  // The text "one" is equal on both sides and only the line end differs. There is no word to mark,
  // so each side names its line end.
  EXPECT_NE(page.find("<span class=\"r\">-one<span class=\"eol\">CR LF</span></span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"a\">+one<span class=\"eol\">LF</span></span>"), std::string::npos);
  // The files are 00 01 02 and 00 09 02; offsets count from 0, so the byte that differs is at 1.
  EXPECT_NE(page.find("offset 1: 01 09"), std::string::npos);
  EXPECT_NE(page.find("File2 Open Err. (text): <span class=\"p\">A/sub/only-in-a.txt</span>"), std::string::npos);
  // Same pairs are counted, not shown.
  EXPECT_EQ(page.find("A/same.txt"), std::string::npos);
  // The carriage return of crlf.txt must appear only by its name, not as a raw byte in the page.
  EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST_F(HtmlReportTest, TheRunsIgnoreOptionsDecideWhatIsMarked) {
  // Added to the files of SetUp, and before Report, which runs the comparison.
  tree.Add({{"A/case.txt", "Hello World again\n"}, {"B/case.txt", "hello world AGAIN!\n"}});
  // With -i the words are equal but for their case, so only the "!" may be marked. Without it,
  // each of the three words would be marked as well.
  const std::string page = Report({"-i"});
  EXPECT_NE(page.find("<span class=\"r\">-Hello World again</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"a\">+hello world AGAIN<ins>!</ins></span>"), std::string::npos);
}

#endif

// The report of an output file written by the engine, into a sink that
// keeps what it is given.
struct Written {
  // The size of each call's bytes, in order; page holds the same bytes joined together.
  std::vector<std::size_t> pieces;
  std::string page;
  platform::Status status;
};

// Without a failing sink the bytes are collected in the result. With one, pieces and page stay
// empty, and only status tells what happened.
Written ReportOf(const std::string& output, const HtmlSink* failing = nullptr) {
  Written written;
  platform::ReadOnlyFile file;
  EXPECT_TRUE(file.Open(output).ok());
  RecordIndex index(file);
  index.Update();
  FolderTree tree;
  EXPECT_TRUE(FolderTree::Build(index, tree).ok());
  // The lambda writes into written by reference, so it may be used only while this function runs.
  written.status = WriteHtmlReport(file, index, tree, {.outputName = output},
                                   failing != nullptr ? *failing : HtmlSink([&](std::string_view bytes) {
                                     written.pieces.push_back(bytes.size());
                                     written.page.append(bytes);
                                     return platform::Status{};
                                   }));
  return written;
}

TEST(HtmlReportStream, ALargeRecordIsWrittenInPiecesAndItsLongRunShownWhole) {
  testsupport::TempTree tree;
  // 60,000 changed lines in one run: more than is held for pairing.
  const std::string padding(100, '.');
  recordtest::WriteBytes(tree.Path("a"), recordtest::NumberedLines(60000, 1, " of the old file" + padding));
  recordtest::WriteBytes(tree.Path("b"), recordtest::NumberedLines(60000, 0, " of the new file" + padding));
  ASSERT_EQ(recordtest::Compare(tree.Path("a"), tree.Path("b"), tree.Path("out.txt")), 3);
  const Written written = ReportOf(tree.Path("out.txt"));
  ASSERT_TRUE(written.status.ok());
  // More than 4,194,304 bytes. The padding alone brings 100 bytes for each of the 120,000 shown
  // lines, 12,000,000 in all.
  EXPECT_GT(written.page.size(), 4u << 20);
  EXPECT_GT(written.pieces.size(), 30u);
  // Each piece stays below 262,144 bytes however large the record is. For 12,000,000 bytes that
  // makes at least 46 pieces, so the bound of 30 above leaves room.
  for (const std::size_t piece : written.pieces) EXPECT_LT(piece, 256u * 1024);
  EXPECT_EQ(CountOf(written.page, "<span class=\"r\">"), 60000u);
  EXPECT_EQ(CountOf(written.page, "<span class=\"a\">"), 60000u);
  // The last line of the run in full, which shows that the run is not cut short at its end.
  EXPECT_NE(written.page.find("<span class=\"r\">-line 60000 changed of the old file" + padding + "</span>"),
            std::string::npos);
  // The run is too long to be held for pairing, so its lines are shown without marked words.
  EXPECT_EQ(written.page.find("<del>"), std::string::npos);
  EXPECT_TRUE(written.page.ends_with("</html>\n"));
}

TEST(HtmlReportStream, ASinkThatFailsStopsTheReport) {
  testsupport::TempTree tree;
  recordtest::WriteBytes(tree.Path("a"), recordtest::NumberedLines(20000, 2));
  recordtest::WriteBytes(tree.Path("b"), recordtest::NumberedLines(20000, 3));
  ASSERT_EQ(recordtest::Compare(tree.Path("a"), tree.Path("b"), tree.Path("out.txt")), 3);
  int calls = 0;
  const HtmlSink failing = [&](std::string_view) {
    // Accepts the first piece and fails the second, so the error comes when part of the page is
    // already out.
    return ++calls == 2 ? platform::Status::FromErrno(ENOSPC) : platform::Status{};
  };
  const Written written = ReportOf(tree.Path("out.txt"), &failing);
  // The sink's own error must reach the caller unchanged.
  EXPECT_EQ(written.status.systemError, ENOSPC);
  // Exactly two calls: after the failure the sink is not called again.
  EXPECT_EQ(calls, 2);
}

TEST(HtmlReportFile, AStopEndsTheReportAndKeepsThePageThatWasThere) {
  testsupport::TempTree tree;
  recordtest::WriteBytes(tree.Path("a"), recordtest::NumberedLines(20000, 2));
  recordtest::WriteBytes(tree.Path("b"), recordtest::NumberedLines(20000, 3));
  ASSERT_EQ(recordtest::Compare(tree.Path("a"), tree.Path("b"), tree.Path("out.txt")), 3);
  recordtest::WriteBytes(tree.Path("r.html"), "old page");
  int asked = 0;
  HtmlReportOptions options;
  // True at the third question only. Were the writer to ask once more, it would hear false, but
  // the count checked below would show it.
  options.stop = [&] { return ++asked == 3; };
  // A stop is reported as EINTR, so a caller can tell it from a failed write.
  EXPECT_EQ(WriteHtmlReportFile(tree.Path("out.txt"), tree.Path("r.html"), options).systemError, EINTR);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(testsupport::ReadFile(tree.Path("r.html")), "old page");
  std::size_t entries = 0;
  // Counts the entries directly in the tree's root; a scratch file left behind would be a fifth.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.Root())) ++entries;
  EXPECT_EQ(entries, 4u);  // a, b, out.txt, r.html: no scratch page beside it
}

TEST(HtmlReportFile, RefusesTheOutputFileAndLeavesNothingWhereItCannotWrite) {
  testsupport::TempTree tree;
  recordtest::WriteBytes(tree.Path("a"), "1\n");
  recordtest::WriteBytes(tree.Path("b"), "2\n");
  ASSERT_EQ(recordtest::Compare(tree.Path("a"), tree.Path("b"), tree.Path("out.txt")), 3);
  const std::string before = testsupport::ReadFile(tree.Path("out.txt"));

  // Report and output are the same file here. It must be refused before anything is written, since
  // the report is made from that very file; the comparison with before proves that it is
  // unchanged.
  EXPECT_FALSE(WriteHtmlReportFile(tree.Path("out.txt"), tree.Path("out.txt"), {}).ok());
  EXPECT_EQ(testsupport::ReadFile(tree.Path("out.txt")), before);

  const platform::Status missing = WriteHtmlReportFile(tree.Path("out.txt"), tree.Path("no/such/r.html"), {});
  // The folder for the report does not exist and is not created; the system's error is handed on.
  EXPECT_EQ(missing.systemError, ENOENT);

  // A page that was there stays whole until the new one is: a failed write
  // leaves it, and no scratch file beside it.
  recordtest::WriteBytes(tree.Path("r.html"), "old page");
  // The hook's return value is the error to simulate, and 0 lets the operation go ahead. Only
  // writes to a path that ends in "r.html" fail, so reading the output file still works.
  platform::SetFaultHook([](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Write && path.ends_with("r.html") ? ENOSPC : 0;
  });
  EXPECT_EQ(WriteHtmlReportFile(tree.Path("out.txt"), tree.Path("r.html"), {}).systemError, ENOSPC);
  // Has to be taken away again before the next call, which writes to the same path and must
  // succeed.
  platform::SetFaultHook(nullptr);
  EXPECT_EQ(testsupport::ReadFile(tree.Path("r.html")), "old page");
  // The same call without the simulated error replaces the old page, which shows that the failure
  // left nothing in the way.
  ASSERT_TRUE(WriteHtmlReportFile(tree.Path("out.txt"), tree.Path("r.html"), {.outputName = "out.txt"}).ok());
  EXPECT_TRUE(testsupport::ReadFile(tree.Path("r.html")).starts_with("<!DOCTYPE html>"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.Root())) ++entries;
  EXPECT_EQ(entries, 4u);  // a, b, out.txt, r.html
}

#if !defined(_WIN32)
// Headless Chromium, when it is installed (scripts/install-deps.sh --test
// installs it).
std::string FindChromium() {
  // A name earlier in the list wins wherever it lies: all folders of PATH are searched for it
  // before the next name is tried.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const char* path = std::getenv("PATH");
    // The loop has no step of its own; rest is shortened at the end of the body. If PATH is not
    // set, rest is empty from the start and nothing is found.
    for (std::string_view rest = path != nullptr ? path : ""; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      // Without a colon, substr(0, npos) takes all that is left, so the last folder needs no
      // special case. From "/usr/bin:/bin" the first candidate is "/usr/bin/chromium".
      const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      // Behind the last folder rest becomes empty, which ends the loop; npos + 1 would be 0 and
      // start it over.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  return {};
}

TEST_F(HtmlReportTest, ABrowserShowsTheCountsAndKeepsHostileNamesText) {
  const std::string chromium = FindChromium();
  // Leaves the test at once and reports it as skipped, so a machine without the browser does not
  // fail.
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh --test installs it)";
  ASSERT_FALSE(Report().empty());
  const std::string page = "file://" + tree.Path("report.html");
  // Shared by both runs of the browser. The profile lies in the temporary tree, so the user's own
  // one is not touched.
  const std::vector<std::string> common{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                        "--user-data-dir=" + tree.Path("profile")};
  std::vector<std::string> dump = common;
  // --dump-dom prints the document as markup after it has been parsed, so this checks how a real
  // parser reads the page and not only the bytes that were written.
  dump.insert(dump.end(), {"--dump-dom", page});
  const testsupport::ProgramResult dom = testsupport::RunProgram(chromium, dump, tree.Root());
  ASSERT_EQ(dom.exitStatus, 0) << dom.err;
  // The document the browser built: no script or image element came of a
  // name or a line; their text is there.
  EXPECT_EQ(dom.out.find("<script"), std::string::npos);
  EXPECT_EQ(dom.out.find("<img"), std::string::npos);
  // Text is escaped again when the document is printed, so a name that stayed text shows up with
  // &lt; and &gt; here.
  EXPECT_NE(dom.out.find("&lt;script&gt;alert(1)&lt;/script&gt;.txt"), std::string::npos);
  EXPECT_NE(dom.out.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(dom.out.find("<th>Different</th><td>"), std::string::npos);
  EXPECT_NE(dom.out.find("<del>quick</del>"), std::string::npos);

  std::vector<std::string> shot = common;
  // The options that differ from the first run; the page's address comes last in both.
  shot.insert(shot.end(), {"--window-size=1200,1600", "--screenshot=" + tree.Path("report.png"), page});
  const testsupport::ProgramResult drawn = testsupport::RunProgram(chromium, shot, tree.Root());
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
  const std::string png = testsupport::ReadFile(tree.Path("report.png"));
  ASSERT_GT(png.size(), 10000u);  // a page drawn, not a blank one
  // A PNG file begins with the byte 0x89 and then the letters "PNG", hence the offset of 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

#endif

}  // namespace
}  // namespace veltrane::records
