// Paths in records: a name holding a control character (or beginning with a
// double quote) is written in double quotes with C escapes, so no name can
// start a line of its own, and GNU patch finds the file by that name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "PosixOnWindows.h"
#include "veltrane/engine.h"

using engine_test::ReadFile;
using engine_test::TempDir;
using engine_test::WriteFile;

namespace {

// The engine is handed relative paths, so that a path can begin with the
// name itself; the folder is the temporary one for the test's length.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }

 private:
  std::filesystem::path before_;
};

struct NameCase {
  const char* label;
  std::string path;      // as handed to the engine
  std::string written;   // as the record must name it
  std::string written2;  // "two/" + path as the record must name it
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

std::vector<NameCase> NameCases() {
  return {
      {"Plain", "a/plain.txt", "a/plain.txt", "two/a/plain.txt"},
      // A blank would leave a header's two paths open to more than one reading.
      {"Blanks", "a/x b", "\"a/x b\"", "\"two/a/x b\""},
      {"QuoteAndBackslashInside", "a/q\"b\\c", "a/q\"b\\c", "two/a/q\"b\\c"},
      {"Utf8AndHighBytes", "a/\xc3\xa9\xff", "a/\xc3\xa9\xff", "two/a/\xc3\xa9\xff"},
      {"LineBreakForgingAHeader", "a/evil.txt\n=== Same (text): a_x b_x", "\"a/evil.txt\\n=== Same (text): a_x b_x\"",
       "\"two/a/evil.txt\\n=== Same (text): a_x b_x\""},
      {"Tab", "a/x\ty", "\"a/x\\ty\"", "\"two/a/x\\ty\""},
      {"CarriageReturnIsOctal", "a/x\ry", "\"a/x\\015y\"", "\"two/a/x\\015y\""},
      {"OtherControlBytes", std::string("a/\x01\x1b\x7f", 5), "\"a/\\001\\033\\177\"", "\"two/a/\\001\\033\\177\""},
      {"QuoteBackslashAndControl", "a/\"q\\\n", "\"a/\\\"q\\\\\\n\"", "\"two/a/\\\"q\\\\\\n\""},
      {"HighBytesStayRawInQuotes", "a/\xc3\xa9\n", "\"a/\xc3\xa9\\n\"", "\"two/a/\xc3\xa9\\n\""},
      {"LeadingQuote", "\"x\\ty\"", "\"\\\"x\\\\ty\\\"\"", "two/\"x\\ty\""},
      // C1 controls: a byte 0x80-0x9f of no UTF-8 sequence, or U+0080-U+009F.
      {"RawC1Csi",
       "a/x\x9b"
       "2Ky",
       "\"a/x\\233"
       "2Ky\"",
       "\"two/a/x\\233"
       "2Ky\""},
      {"Utf8C1Csi", "a/x\xc2\x9by", "\"a/x\\302\\233y\"", "\"two/a/x\\302\\233y\""},
      {"OverlongHoldsC1Bytes", "a/\xe0\x80\x9b", "\"a/\xe0\\200\\233\"", "\"two/a/\xe0\\200\\233\""},
      // The continuation byte 0x9b of a UTF-8 letter (U+00DB) is no control.
      {"Utf8LetterStays", "a/\xc3\x9b", "a/\xc3\x9b", "two/a/\xc3\x9b"},
      {"BidiOverride", "a/x\xe2\x80\xaey", "\"a/x\\342\\200\\256y\"", "\"two/a/x\\342\\200\\256y\""},
      {"BidiIsolate", "a/x\xe2\x81\xa6y", "\"a/x\\342\\201\\246y\"", "\"two/a/x\\342\\201\\246y\""},
  };
}

class RecordPath : public testing::TestWithParam<NameCase> {
 protected:
  // Files path (file 1) and "two/" + path (file 2) with the given contents.
  void SetUp() override {
    if (GetParam().path != GetParam().written || GetParam().path.find_first_of("\"\\\xff") != std::string::npos)
      VELTRANE_SKIP_ON_WINDOWS("Windows names cannot hold control characters, quotes, a backslash or bytes past UTF-8");
  }
  void MakePair(const std::string& one, const std::string& two) {
    std::filesystem::create_directories(dir.Path("two/a"));
    std::filesystem::create_directories(dir.Path("a"));
    WriteFile(dir.Path(GetParam().path), one);
    WriteFile(dir.Path("two/" + GetParam().path), two);
  }
  std::string Match(int32_t mode) {
    const InFolder here(dir.Path(""));
    const std::string file2 = "two/" + GetParam().path;
    MatchPair(GetParam().path.c_str(), file2.c_str(), "out.txt", "", mode, 7);
    return ReadFile("out.txt");
  }
  TempDir dir;
};

TEST_P(RecordPath, HeaderAndDiffLinesNameThePairInItsWrittenForm) {
  MakePair("1\n", "2\n");
  const std::string& w = GetParam().written;
  const std::string& w2 = GetParam().written2;
  EXPECT_EQ(Match(0),
            "=== Different (text): " + w + " " + w2 + "\n--- " + w + "\n+++ " + w2 + "\n@@ -1,1 +1,1 @@\n-1\n+2\n");
}

TEST_P(RecordPath, EveryKindOfRecordHasOneHeaderLine) {
  MakePair("same\n", "same\n");
  Match(0);                                                                            // Same, text
  Match(1);                                                                            // Same, binary
  std::filesystem::remove(engine_test::Utf8Path(dir.Path("two/" + GetParam().path)));  // File2 Open Err.
  const std::string records = Match(1);
  int headers = 0;
  for (std::size_t at = 0; at < records.size(); at = records.find('\n', at) + 1) {
    if (records.compare(at, 4, "=== ") == 0) ++headers;
    if (records.find('\n', at) == std::string::npos) break;
  }
  EXPECT_EQ(headers, 3) << records;
  EXPECT_NE(records.find("File2 Open Err. (binary): " + GetParam().written + " "), std::string::npos) << records;
}

INSTANTIATE_TEST_SUITE_P(Names, RecordPath, testing::ValuesIn(NameCases()),
                         [](const auto& info) { return std::string(info.param.label); });

bool HavePatch() { return std::system("command -v patch >/dev/null 2>&1") == 0; }

TEST(RecordPathPatch, PatchFindsEveryFileByItsWrittenName) {
  // GNU patch takes the file to change from the "---" line. File 2 is
  // removed first, so patch has only that name to go by; a decoy named as a
  // raw "\"x\\ty\"" would be read changes the run never asked for.
  if (!HavePatch()) GTEST_SKIP() << "GNU patch is not installed";
  TempDir dir;
  std::filesystem::create_directories(dir.Path("two/a"));
  std::filesystem::create_directories(dir.Path("a"));
  WriteFile(dir.Path("x\ty"), "decoy\n");
  const std::vector<NameCase> cases = NameCases();
  for (const NameCase& c : cases) {
    WriteFile(dir.Path(c.path), "kept\nold " + std::string(c.label) + "\n");
    WriteFile(dir.Path("two/" + c.path), "kept\nnew " + std::string(c.label) + "\n");
    const InFolder here(dir.Path(""));
    const std::string file2 = "two/" + c.path;
    ASSERT_EQ(MatchPair(c.path.c_str(), file2.c_str(), "out.txt", "", 0, 7), VELTRANE_DIFFERENT);
  }
  std::filesystem::remove_all(dir.Path("two"));
  const std::string command =
      "cd '" + dir.Path("") + "' && patch -p0 --batch --silent --no-backup-if-mismatch -i out.txt >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.Path("out.txt"));
  for (const NameCase& c : cases)
    EXPECT_EQ(ReadFile(dir.Path(c.path)), "kept\nnew " + std::string(c.label) + "\n") << c.label;
  EXPECT_EQ(ReadFile(dir.Path("x\ty")), "decoy\n");
}

}  // namespace
