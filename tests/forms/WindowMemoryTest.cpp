// What the main window remembers: the recent places' order and limit, the
// values an edition takes and keeps, the file's text, and the file itself
// (damaged, hostile, a link at its name), in temporary folders only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CacheHome.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "forms/WindowMemory.h"
#include "platform/FileSystem.h"

namespace veltrane::forms {
namespace {

using testsupport::ReadFile;
using testsupport::TempTree;

// Counts down with both ends included, the newest-first order of a recent list: Numbered(12, 3) is
// "/p12/" to "/p3/", ten places. With from below to it is empty.
std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i >= to; --i) out.push_back("/p" + std::to_string(i) + "/");
  return out;
}

// Twelve places go in, so the two oldest, "/p1/" and "/p2/", must have fallen off the end.
TEST(RecentPlacesTest, NewestFirstEachOnceAtMostTen) {
  std::vector<std::string> recent;
  for (int i = 1; i <= 12; ++i) AddRecent(recent, "/p" + std::to_string(i) + "/");
  EXPECT_EQ(recent, Numbered(12, 3));
  // Named again, an older place moves to the front and is not repeated.
  AddRecent(recent, "/p5/");
  // An ASSERT, as front() and back() below are undefined on an empty list.
  ASSERT_EQ(recent.size(), kRecentLimit);
  EXPECT_EQ(recent.front(), "/p5/");
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "/p5/"), 1);
  // The repeat is taken out before the limit is applied. Cutting first would have pushed "/p3/"
  // off and left nine places.
  EXPECT_EQ(recent.back(), "/p3/");
}

// The file holds one value to a line, so a place with a line feed, a carriage return or a NUL
// could not be read back as it was.
TEST(RecentPlacesTest, EmptyOrUnwritablePlacesAreNotKept) {
  std::vector<std::string> recent = {"/a/"};
  AddRecent(recent, "");
  AddRecent(recent, "/two\nlines/");
  AddRecent(recent, "/cr\r/");
  // The length is given because a plain literal would end at the NUL: four characters, the NUL and
  // the last slash make 6.
  AddRecent(recent, std::string("/nul\0/", 6));
  EXPECT_EQ(recent, std::vector<std::string>{"/a/"});
}

// text3, text4, check5 and text5 differ from the designed "/", "7", false and "", so a test can
// tell a copied value from one left alone.
Form1Controls AllSet() {
  Form1Controls c;
  c.text1 = {"/one/", "/two/", "/out/r.txt"};
  c.combo1 = "*.c *.h";
  c.check4 = {true, true, true, true, false, true};
  c.text3 = "#";
  c.text4 = "3";
  c.check5 = true;
  c.text5 = "*.o build";
  return c;
}

// The places and combo1 are taken over, while the other controls keep their designed values
// although the source holds different ones.
TEST(ShownControlsTest, TheStandardEditionTakesOnlyWhatItShows) {
  Form1Controls shown;  // as designed
  CopyShownControls(AllSet(), shown, 1.0);
  // A second untouched object to compare with, since the copy has already worked on shown.
  const Form1Controls designed;
  EXPECT_EQ(shown.text1, AllSet().text1);
  EXPECT_EQ(shown.combo1, "*.c *.h");
  EXPECT_EQ(shown.check4, designed.check4);
  EXPECT_EQ(shown.text3, "/");
  EXPECT_EQ(shown.text4, "7");
  EXPECT_FALSE(shown.check5);
  EXPECT_EQ(shown.text5, "");
}

TEST(ShownControlsTest, TheFullEditionTakesEverything) {
  Form1Controls shown;
  CopyShownControls(AllSet(), shown, 2.7);
  // Comparing the formatted text checks the controls in one go, as far as the text holds them.
  EXPECT_EQ(FormatWindowMemory({shown, {}}), FormatWindowMemory({AllSet(), {}}));
}

// The memory starts with the full edition's values and the run brings only designed ones for them.
// Copying the whole form would wipe "*.o build" and check5 for the next start of the full edition.
TEST(ShownControlsTest, ARunInTheStandardEditionKeepsWhatTheFullOneRemembered) {
  WindowMemory memory{AllSet(), {}};
  Form1Controls standard;
  standard.text1 = {"/x/", "/y/", "/out/r.txt"};
  NoteRun(memory, standard, 1.0);
  EXPECT_EQ(memory.controls.text1, standard.text1);
  EXPECT_EQ(memory.controls.check4, AllSet().check4);
  EXPECT_EQ(memory.controls.text5, "*.o build");
  EXPECT_TRUE(memory.controls.check5);
  // NoteRun also files each of the three places under its own box, index by index, so "/x/" must
  // not turn up in the lists of the others.
  EXPECT_EQ(memory.recent[0], std::vector<std::string>{"/x/"});
  EXPECT_EQ(memory.recent[1], std::vector<std::string>{"/y/"});
  EXPECT_EQ(memory.recent[2], std::vector<std::string>{"/out/r.txt"});
}

