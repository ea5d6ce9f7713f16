// What the configuration dialog's Save writes for the texts typed in its
// boxes, and what the next start reads back: the values as typed (trimmed),
// the list as the takeover gave it at once, or a refusal that names the
// setting and the characters the file cannot keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "platform/FileSystem.h"
#include "settings/Config.h"
#include "settings/TypeList.h"

namespace veltrane::settings {
namespace {

using support::Entries;
using support::ReadBytes;
using support::RecordingMessageBox;
using support::TempTree;
using Strings = std::vector<std::string>;

// A row is of one of two kinds. With an empty refusal the save must succeed, and entries and
// written are compared. With a refusal both stay empty and are not looked at, because the test
// returns before it gets to them.
struct SaveRow {
  const char* name;
  // The boxes as the user left them (the dialog shows each after a blank).
  std::string drive, fileName, viewer, listText;
  Strings entries;      // the list, at once and after a restart
  std::string written;  // lines 2 to 5 of the file, or "" when refused
  std::string refusal;  // the Save box's text, or ""
};
void PrintTo(const SaveRow& row, std::ostream* out) { *out << row.name; }

class SaveTable : public ::testing::TestWithParam<SaveRow> {
 protected:
  TempTree temp;
  RecordingMessageBox box;
};

// Takes the box texts over, then follows one of two paths. A refused row is handed to PutConfig
// anyway, to show that the writer applies the same rule by itself. An accepted row is checked
// three times: the list in memory, the bytes in the file, and the settings read back from it.
TEST_P(SaveTable, WritesWhatReadsBackAsTypedOrRefuses) {
  const SaveRow& row = GetParam();
  const std::string cfg = temp.Path("veltrane.cfg");
  // The settings come back even when there is a refusal, which is what allows the writer to be
  // tried with the very values that were refused.
  const BoxesTakenOver taken = TakeOverBoxes(Settings{}, row.drive, row.fileName, row.viewer, row.listText);
  EXPECT_EQ(taken.refusal, row.refusal);
  if (!row.refusal.empty()) {
    // The writer refuses the same settings, and writes nothing.
    EXPECT_EQ(PutConfig(cfg, taken.settings, box), 10);
    // This has to stop the test on a mismatch, since the lines below index the first box.
    ASSERT_EQ(box.shown.size(), 1u);
    // The two messages share their middle part. "Not saved: " has 11 characters and the final full
    // stop is 1 more, so the substring starts at 11 and is 12 shorter than the whole. "Not saved:
    // X." has 13 characters and leaves "X".
    EXPECT_EQ(box.shown[0].text, "Error 10: Cannot store setting: " +
                                     row.refusal.substr(11, row.refusal.size() - 12));  // without "Not saved: ", "."
    EXPECT_EQ(box.shown[0].title, "GetConfig/Veltrane");
    EXPECT_FALSE(platform::FileExists(cfg));
    return;
  }
  EXPECT_EQ(Entries(taken.settings.Extensions), row.entries);

  ASSERT_EQ(PutConfig(cfg, taken.settings, box), 0);
  // The first line is the fixed comment line, so the rows spell out only the four lines after it.
  EXPECT_EQ(ReadBytes(cfg), std::string(kConfigCommentLine) + "\r\n" + row.written);

  Settings read;
  ASSERT_EQ(GetConfig(cfg, read, box), 0);
  EXPECT_TRUE(box.shown.empty());
  // The comparison is with the settings taken over, not with the row, whose texts still carry the
  // blank that the dialog puts in front.
  EXPECT_EQ(read.OutputDrive, taken.settings.OutputDrive);
  EXPECT_EQ(read.OutputFileName, taken.settings.OutputFileName);
  EXPECT_EQ(read.ViewerPath, taken.settings.ViewerPath);
  EXPECT_EQ(Entries(read.Extensions), row.entries);
}

// Follows the name of the setting and includes the final full stop, as the Save box shows it.
const char* const kQuoteAndComma = "holds a double quote (\") and a comma (,), which cannot be stored together.";

// The rows show how a value is stored. One with a comma is put in double quotes: /opt/v,w becomes
// "/opt/v,w". One with a double quote inside is written bare. A value with both fits neither form
// and is refused, and so is one that begins with a double quote, the mark that opens the quoted
// form. In the list, an empty entry ends it: txt,,csv keeps txt alone, while a comma at the very
// end adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, SaveTable,
    ::testing::Values(
        SaveRow{"Plain",
                " /home/u/",
                " Def1.txt",
                " xdg-open",
                " txt, csv",
                {"txt", "csv"},
                "/home/u/\r\nDef1.txt\r\nxdg-open\r\ntxt, csv\r\n",
                ""},
        SaveRow{"ListWithoutBlanksIsTwoEntries",
                " d",
                " f",
                " v",
                " txt,csv",
                {"txt", "csv"},
                "d\r\nf\r\nv\r\ntxt, csv\r\n",
                ""},
        SaveRow{"ListMixed",
                " d",
                " f",
                " v",
                " txt,csv, log,",
                {"txt", "csv", "log"},
                "d\r\nf\r\nv\r\ntxt, csv, log\r\n",
                ""},
        SaveRow{"EmptyEntryEndsList", " d", " f", " v", " txt,,csv", {"txt"}, "d\r\nf\r\nv\r\ntxt\r\n", ""},
        SaveRow{
            "QuoteInsideAnExtension", " d", " f", " v", " a\"b, c", {"a\"b", "c"}, "d\r\nf\r\nv\r\na\"b, c\r\n", ""},
        SaveRow{
            "ViewerWithBlankInside", " d", " f", " /opt/my viewer/v", "", {}, "d\r\nf\r\n/opt/my viewer/v\r\n\r\n", ""},
        SaveRow{"ViewerWithCommaIsQuoted", " d", " f", " /opt/v,w", "", {}, "d\r\nf\r\n\"/opt/v,w\"\r\n\r\n", ""},
        SaveRow{"ViewerWithQuotes",
                " d",
                " f",
                " /opt/my \"best\"/view",
                "",
                {},
                "d\r\nf\r\n/opt/my \"best\"/view\r\n\r\n",
                ""},
        SaveRow{"EmptyViewer", " d", " f", " ", " txt", {"txt"}, "d\r\nf\r\n\r\ntxt\r\n", ""},
        SaveRow{"ViewerWithQuoteAndComma",
                " d",
                " f",
                " /opt/my \"best\",v/view",
                " txt, csv",
                {},
                "",
                std::string("Not saved: File Viewer ") + kQuoteAndComma},
        SaveRow{"FileNameWithQuoteAndComma",
                " d",
                " a\"b,c.txt",
                " v",
                "",
                {},
                "",
                std::string("Not saved: Output File ") + kQuoteAndComma},
        SaveRow{"DriveWithQuoteAndComma",
                " /a,\"b/",
                " f",
                " v",
                "",
                {},
                "",
                std::string("Not saved: Output Drive ") + kQuoteAndComma},
        SaveRow{"ViewerBeginsWithQuote",
                " d",
                " f",
                " \"/opt/v\" -x",
                "",
                {},
                "",
                "Not saved: File Viewer begins with a double quote (\"), which cannot be stored."},
        SaveRow{"ViewerWithQuoteAndLineBreak",
                " d",
                " f",
                " a\"b\nc",
                "",
                {},
                "",
                "Not saved: File Viewer holds a double quote (\") and a line break, which cannot be stored together."},
        SaveRow{"ExtensionBeginsWithQuote",
                " d",
                " f",
                " v",
                " txt, \"x",
                {},
                "",
                "Not saved: An entry of Text File Extension begins with a double quote (\"), which cannot be "
                "stored."}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings that no dialog box gives (the boxes are trimmed, the list parted)
// but a caller may hand the writer: it refuses them all the same.
struct ProblemRow {
  const char* name;
  Settings settings;
  // The bare wording, without the "Not saved: " and the full stop of the dialog or the "Error 10"
  // prefix of the writer.
  std::string problem;
};
void PrintTo(const ProblemRow& row, std::ostream* out) { *out << row.name; }

// Drive and file name are plain, so a reported problem can come only from the viewer or the
// entries under test.
Settings With(std::string viewer, std::vector<std::string> entries = {"txt"}) {
  Settings s;
  s.OutputDrive = "d";
  s.OutputFileName = "f";
  s.ViewerPath = std::move(viewer);
  // Entries are set one by one, past the parsing of the list text. That is how "txt,csv" can stand
  // as a single entry here, where the dialog would have made two of it.
  for (std::size_t i = 0; i < entries.size(); ++i) s.Extensions[static_cast<int>(i)] = entries[i];
  // The empty entry marks the end, so nothing that a fresh Settings may hold beyond it counts.
  s.Extensions[static_cast<int>(entries.size())] = "";
  return s;
}

class StorageProblems : public ::testing::TestWithParam<ProblemRow> {};

// Asks StorageProblem directly and then saves the same settings: the writer must show that wording
// after its own prefix, return 10 and leave no file.
TEST_P(StorageProblems, AreNamedAndNotWritten) {
  EXPECT_EQ(StorageProblem(GetParam().settings), GetParam().problem);
  TempTree temp;
  RecordingMessageBox box;
  EXPECT_EQ(PutConfig(temp.Path("veltrane.cfg"), GetParam().settings, box), 10);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Error 10: Cannot store setting: " + GetParam().problem);
  EXPECT_FALSE(platform::FileExists(temp.Path("veltrane.cfg")));
}

// For the viewer a blank at either end is a problem only together with a double quote; for an
// entry the blank alone is enough. In EntryWithLineBreak the first entry is fine and the second is
// not, so the check has to look beyond the first.
INSTANTIATE_TEST_SUITE_P(
    Rows, StorageProblems,
    ::testing::Values(
        ProblemRow{"QuoteAndLeadingBlank", With(" a\"b"),
                   "File Viewer holds a double quote (\") and begins or ends with a blank, which cannot be stored "
                   "together"},
        ProblemRow{"QuoteAndTrailingBlank", With("a\"b "),
                   "File Viewer holds a double quote (\") and begins or ends with a blank, which cannot be stored "
                   "together"},
        ProblemRow{"LoneQuote", With("\""), "File Viewer begins with a double quote (\"), which cannot be stored"},
        ProblemRow{"EntryWithComma", With("v", {"txt,csv"}),
                   "An entry of Text File Extension holds a comma (,) or a line break, which parts entries in the "
                   "file"},
        ProblemRow{"EntryWithLineBreak", With("v", {"txt", "c\rh"}),
                   "An entry of Text File Extension holds a comma (,) or a line break, which parts entries in the "
                   "file"},
        ProblemRow{"EntryWithBlankAtItsEnd", With("v", {"txt "}),
                   "An entry of Text File Extension begins or ends with a blank, which cannot be stored"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the list text, the list the takeover gives is the list the file
// gives back after a save: the entries mean one thing, now and after a
// restart.
struct ListText {
  const char* name;
  const char* text;
};
void PrintTo(const ListText& row, std::ostream* out) { *out << row.name; }

class ListMeaning : public ::testing::TestWithParam<ListText> {};

// Compares two readings of one text: the list that TakeOverTypeList makes of it, and the list that
// ReadConfig finds after FormatConfig has written that first list. The rows state no expected
// entries, only that both must agree; SaveTable pins down actual results. The whole trip runs in
// memory, without a folder.
TEST_P(ListMeaning, IsTheSameAtOnceAndAfterARestart) {
  // The list starts out as {"txt"}, so the takeover has to replace entries that are already there.
  Settings settings = With("v");
  TakeOverTypeList(GetParam().text, settings.Extensions);
  InputFile written(FormatConfig(settings));
  Settings read;
  // If reading failed, the comparison below would look at settings that say nothing about the
  // file, so the test stops here.
  ASSERT_EQ(ReadConfig(written, read), ConfigError::None);
  EXPECT_EQ(Entries(read.Extensions), Entries(settings.Extensions));
}

// The texts mix commas, blanks and line breaks in orders where two parsers could easily differ.
// The last row gives 35 entries, more than the 33 of the longest list in the round-trip tests;
// however many the takeover keeps, the file must give back the same ones.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListMeaning,
    ::testing::Values(ListText{"AsShown", " txt, csv"}, ListText{"CommaOnly", "txt,csv"},
                      ListText{"TwoCommas", "txt,,csv"}, ListText{"TwoCommasThenBlank", "txt,, csv"},
                      ListText{"LoneComma", "txt , csv"}, ListText{"CommaFirst", ",txt"},
                      ListText{"CommasAndBlank", "a,b,c d"}, ListText{"CrLf", "a\r\nb"},
                      ListText{"LoneCrAndLf", "a\rb\nc"}, ListText{"LfCr", "a\n\rb"},
                      ListText{"LfBeforeComma", "a\n, b"}, ListText{"TrailingComma", "txt,"},
                      ListText{"TrailingCommas", "x,y, z,,"},
                      ListText{"ThirtyFiveByCommas",
                               "e1,e2,e3,e4,e5,e6,e7,e8,e9,e10,e11,e12,e13,e14,e15,e16,e17,e18,e19,e20,"
                               "e21,e22,e23,e24,e25,e26,e27,e28,e29,e30,e31,e32,e33,e34,e35"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::settings
