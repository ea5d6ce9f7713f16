/*
 * Checks the settings that loading veltrane.cfg gives when the file is missing, cut short, full of
 * empty values or complete. A test writes the bytes into a temporary folder, loads them with a
 * recording message box, and compares the settings, the error flags and the boxes shown. After the
 * comment line the file holds four values in a fixed order: output drive, output file name,
 * viewer, extensions. Later tests cover where the default drive and viewer come from; those for
 * the drive change the current folder and the home variable, which belong to the whole process,
 * and so put both back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "SettingsTestSupport.h"
#include "platform/FileSystem.h"
#include "settings/Config.h"
#include "settings/Startup.h"

namespace veltrane::settings {
namespace {

using support::Entries;
using support::RecordingMessageBox;
using support::TempTree;
using support::WriteBytes;
using Strings = std::vector<std::string>;

const std::string kComment = std::string(kConfigCommentLine) + "\r\n";
const std::string kDrive = "/home/tester/";

// The file name is plain Def1.txt here, with no drive in front, unlike the name filled in for an
// empty value of a readable file.
void ExpectUnreadableDefaults(const StartupSettings& result) {
  EXPECT_TRUE(result.configUnreadable);
  EXPECT_NE(result.configError, 0);
  EXPECT_EQ(result.settings.ViewerPath, kDefaultViewer);
  EXPECT_EQ(result.settings.OutputDrive, kDrive);
  EXPECT_EQ(result.settings.OutputFileName, "Def1.txt");
  EXPECT_EQ(Entries(result.settings.Extensions), (Strings{"txt", "csv"}));
}

TEST(LoadStartupSettings, MissingFileGivesDefaults) {
  TempTree temp;
  RecordingMessageBox box;
  const StartupSettings result = LoadStartupSettings(temp.Path("veltrane.cfg"), kDrive, box);
  ExpectUnreadableDefaults(result);
  EXPECT_TRUE(result.configMissing);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].title, "GetConfig/Veltrane");
}

TEST(LoadStartupSettings, UnreadableFileReplacesWhatWasRead) {
  TempTree temp;
  WriteBytes(temp.Path("veltrane.cfg"), kComment + "/mnt/x/\r\nout.txt\r\n");
  RecordingMessageBox box;
  const StartupSettings result = LoadStartupSettings(temp.Path("veltrane.cfg"), kDrive, box);
  ExpectUnreadableDefaults(result);
  EXPECT_FALSE(result.configMissing);
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST(LoadStartupSettings, EmptyValuesAreFilledInOrder) {
  TempTree temp;
  // Four empty lines are four empty values, not a file cut short, so this load succeeds without a
  // box.
  WriteBytes(temp.Path("veltrane.cfg"), kComment + "\r\n\r\n\r\n\r\n");
  RecordingMessageBox box;
  const StartupSettings result = LoadStartupSettings(temp.Path("veltrane.cfg"), kDrive, box);
  EXPECT_FALSE(result.configUnreadable);
  EXPECT_EQ(result.configError, 0);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(result.settings.ViewerPath, kDefaultViewer);
  EXPECT_EQ(result.settings.OutputDrive, kDrive);
  // The drive has to be filled in first, as the name is built on it: the empty drive becomes
  // /home/tester/, then the empty name becomes /home/tester/Def1.txt.
  EXPECT_EQ(result.settings.OutputFileName, kDrive + "Def1.txt");
  EXPECT_EQ(result.settings.Extensions.Count(), 0);  // an empty list stays empty
}

TEST(LoadStartupSettings, OutputFileNameUsesTheDriveFromTheFile) {
  TempTree temp;
  WriteBytes(temp.Path("veltrane.cfg"), kComment + "/mnt/x/\r\n\r\nmyviewer\r\nc\r\n");
  RecordingMessageBox box;
  const StartupSettings result = LoadStartupSettings(temp.Path("veltrane.cfg"), kDrive, box);
  EXPECT_EQ(result.settings.OutputDrive, "/mnt/x/");
  EXPECT_EQ(result.settings.OutputFileName, "/mnt/x/Def1.txt");
  EXPECT_EQ(result.settings.ViewerPath, "myviewer");
  EXPECT_EQ(Entries(result.settings.Extensions), Strings{"c"});
}

// The short form reads veltrane.cfg from the current folder, with the home
// folder as the drive default.
TEST(LoadStartupSettings, DefaultFormReadsCurrentFolderAndUsesHome) {
  TempTree temp;
  TempTree home;
  const std::string oldFolder = std::filesystem::current_path().string();
  // The default drive comes from the user's home: the root of its drive
  // where there are drives.
#if defined(_WIN32)
  const char* homeVariable = "USERPROFILE";
  const std::string expectedDrive = home.Root().substr(0, 2) + "\\";
#else
  const char* homeVariable = "HOME";
  const std::string expectedDrive = home.Root();
#endif
  const char* oldHome = std::getenv(homeVariable);
  // Copied, because the setenv below may overwrite or free the text that getenv points to.
  const std::string savedHome = oldHome ? oldHome : "";
  ASSERT_EQ(::chdir(temp.Root().c_str()), 0);
  ::setenv(homeVariable, home.Path("").c_str(), 1);

  RecordingMessageBox box;
  // This load must come before the file is written. Both loads and the write use a relative name,
  // so the chdir above decides which veltrane.cfg they mean.
  const StartupSettings missing = LoadStartupSettings(box);
  WriteBytes("veltrane.cfg", kComment + "\r\nname.txt\r\nv\r\n");
  const StartupSettings read = LoadStartupSettings(box);

  // Put back before the checks, so that later tests in this process start from the old folder and
  // home.
  ASSERT_EQ(::chdir(oldFolder.c_str()), 0);
  if (oldHome)
    ::setenv(homeVariable, savedHome.c_str(), 1);
  else
    ::unsetenv(homeVariable);

  EXPECT_TRUE(missing.configMissing);
  EXPECT_EQ(missing.settings.OutputDrive, expectedDrive);
  // The box is shared by both loads, so a count of one also shows that the second load reported
  // nothing.
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Error 1: File not found: veltrane.cfg (No such file or directory)");
  EXPECT_FALSE(read.configUnreadable);
  EXPECT_EQ(read.settings.OutputDrive, expectedDrive);
  // A name given in the file is kept as written; the drive goes only before the default name.
  EXPECT_EQ(read.settings.OutputFileName, "name.txt");
}

// Without a home folder, output goes to the folder the program was started
// in, never into the program's own folder; a current folder that was
// removed gives no folder at all, not the root.
TEST(LoadStartupSettings, WithoutHomeTheCurrentFolder) {
  VELTRANE_SKIP_ON_WINDOWS("the drive root of the profile is the default there");
  TempTree temp;
  temp.Add("gone/");
  const std::string oldFolder = std::filesystem::current_path().string();
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ASSERT_EQ(::chdir(temp.Root().c_str()), 0);
  ::unsetenv("HOME");
  const std::string unset = DefaultOutputDrive();
  ::setenv("HOME", "", 1);
  const std::string empty = DefaultOutputDrive();
  // The folder is entered first and removed afterwards, which leaves the process in a current
  // folder that no longer has a path.
  ASSERT_EQ(::chdir(temp.Path("gone").c_str()), 0);
  ASSERT_TRUE(std::filesystem::remove(temp.Path("gone")));
  const std::string removed = DefaultOutputDrive();
  ASSERT_EQ(::chdir(oldFolder.c_str()), 0);
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");

  EXPECT_EQ(unset, temp.Root());
  EXPECT_EQ(empty, temp.Root());
  EXPECT_NE(unset, platform::ExecutableFolder());
  EXPECT_EQ(removed, "");
}

// The viewer that comes with the window program is the default where it is
// installed beside it; a viewer the file names is kept.
TEST(LoadStartupSettings, ViewerBesideTheProgramIsTheDefault) {
  TempTree programs;
  EXPECT_EQ(DefaultViewer(programs.Root()), platform::kDefaultViewer);
  const std::string beside = programs.Path(platform::ProgramFileName("veltrane-view"));
  // An empty file will do: the viewer only has to be there, as nothing here runs it.
  WriteBytes(beside, "");
  EXPECT_EQ(DefaultViewer(programs.Root()), beside);

  struct Case {
    std::string config;  // "" for no file
    std::string viewer;
  };
  const Case cases[] = {
      {"", beside},
      {kComment + "/d/\r\nout.txt\r\n\r\ntxt\r\n", beside},
      {kComment + "/d/\r\nout.txt\r\nmyviewer\r\ntxt\r\n", "myviewer"},
  };
  for (const Case& c : cases) {
    TempTree temp;
    // Without a write the load finds no file, so the first row checks that the default viewer
    // passed in also holds on the error path.
    if (!c.config.empty()) WriteBytes(temp.Path("veltrane.cfg"), c.config);
    RecordingMessageBox box;
    EXPECT_EQ(
        LoadStartupSettings(temp.Path("veltrane.cfg"), kDrive, box, DefaultViewer(programs.Root())).settings.ViewerPath,
        c.viewer)
        << c.config;
  }
}

}  // namespace
}  // namespace veltrane::settings