// Equal texts alone would not notice a value that the writing itself loses, so some values are
// also compared directly. The ten recent places must come back in the same order, newest first.
TEST(WindowMemoryTextTest, WhatIsWrittenIsReadBack) {
  WindowMemory memory{AllSet(), {Numbered(10, 1), {"/b/"}, {"/o.txt", "/p.txt"}}};
  WindowMemory read;
  ReadWindowMemory(FormatWindowMemory(memory), read);
  EXPECT_EQ(FormatWindowMemory(read), FormatWindowMemory(memory));
  EXPECT_EQ(read.recent[0], Numbered(10, 1));
  EXPECT_EQ(read.controls.check4, AllSet().check4);
  EXPECT_EQ(read.controls.text5, "*.o build");
}

// Written as it is, the value would spill into a second line that begins with "subFolder=". It is
// left out as a whole, not cut at the line feed, so no place1 line may appear.
TEST(WindowMemoryTextTest, AValueThatALineCannotHoldIsLeftOut) {
  WindowMemory memory;
  memory.controls.text1[0] = "/a\nsubFolder=1/";
  const std::string text = FormatWindowMemory(memory);
  EXPECT_EQ(text.find("place1="), std::string::npos);
  WindowMemory read;
  ReadWindowMemory(text, read);
  // check4[3] is the box that the subFolder line sets.
  EXPECT_FALSE(read.controls.check4[3]);
}

// A damaged or foreign file's text, and what is made of it.
struct DamagedCase {
  const char* name;
  std::string text;
  // Still "before" where the text has no valid place1 line.
  std::string place1;       // as read
  bool subFolder;           // as read
  // Lines named recent1 fill recent[0]: the file counts from 1, the arrays from 0.
  std::size_t recentCount;  // of box 1
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedFileTest : public testing::TestWithParam<DamagedCase> {};

// Starting from "before" tells a value left alone from one that was cleared by bad input.
TEST_P(DamagedFileTest, TakesWhatIsValidAndNothingElse) {
  const DamagedCase& c = GetParam();
  WindowMemory memory;
  memory.controls.text1[0] = "before";
  ReadWindowMemory(c.text, memory);
  EXPECT_EQ(memory.controls.text1[0], c.place1);
  EXPECT_EQ(memory.controls.check4[3], c.subFolder);
  EXPECT_EQ(memory.recent[0].size(), c.recentCount);
  EXPECT_EQ(memory.controls.text4, "7");  // never named: as it was
}

// The places all differ, so it is the limit and not the removal of repeats that shortens the list.
std::string ManyRecent(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "recent1=/r" + std::to_string(i) + "/\n";
  return text;
}

// "\x7f" stands apart from "ELF" because the hex escape would otherwise swallow the E. The 13 in
// NulInAValue keeps the text going past its NUL, and the whole line is refused, not cut to "/a".
// CutShort ends without a line feed, yet its last line counts. Of the four lines in
// RecentRepeatedAndEmpty, the empty one and the second "/a/" go, which leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    testing::Values(
        DamagedCase{"Empty", "", "before", false, 0},
        DamagedCase{"NotOurs",
                    "\x7f"
                    "ELF\x02\x01\x01\0\0\0binary",
                    "before", false, 0},
        DamagedCase{"CommentsAndUnknownNames", "# place1=/no/\nplace9=/no/\nPlace1=/no/\n", "before", false, 0},
        DamagedCase{"EndedOnWindows", "place1=/a/\r\nsubFolder=1\r\n", "/a/", true, 0},
        DamagedCase{"CheckBoxNeitherZeroNorOne", "subFolder=yes\nsubFolder=2\n", "before", false, 0},
        DamagedCase{"NulInAValue", std::string("place1=/a\0b/\n", 13), "before", false, 0},
        DamagedCase{"CutShort", "place1=/a/\nsubFolder=1\nrecent1=/r", "/a/", true, 1},
        DamagedCase{"TooManyRecent", ManyRecent(25), "before", false, kRecentLimit},
        DamagedCase{"RecentRepeatedAndEmpty", "recent1=/a/\nrecent1=\nrecent1=/a/\nrecent1=/b/\n", "before", false, 2},
        DamagedCase{"LastLineWins", "place1=/a/\nplace1=/b/\n", "/b/", false, 0}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The configuration folder's parent set for as long as it lives (tests never
// use the user's).
class ConfigHome {
 public:
  // The old value is copied into a string at once, as the pointer from getenv may not outlive the
  // setenv that follows.
  explicit ConfigHome(const std::string& path) {
    if (const char* old = std::getenv(testsupport::kConfigHomeVariable)) old_ = old, hadOld_ = true;
    ::setenv(testsupport::kConfigHomeVariable, path.c_str(), 1);
  }
  // Runs also when an ASSERT leaves the test early, so the next test finds the environment as it
  // was.
  ~ConfigHome() {
    if (hadOld_)
      ::setenv(testsupport::kConfigHomeVariable, old_.c_str(), 1);
    else
      ::unsetenv(testsupport::kConfigHomeVariable);
  }

