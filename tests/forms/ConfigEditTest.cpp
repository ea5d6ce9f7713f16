// The configuration dialog's edit without the dialog: Add, Remove and Save
// on the settings, and veltrane.cfg as Save writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "RecordingMessageBox.h"
#include "WorkingFolder.h"
#include "forms/ConfigEdit.h"
#include "settings/TypeList.h"

namespace veltrane::forms {
namespace {

using Messages = testsupport::RecordingMessageBox<>;

// One text typed into the add box and the extension expected from it. The expected value ends in
// one blank, which the function under test adds itself: "dat" comes back as "dat ".
struct AddBoxCase {
  const char* name;
  std::string addBox;
  std::string extension;
};

// googletest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it a case would show as raw bytes.
void PrintTo(const AddBoxCase& c, std::ostream* out) { *out << c.name; }

class ExtensionFromAddBoxTest : public testing::TestWithParam<AddBoxCase> {};

TEST_P(ExtensionFromAddBoxTest, TakesWhatFollowsTheFirstDot) {
  EXPECT_EQ(ExtensionFromAddBox(GetParam().addBox), GetParam().extension);
}

// The first dot decides, not the last: "a.b.c" gives "b.c ". Text before it is dropped with its
// leading blank, so " view.exe" gives "exe ". With no dot the whole text counts, and a dot at the
// end leaves only the added blank. Letter case is kept.
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionFromAddBoxTest,
                         testing::Values(AddBoxCase{"Pattern", "*.TXT", "TXT "}, AddBoxCase{"TwoDots", "a.b.c", "b.c "},
                                         AddBoxCase{"NoDot", "dat", "dat "}, AddBoxCase{"DotAtTheEnd", "txt.", " "},
                                         AddBoxCase{"FileName", " view.exe", "exe "}),
                         [](const testing::TestParamInfo<AddBoxCase>& info) { return std::string(info.param.name); });

// Builds a module whose type list is filled through PutType, the same parser the settings use. Its
// messages are recorded in a local box and dropped, so a list that PutType complains about would
// go unnoticed here; pass a plain list.
Module1 WithList(const std::string& list) {
  Module1 module;
  Messages messages;
  settings::PutType("", list, module.Settings.Extensions, messages);
  return module;
}

struct EditCase {
  const char* name;
  bool add;  // else Remove
  std::string addBox;
  std::string listBox;
  // std::nullopt means that the dialog leaves the list box as it stands, which is not the same as
  // setting it to an empty text.
  std::optional<std::string> shown;  // the list box's new text
  std::string list;                  // the list kept
  std::string message;               // "" none
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class ListEditTest : public testing::TestWithParam<EditCase> {};

// The module starts with "txt, csv", but the list box's text is what gets edited: with " txt" in
// the box, adding "log" keeps "txt, log", and csv is gone.
TEST_P(ListEditTest, ChangesTheListAndSaysWhatTheBoxShows) {
  const EditCase& c = GetParam();
  Module1 module = WithList("txt, csv");
  Messages messages;
  const std::optional<std::string> shown = c.add ? AddExtension(module, c.addBox, c.listBox, messages)
                                                 : RemoveExtension(module, c.addBox, c.listBox, messages);
  EXPECT_EQ(shown, c.shown);
  // The kept list has no leading blank, while the text for the box starts with one, so the two
  // expectations differ even when they name the same types.
  EXPECT_EQ(settings::JoinTypeList(module.Settings.Extensions), c.list);
  // Looks at the first message alone; a second one would pass unnoticed.
  EXPECT_EQ(messages.shown.empty() ? "" : messages.shown.front().text, c.message);
}

// A refused add or an empty add box yields no new text and leaves the list alone. Removing an
// absent type reports an error but still rewrites the box, so the stray ", " at the end of " txt,
// csv, " disappears.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListEditTest,
    testing::Values(EditCase{"AddNew", true, "*.log", " txt, csv", " txt, csv, log", "txt, csv, log", ""},
                    EditCase{"AddTakesTheListBoxAsEdited", true, "log", " txt", " txt, log", "txt, log", ""},
                    EditCase{"AddDuplicateKeepsTheBox", true, "txt", " txt, csv", std::nullopt, "txt, csv",
                             "Error: File Type exist"},
                    EditCase{"EmptyAddBoxIsRefused", true, "", " txt, csv", std::nullopt, "txt, csv",
                             "File Type is not specifyed!"},
                    EditCase{"RemovePresent", false, "csv", " txt, csv", " txt", "txt", ""},
                    EditCase{"RemoveAbsentRewritesTheBox", false, "log", " txt, csv, ", " txt, csv", "txt, csv",
                             "Error: No File Type"},
                    EditCase{"EmptyRemoveBoxIsRefused", false, "", " txt, csv", std::nullopt, "txt, csv",
                             "File Type is not specifyed!"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The blank is put in front of the shown text only; the settings themselves hold none, and
// SaveConfig strips it again on the way back.
TEST(BoxesOfTest, EachSettingAfterOneBlank) {
  Module1 module = WithList("txt, csv");
  module.Settings.OutputDrive = "D:\\";
  module.Settings.OutputFileName = "Def1.txt";
  module.Settings.ViewerPath = "notepad.exe";
  const ConfigBoxes boxes = BoxesOf(module.Settings);
  EXPECT_EQ(boxes.drive, " D:\\");
  EXPECT_EQ(boxes.outputFile, " Def1.txt");
  EXPECT_EQ(boxes.viewer, " notepad.exe");
  EXPECT_EQ(boxes.list, " txt, csv");
}

// Reads the bytes as they are on disk. A file that cannot be opened gives "", so the tests below
// use an empty text to show that nothing was written.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SaveConfigTest, OkTakesTheBoxesOverAndWritesTheFile) {
  testsupport::WorkingFolder folder;
  Module1 module = WithList("txt");
  Messages messages;
  EXPECT_TRUE(SaveConfig(module, {" D:\\ ", " out.txt", " view ", " txt, csv, log"}, messages));
  EXPECT_EQ(module.Settings.OutputDrive, "D:\\");
  EXPECT_EQ(module.Settings.OutputFileName, "out.txt");
  EXPECT_EQ(module.Settings.ViewerPath, "view");
  EXPECT_EQ(settings::JoinTypeList(module.Settings.Extensions), "txt, csv, log");
  // ASSERT, since the next line indexes the vector: the one box shown is the question whether to
  // save.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], (platform::ShownBox{"Save to File", kSaveTitle}));
  EXPECT_NE(FileText(folder.Path("veltrane.cfg")).find("txt, csv, log"), std::string::npos);
}

TEST(SaveConfigTest, CancelChangesNothing) {
  testsupport::WorkingFolder folder;
  Module1 module = WithList("txt");
  Messages messages;
  // The recorder answers OK by default, so Cancel has to be set before the call.
  messages.confirmAnswer = false;
  EXPECT_FALSE(SaveConfig(module, {" D:\\", " out.txt", " view", " csv"}, messages));
  EXPECT_EQ(module.Settings.OutputFileName, "");
  EXPECT_EQ(settings::JoinTypeList(module.Settings.Extensions), "txt");
  EXPECT_EQ(FileText(folder.Path("veltrane.cfg")), "");
}

TEST(SaveConfigTest, ABoxTheFileCannotKeepIsRefusedAndChangesNothing) {
  testsupport::WorkingFolder folder;
  Module1 module = WithList("txt");
  Messages messages;
  // The viewer's text holds a quote and a comma together. The other boxes would be fine alone, but
  // one bad box refuses the whole save, so neither the output name nor the list is taken over.
  EXPECT_FALSE(SaveConfig(module, {" D:\\", " out.txt", " vi\"e,w", " csv"}, messages));
  EXPECT_EQ(module.Settings.OutputFileName, "");
  // Two boxes come up in this case, against one in a save that works; the second carries the save
  // title.
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].title, kSaveTitle);
  EXPECT_EQ(FileText(folder.Path("veltrane.cfg")), "");
}

}  // namespace
}  // namespace veltrane::forms
