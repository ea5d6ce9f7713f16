/*
 * Pins down how GetConfig turns a settings file into a Settings object, and how BackupNamesOf
 * derives sibling names. A table feeds whole file contents through one test body: the first line
 * is skipped whatever it holds, the next three fields are drive, file name and viewer, and the
 * rest are extensions. Separate tests cover files that cannot be opened or read. Each failure is
 * expected both as a returned number and as one message in a RecordingMessageBox.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "SettingsTestSupport.h"
#include "platform/FileSystem.h"
#include "settings/Config.h"

namespace veltrane::settings {
namespace {

using support::Entries;
using support::RecordingMessageBox;
using support::TempTree;
using Strings = std::vector<std::string>;

const std::string kComment = std::string(kConfigCommentLine) + "\r\n";

// ManyFields(3) gives "e1, e2, e3"; the blank after each comma is not part of the entry the reader
// should return.
std::string ManyFields(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? ", e" : "e") + std::to_string(i);
  return text;
}

Strings ManyEntries(int count) {
  Strings out;
  for (int i = 1; i <= count; ++i) out.push_back("e" + std::to_string(i));
  return out;
}

// The four expected values are compared only when error is 0. A failing row must expect 3, because
// the test body checks for the text of that error.
struct ConfigRow {
  const char* name;
  std::string bytes;
  int error;  // 0, or the expected error number
  std::string drive, fileName, viewer;
  Strings extensions;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigRow; without it a failing row is printed as raw bytes.
void PrintTo(const ConfigRow& row, std::ostream* out) { *out << row.name; }

class GetConfigRows : public ::testing::TestWithParam<ConfigRow> {};

TEST_P(GetConfigRows, ReadsOrReports) {
  const ConfigRow& row = GetParam();
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, row.bytes);
  Settings settings;
  // Entries from an earlier load must be replaced, not added to: EndsAfterLine4 expects an empty
  // list, and a failed read must leave none either.
  settings.Extensions.Assign({"stale1", "stale2", "stale3"});
  RecordingMessageBox box;

  EXPECT_EQ(GetConfig(path, settings, box), row.error);
  if (row.error == 0) {
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(settings.OutputDrive, row.drive);
    EXPECT_EQ(settings.OutputFileName, row.fileName);
    EXPECT_EQ(settings.ViewerPath, row.viewer);
    EXPECT_EQ(Entries(settings.Extensions), row.extensions);
  } else {
    // ASSERT, not EXPECT, since the next lines index the first message.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].title, "GetConfig/Veltrane");
    EXPECT_EQ(box.shown[0].text, "Error 3: File ends before its settings: " + path);
    EXPECT_EQ(settings.Extensions.Count(), 0);
  }
}

// Commas and line ends separate fields alike, so fields are counted, not lines. In CommaInLine3
// the line "a,b.txt" fills both file name and viewer, which pushes "v" into the extensions. Only
// three values are required; a missing extension list is no error. The list stops at an empty
// field ("txt,,csv" gives just txt) and at 33 entries, so FortyExtensions expects e1 to e33 and
// still returns 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetConfigRows,
    ::testing::Values(
        ConfigRow{"AsWritten",
                  kComment + "C:\\\r\nDef1.txt\r\nnotepad.exe\r\ntxt, csv\r\n",
                  0,
                  "C:\\",
                  "Def1.txt",
                  "notepad.exe",
                  {"txt", "csv"}},
        ConfigRow{"EmptyFile", "", 3, "", "", "", {}}, ConfigRow{"OnlyComment", kComment, 3, "", "", "", {}},
        ConfigRow{"OnlyCommentNoLineEnd", "//comment", 3, "", "", "", {}},
        ConfigRow{"TwoValues", kComment + "/home/u/\r\nDef1.txt\r\n", 3, "", "", "", {}},
        ConfigRow{"EndsAfterLine4", kComment + "d\r\nf\r\nv\r\n", 0, "d", "f", "v", {}},
        ConfigRow{"Line4WithoutLineEnd", kComment + "d\r\nf\r\nv", 0, "d", "f", "v", {}},
        ConfigRow{"EmptyLine5", kComment + "d\r\nf\r\nv\r\n\r\n", 0, "d", "f", "v", {}},
        ConfigRow{"EmptyValues", kComment + "\r\n\r\n\r\ntxt\r\n", 0, "", "", "", {"txt"}},
        ConfigRow{"ExtensionsRunOn", kComment + "d\r\nf\r\nv\r\ntxt\r\nc, h\r\n", 0, "d", "f", "v", {"txt", "c", "h"}},
        ConfigRow{"FortyExtensions", kComment + "d\r\nf\r\nv\r\n" + ManyFields(40) + "\r\n", 0, "d", "f", "v",
                  ManyEntries(33)},
        ConfigRow{"EmptyFieldEndsList", kComment + "d\r\nf\r\nv\r\ntxt,,csv\r\n", 0, "d", "f", "v", {"txt"}},
        ConfigRow{"CommaInLine3", kComment + "d\r\na,b.txt\r\nv\r\ntxt\r\n", 0, "d", "a", "b.txt", {"v", "txt"}},
        ConfigRow{"QuotedViewer",
                  kComment + "d\r\nf\r\n\"C:\\a,b\\v.exe\"\r\ntxt\r\n",
                  0,
                  "d",
                  "f",
                  "C:\\a,b\\v.exe",
                  {"txt"}},
        ConfigRow{"AnyFirstLine", "whatever, \"with quotes\r\nd\r\nf\r\nv\r\nc\r\n", 0, "d", "f", "v", {"c"}},
        ConfigRow{"ValuesOnOneLine", kComment + "d,f,v,txt, csv", 0, "d", "f", "v", {"txt", "csv"}},
        ConfigRow{"LfOnly", "//c\nd\nf\nv\ntxt, csv\n", 0, "d", "f", "v", {"txt", "csv"}},
        ConfigRow{"LoneCr", "//c\rd\rf\rv\rtxt, csv\r", 0, "d", "f", "v", {"txt", "csv"}},
        ConfigRow{
            "TrailingBlanksOfHandEdit", kComment + "d \r\nf\r\nv\r\ntxt , csv \r\n", 0, "d", "f", "v", {"txt", "csv"}},
        ConfigRow{"EntryWrittenWithComma", kComment + "d\r\nf\r\nv\r\ntxt,csv\r\n", 0, "d", "f", "v", {"txt", "csv"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetConfig, MissingFileIsReported) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  Settings settings;
  RecordingMessageBox box;
  EXPECT_EQ(GetConfig(path, settings, box), 1);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Error 1: File not found: " + path + " (No such file or directory)");
  EXPECT_EQ(box.shown[0].title, "GetConfig/Veltrane");
}

TEST(GetConfig, FolderOfThatNameIsReported) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  ASSERT_TRUE(platform::CreateFolder(path).ok());
  Settings settings;
  RecordingMessageBox box;
  EXPECT_EQ(GetConfig(path, settings, box), 2);
  ASSERT_EQ(box.shown.size(), 1u);
  // Only the start of the message is compared; the reason in parentheses comes from the system and
  // is left open.
  EXPECT_EQ(box.shown[0].text.rfind("Error 2: Cannot read file: " + path + " (", 0), 0u) << box.shown[0].text;
}

// Nothing ever opens the write end, so a plain blocking open for reading would wait here forever.
TEST(GetConfig, FifoOfThatNameIsReportedWithoutHanging) {
  VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs in the file system");
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Settings settings;
  RecordingMessageBox box;
  EXPECT_EQ(GetConfig(path, settings, box), 2);
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST(GetConfig, ReadFailureIsReported) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, kComment + "d\r\nf\r\nv\r\n");
  // The file itself is good: the same content returns 0 in the row EndsAfterLine4. Error 2 can
  // therefore come only from the hook, which fails reads with EIO and lets other operations pass
  // with 0.
  platform::SetFaultHook(
      [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Read ? EIO : 0; });
  Settings settings;
  RecordingMessageBox box;
  const int result = GetConfig(path, settings, box);
  // Reset before the checks, because a failing ASSERT leaves the function at once and the hook
  // would stay set for later tests.
  platform::SetFaultHook(nullptr);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Error 2: Cannot read file: " + path + " (Input/output error)");
}

// Values are stored as they are read, with no rollback: the drive is replaced, while the file
// name, never reached, keeps its earlier value.
TEST(GetConfig, FailureKeepsValuesReadSoFar) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, kComment + "drive\r\n");
  Settings settings;
  settings.OutputFileName = "before";
  RecordingMessageBox box;
  EXPECT_EQ(GetConfig(path, settings, box), 3);
  EXPECT_EQ(settings.OutputDrive, "drive");
  EXPECT_EQ(settings.OutputFileName, "before");
}

// Only a dot in the last path component counts: "/x.d/noext" becomes "/x.d/noext.bak", not
// "/x.bak".
TEST(BackupNames, BaseEndsBeforeLastDotOfTheName) {
  const BackupNames cfg = BackupNamesOf("veltrane.cfg");
  EXPECT_EQ(cfg.bak, "veltrane.bak");
  EXPECT_EQ(cfg.bk1, "veltrane.bk1");
  EXPECT_EQ(cfg.bk2, "veltrane.bk2");
  EXPECT_EQ(cfg.bk3, "veltrane.bk3");
  EXPECT_EQ(BackupNamesOf("a.b.cfg").bak, "a.b.bak");
  EXPECT_EQ(BackupNamesOf("noext").bak, "noext.bak");
  EXPECT_EQ(BackupNamesOf("/x.d/noext").bak, "/x.d/noext.bak");
  EXPECT_EQ(BackupNamesOf("/x.d/v.cfg").bk3, "/x.d/v.bk3");
}

}  // namespace
}  // namespace veltrane::settings