 private:
  std::string old_;
  // Tells a variable that was not set from one set to an empty value, which old_ alone could not.
  bool hadOld_ = false;
};

// Asking for the path also makes the folder: the test creates neither config/ nor config/veltrane,
// yet stat must find it.
TEST(WindowMemoryFileTest, LivesInTheUsersConfigurationFolder) {
  VELTRANE_SKIP_ON_WINDOWS("the folder is in %LOCALAPPDATA% there, with no mode bits");
  TempTree tree;
  const ConfigHome home(tree.Root() + "config");
  const std::string path = WindowMemoryPath();
  EXPECT_EQ(path, tree.Root() + "config/veltrane/" + kWindowMemoryFileName);
  struct stat info {};
  ASSERT_EQ(::stat((tree.Root() + "config/veltrane").c_str(), &info), 0);
  // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Never the settings' own file.
  EXPECT_NE(std::string(kWindowMemoryFileName), "veltrane.cfg");
}

// On Windows the folder is the one of the scratch files: in the local
// application data, of this machine, not in the roaming profile.
TEST(WindowMemoryFileTest, IsInTheProgramsFolderOfTheConfigurationHome) {
  TempTree tree;
  const ConfigHome home(tree.Root());
  EXPECT_EQ(WindowMemoryPath(), tree.Path("veltrane/") + kWindowMemoryFileName);
}

// With a link in the folder's place, the memory would be written wherever it leads. The path comes
// back empty instead, and a save to an empty path must fail and leave nothing behind the link.
TEST(WindowMemoryFileTest, AFolderThatIsALinkIsRefused) {
  VELTRANE_SKIP_ON_WINDOWS("the folder is in %LOCALAPPDATA% there");
  TempTree tree;
  tree.Add("elsewhere/");
  tree.Add("config/");
  // Both names are given without a slash at the end, since the link itself is being made at
  // config/veltrane and that name must still be free.
  ASSERT_EQ(::symlink(tree.Path("elsewhere").c_str(), tree.Path("config/veltrane").c_str()), 0);
  const ConfigHome home(tree.Root() + "config");
  EXPECT_EQ(WindowMemoryPath(), "");
  WindowMemory memory{AllSet(), {}};
  EXPECT_FALSE(SaveWindowMemory(WindowMemoryPath(), memory).ok());
  EXPECT_EQ(ReadFile(tree.Path("elsewhere/") + kWindowMemoryFileName), "");
}

// The path is handed in directly, so the environment variable plays no part. A missing file is no
// more than a false from the load, which is what a first start meets.
TEST(WindowMemoryFileTest, SavedAndLoaded) {
  TempTree tree;
  const std::string path = tree.Path("window.conf");
  WindowMemory memory;
  EXPECT_FALSE(LoadWindowMemory(path, memory));  // nothing there yet
  memory.controls = AllSet();
  AddRecent(memory.recent[0], "/one/");
  ASSERT_TRUE(SaveWindowMemory(path, memory).ok());
  WindowMemory read;
  ASSERT_TRUE(LoadWindowMemory(path, read));
  EXPECT_EQ(FormatWindowMemory(read), FormatWindowMemory(memory));
}

TEST(WindowMemoryFileTest, ALinkAtItsNameIsReplacedNeverWrittenThrough) {
  VELTRANE_SKIP_WITHOUT_SYMLINKS();
  TempTree tree;
  tree.Add("target.txt", "the user's own file\n");
  const std::string path = tree.Path("window.conf");
  ASSERT_EQ(::symlink(tree.Path("target.txt").c_str(), path.c_str()), 0);
  WindowMemory memory{AllSet(), {}};
  ASSERT_TRUE(SaveWindowMemory(path, memory).ok());
  // Opening the path for writing would have followed the link and overwritten this file.
  EXPECT_EQ(ReadFile(tree.Path("target.txt")), "the user's own file\n");
  // symlink_status looks at the name itself. Plain status would follow a link that was still there
  // and report its target as a regular file.
  EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
  EXPECT_EQ(ReadFile(path), FormatWindowMemory(memory));
}

TEST(WindowMemoryFileTest, HostileFilesAreIgnoredWithoutWaiting) {
  VELTRANE_SKIP_ON_WINDOWS("no FIFOs and no /dev/zero");
  TempTree tree;
  WindowMemory memory;
  memory.controls.text1[0] = "kept";
  // A FIFO nobody writes to: an open that waited would hang here.
  ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(LoadWindowMemory(tree.Path("fifo"), memory));
  // The device reports no size but never runs out of bytes, so checking the reported size alone
  // would not stop the read.
  EXPECT_FALSE(LoadWindowMemory("/dev/zero", memory));
  tree.Add("folder/");
  // Opening a folder for reading can succeed on POSIX systems, so a successful open does not prove
  // there is a file to read.
  EXPECT_FALSE(LoadWindowMemory(tree.Path("folder"), memory));
  // Larger than any file of ours: not read at all.
  tree.Add("huge", "place1=/huge/\n" + std::string(kWindowMemoryLimit, '#'));
  // The text begins with a valid place1 line and is 14 bytes over the limit. A reader that took
  // the first part and stopped would set "/huge/", which the check below would catch.
  EXPECT_FALSE(LoadWindowMemory(tree.Path("huge"), memory));
  EXPECT_EQ(memory.controls.text1[0], "kept");
}

// The save fails in the middle, at the write, and the earlier file must still hold its full text,
// so it cannot have been emptied or partly overwritten.
TEST(WindowMemoryFileTest, AFailedSaveLeavesTheOldFileWhole) {
  TempTree tree;
  const std::string path = tree.Path("window.conf");
  WindowMemory old{AllSet(), {}};
  ASSERT_TRUE(SaveWindowMemory(path, old).ok());
  // A nonzero answer makes that operation fail; the others get 0 and go ahead. The hook is set
  // after the first save, which has to succeed.
  platform::SetFaultHook(
      [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Write ? 28 : 0; });
  WindowMemory changed;
  // An EXPECT, so that the hook is taken out below even if this fails; left in place it would
  // break the writes of later tests.
  EXPECT_FALSE(SaveWindowMemory(path, changed).ok());
  platform::SetFaultHook(nullptr);
  EXPECT_EQ(ReadFile(path), FormatWindowMemory(old));
}

class PlaceSuggesterTest : public testing::Test {
 protected:
  // Three visible names begin with "s", but sub.txt is a file and must not be offered. ".snap/" is
  // the hidden folder, and "other/" shows whether the typed letters filter.
  void SetUp() override { tree_.Add({{"src/", ""}, {"spool/", ""}, {"sub.txt", "x"}, {".snap/", ""}, {"other/", ""}}); }
  TempTree tree_;
  PlaceSuggester suggester_;
};

// Recent places keep their given order and must begin with the typed text, so "/elsewhere/" drops
// out. "spool/old/" is offered although it is not on disk, and "src/", both recent and a folder
// there, appears once.
TEST_F(PlaceSuggesterTest, RecentPlacesFirstThenFolders) {
  const std::vector<std::string> recent = {tree_.Path("spool/old/"), "/elsewhere/", tree_.Path("src/")};
  EXPECT_EQ(suggester_.Suggestions(tree_.Path("s"), recent),
            (std::vector<std::string>{tree_.Path("spool/old/"), tree_.Path("src/"), tree_.Path("spool/")}));
}

// A typed text ending in the separator lists that folder's subfolders by name. Hidden ones join in
// when the last part typed starts with a dot.
TEST_F(PlaceSuggesterTest, HiddenFoldersOnlyWhenAsked) {
  EXPECT_EQ(suggester_.Suggestions(tree_.Root(), {}),
            (std::vector<std::string>{tree_.Path("other/"), tree_.Path("spool/"), tree_.Path("src/")}));
  EXPECT_EQ(suggester_.Suggestions(tree_.Path("."), {}), std::vector<std::string>{tree_.Path(".snap/")});
}

// An empty box offers nothing even with recent places at hand, a place typed in full is not
// offered again, and a folder that does not exist gives an empty list, not an error.
TEST_F(PlaceSuggesterTest, NothingForNothingTypedOrWhatIsTypedAlready) {
  EXPECT_TRUE(suggester_.Suggestions("", {"/a/"}).empty());
  EXPECT_TRUE(suggester_.Suggestions(tree_.Path("src/"), {tree_.Path("src/")}).empty());
  EXPECT_TRUE(suggester_.Suggestions(tree_.Path("missing/x"), {}).empty());
}

// Three visible folders would match here, so the 2 shows that the limit cuts the list.
TEST_F(PlaceSuggesterTest, AtMostTheLimit) { EXPECT_EQ(suggester_.Suggestions(tree_.Root(), {}, 2).size(), 2u); }

}  // namespace
}  // namespace veltrane::forms
