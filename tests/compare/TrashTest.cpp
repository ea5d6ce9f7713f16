// The trash on real folders: what lands in files/ and info/, that a restore
// by the recorded path gives the file back exactly, unique names, the
// volume's own trash on another file system, and the files kept when no
// trash can take them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FollowUpRun.h"
#include "TempTree.h"
#include "compare/FollowUp.h"
#include "platform/FileBelowPlace.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

namespace veltrane::compare {
namespace {

using platform::FileBelowPlace;
using platform::FileIdentity;
using platform::TrashOutcome;
using platform::TrashResult;
using testsupport::Lines;
using testsupport::ReadFile;
using testsupport::TempTree;

// Uses lstat, so a symbolic link counts as present even when its target is gone. A failure for
// some other reason, such as an unreadable parent, also reads as absent.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A folder that cannot be opened gives an empty list instead of an exception, so an empty result
// may also mean that the folder was not made. The names are sorted because directory order is
// unspecified.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The fields run from year to second with fixed widths, so comparing two of these strings as text
// compares the times.
std::string LocalDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// A .trashinfo taken apart.
struct TrashInfo {
  // Stays false until the header, both keys in order and the path's escapes have been accepted.
  bool wellFormed = false;
  std::string path;  // decoded
  std::string date;
};

// Exactly three lines are accepted, so a line break that reached the Path value unescaped would
// make the info malformed.
TrashInfo ReadTrashInfo(const std::string& file) {
  TrashInfo info;
  const std::vector<std::string> lines = Lines(ReadFile(file));
  if (lines.size() != 3 || lines[0] != "[Trash Info]" || lines[1].rfind("Path=", 0) != 0 ||
      lines[2].rfind("DeletionDate=", 0) != 0)
    return info;
  // 13 is the length of "DeletionDate=", and the 5 below is that of "Path=".
  info.date = lines[2].substr(13);
  info.wellFormed = platform::DecodeTrashPath(lines[1].substr(5), info.path);
  return info;
}

// Moves place + relative to the trash as the delete dialogs do.
TrashResult Trash(const std::string& place, const std::string& relative) {
  // The two strings are joined as they are, so place must end in a slash: "a/" and "sub/x.txt"
  // give "a/sub/x.txt". The identity is read from the opened entry and handed to the move. If
  // either step fails, a default result comes back and nothing is moved.
  FileBelowPlace entry;
  FileIdentity identity;
  if (!entry.Open(place, place + relative).ok() || !entry.Identity(identity)) return {};
  return entry.MoveToTrash(identity);
}

// A fixture whose data home, and so its home trash, lies in its own
// temporary folder.
class TrashTest : public testing::Test {
 protected:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  void SetUp() override {
    if (const char* value = std::getenv("XDG_DATA_HOME")) previous_ = value;
    ::setenv("XDG_DATA_HOME", tree.Path("data").c_str(), 1);
  }
  // gtest runs this after a failed or skipped test too, so neither a fault hook nor the changed
  // variable carries over into the next test.
  void TearDown() override {
    platform::SetFaultHook({});
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  std::string HomeTrash(const std::string& relative = "") const { return tree.Path("data/Trash/" + relative); }

  // Destroyed with the fixture, after TearDown has run. OtherVolumeTest depends on this order to
  // detach its mount while the folder beneath it still exists.
  TempTree tree;

 private:
  // Empty means that the variable was unset, which TearDown restores with unsetenv; a variable set
  // to an empty string is put back as such.
  std::optional<std::string> previous_;
};

TEST_F(TrashTest, HomeTrashFollowsTheDataHome) {
  EXPECT_EQ(platform::HomeTrashFolder(), tree.Path("data/Trash"));
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  // The fallback is checked only for an absolute HOME other than "/", for which the expected
  // string built below would start with two slashes.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/' && std::string(home) != "/") {
    EXPECT_EQ(platform::HomeTrashFolder(), std::string(home) + "/.local/share/Trash");
  }
}

// The row's name is kept apart from the file name because gtest allows only letters, digits and
// underscores in a test name.
struct NameCase {
  const char* name;  // the row's name
  std::string file;  // the file's own name
};
// gtest finds this by argument-dependent lookup and prints the row's name instead of the struct's
// bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

// TrashTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TrashNameTest : public TrashTest, public testing::WithParamInterface<NameCase> {};

TEST_P(TrashNameTest, FileLandsInFilesWithAnInfoThatRestoresIt) {
  const std::string& name = GetParam().file;
  tree.Add("a/sub/" + name, "content of " + name);
  const std::string original = tree.Path("a/sub/" + name);
  // The recorded date must lie between two clock readings around the move. Both bounds are
  // inclusive, since the text has whole seconds and all three times often fall in the same one.
  const std::time_t before = std::time(nullptr);
  const TrashResult result = Trash(tree.Path("a/"), "sub/" + name);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(result.outcome, TrashOutcome::Trashed) << result.status.description;
  EXPECT_FALSE(Exists(original));
  // The trash starts empty for each row, so the file keeps its own name without a number.
  EXPECT_EQ(result.where, HomeTrash("files/" + name));
  EXPECT_EQ(ReadFile(result.where), "content of " + name);
  const TrashInfo info = ReadTrashInfo(HomeTrash("info/" + name + ".trashinfo"));
  ASSERT_TRUE(info.wellFormed);
  EXPECT_EQ(info.path, original);
  EXPECT_GE(info.date, LocalDate(before));
  EXPECT_LE(info.date, LocalDate(after));
  // Every line of the info is one line, whatever the name holds.
  EXPECT_EQ(Lines(ReadFile(HomeTrash("info/" + name + ".trashinfo"))).size(), 3u);
  struct stat mode {};
  ASSERT_EQ(::stat(HomeTrash().c_str(), &mode), 0);
  // The mask leaves the permission bits only; the trash folder made by the move must be open to
  // its owner alone.
  EXPECT_EQ(mode.st_mode & 0777, 0700u);
  // A file manager's restore: the file renamed back to Path.
  ASSERT_EQ(std::rename(result.where.c_str(), info.path.c_str()), 0);
  // The rename used the decoded path, so it reaches this place only if each byte survived
  // encoding, invalid UTF-8 and line breaks included. The folder a/sub is still there because only
  // the file was moved.
  EXPECT_EQ(ReadFile(original), "content of " + name);
}

INSTANTIATE_TEST_SUITE_P(Names, TrashNameTest,
                         testing::Values(NameCase{"Plain", "plain.txt"}, NameCase{"Blanks", "with two  blanks.txt"},
                                         NameCase{"Percent", "100% and %41.txt"},
                                         NameCase{"NotUtf8", "bytes \xff\xfe\x80.bin"},
                                         NameCase{"LineBreaks", "line\nbreak\r.txt"},
                                         NameCase{"Utf8", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.txt"},
                                         NameCase{"Reserved", "a#b?c&d=e+f;g[h].txt"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(TrashPathTest, EncodesAllButUnreservedBytesAndDecodesBack) {
  // The slash stays a separator, while the percent sign itself becomes %25, so a literal "%41" in
  // a name is not taken for an escape on decoding. Hex digits are written in upper case; the
  // decoder below also takes lower case.
  EXPECT_EQ(platform::EncodeTrashPath("/a b/100%/\n\xff.txt"), "/a%20b/100%25/%0A%FF.txt");
  std::string decoded;
  ASSERT_TRUE(platform::DecodeTrashPath("/a%20b/%c3%a9%0A", decoded));
  EXPECT_EQ(decoded, "/a b/\xc3\xa9\n");
  // An escape needs two hex digits: here the text ends after one, and in the next case neither
  // character is one.
  EXPECT_FALSE(platform::DecodeTrashPath("/a%2", decoded));
  EXPECT_FALSE(platform::DecodeTrashPath("/a%zz", decoded));
}

TEST_F(TrashTest, NamesAlreadyInTheTrashGetUniqueOnes) {
  // Each file holds its own folder's name, so the contents later tell which of the equally named
  // files landed where.
  for (const char* folder : {"a/one/", "a/two/", "a/three/", "a/four/"})
    tree.Add(std::string(folder) + "same.txt", folder);
  // A file in files/ without its info, as another program may leave one.
  tree.Add("data/Trash/files/same.txt.3", "orphan");
  std::vector<std::string> where;
  for (const char* folder : {"one/", "two/", "three/", "four/"}) {
    const TrashResult result = Trash(tree.Path("a/"), std::string(folder) + "same.txt");
    ASSERT_TRUE(result.trashed()) << result.status.description;
    where.push_back(result.where);
  }
  // The first file keeps its name and the second gets .2. For the third, .3 has no info but is
  // taken in files/, so it moves on to .4, and the fourth gets .5.
  EXPECT_EQ(where, (std::vector<std::string>{HomeTrash("files/same.txt"), HomeTrash("files/same.txt.2"),
                                             HomeTrash("files/same.txt.4"), HomeTrash("files/same.txt.5")}));
  // A rename replaces an existing target silently, so the orphan's contents show that .3 was not
  // used.
  EXPECT_EQ(ReadFile(HomeTrash("files/same.txt.3")), "orphan");
  EXPECT_EQ(ReadFile(HomeTrash("files/same.txt.4")), "a/three/");
  EXPECT_EQ(ReadTrashInfo(HomeTrash("info/same.txt.4.trashinfo")).path, tree.Path("a/three/same.txt"));
  // Passing over .3 must not leave an info behind that would describe the orphan with a wrong
  // path.
  EXPECT_FALSE(Exists(HomeTrash("info/same.txt.3.trashinfo")));
}

TEST_F(TrashTest, ALongestNameIsCutInTheTrashButRestoredWhole) {
  // Valid as a file name, whose limit is 255 bytes, but ".trashinfo" adds 10 and would make the
  // info's name 264 bytes long.
  const std::string name = std::string(250, 'n') + ".txt";  // 254 bytes
  tree.Add("a/" + name, "long");
  const TrashResult result = Trash(tree.Path("a/"), name);
  ASSERT_TRUE(result.trashed()) << result.status.description;
  const std::string trashName = std::filesystem::path(result.where).filename();
  // The info's name is the longer of the two, so it sets the limit: the name in the trash may have
  // at most 245 bytes.
  EXPECT_LE(trashName.size() + std::string(".trashinfo").size(), 255u);
  // The full name survives in Path alone, so a restore does not depend on the shortened one.
  EXPECT_EQ(ReadTrashInfo(HomeTrash("info/" + trashName + ".trashinfo")).path, tree.Path("a/" + name));
}

TEST_F(TrashTest, ALinkGoesAsALinkAndItsFileStays) {
  tree.Add({{"a/target.txt", "target"}});
  // The target is relative, so the link dangles once it lies in files/. The check below therefore
  // uses lstat, as stat would fail there.
  ASSERT_EQ(::symlink("target.txt", tree.Path("a/link.txt").c_str()), 0);
  const TrashResult result = Trash(tree.Path("a/"), "link.txt");
  ASSERT_TRUE(result.trashed()) << result.status.description;
  struct stat info {};
  ASSERT_EQ(::lstat(result.where.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFile(tree.Path("a/target.txt")), "target");
}

struct BrokenTrashCase {
  const char* name;
  // A plain function pointer, which the rows' lambdas convert to because they capture nothing.
  void (*lay)(TempTree& tree);  // spoils the home trash
};
void PrintTo(const BrokenTrashCase& c, std::ostream* out) { *out << c.name; }

class NoTrashTest : public TrashTest, public testing::WithParamInterface<BrokenTrashCase> {};

TEST_P(NoTrashTest, TheFileIsKeptUntouchedAndNothingIsLeftInTheTrash) {
  GetParam().lay(tree);
  tree.Add("a/file.txt", "keep me");
  struct stat before {};
  ASSERT_EQ(::stat(tree.Path("a/file.txt").c_str(), &before), 0);
  const TrashResult result = Trash(tree.Path("a/"), "file.txt");
  // NoTrash means that no usable trash folder was found; a move that breaks off in a usable trash
  // gives Failed, as AMoveThatFailsTakesItsInfoBack shows.
  EXPECT_EQ(result.outcome, TrashOutcome::NoTrash);
  EXPECT_FALSE(result.status.description.empty());
  struct stat after {};
  ASSERT_EQ(::stat(tree.Path("a/file.txt").c_str(), &after), 0);
  // An equal inode number shows that the file stayed in place, where equal contents alone could
  // also come from a copy put back.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(tree.Path("a/file.txt")), "keep me");
  // Where info is a link, the listing follows it and so looks into the folder it leads to. Where
  // the trash is a file, the list is empty and the loop does nothing.
  for (const std::string& name : Entries(tree.Path("data/Trash/info")))
    EXPECT_EQ(name.find(".trashinfo"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, NoTrashTest,
    testing::Values(BrokenTrashCase{"TrashIsAFile", [](TempTree& t) { t.Add("data/Trash", "no folder"); }},
                    BrokenTrashCase{"FilesIsAFile", [](TempTree& t) { t.Add("data/Trash/files", "no folder"); }},
                    BrokenTrashCase{"InfoIsALink",
                                    [](TempTree& t) {
                                      t.Add("elsewhere/");
                                      // Creates a proper files folder, so that the linked info is
                                      // the one thing wrong, and also the parent folder that the
                                      // symlink call needs.
                                      t.Add("data/Trash/files/");
                                      ASSERT_EQ(
                                          ::symlink(t.Path("elsewhere").c_str(), t.Path("data/Trash/info").c_str()), 0);
                                    }}),
    [](const testing::TestParamInfo<BrokenTrashCase>& info) { return std::string(info.param.name); });

TEST_F(TrashTest, AMoveThatFailsTakesItsInfoBack) {
  tree.Add("a/file.txt", "keep me");
  // The last check before the rename fails: the info already written must go.
  platform::SetFaultHook(
      [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Delete ? EIO : 0; });
  const TrashResult result = Trash(tree.Path("a/"), "file.txt");
  // The hook returns EIO for the Delete operation and 0, meaning no fault, for the others, so the
  // trash is set up normally and the move itself fails.
  EXPECT_EQ(result.outcome, TrashOutcome::Failed);
  EXPECT_EQ(ReadFile(tree.Path("a/file.txt")), "keep me");
  EXPECT_TRUE(Entries(HomeTrash("info")).empty());
  EXPECT_TRUE(Entries(HomeTrash("files")).empty());
}

// The delete dialogs' step end to end: a real run, then Delete Same Files.
class TrashedDeleteTest : public TrashTest {
 protected:
  // Equal contents under the same relative name give one pair of kind Same. The pairs are read
  // from the report, so the run has to come first.
  void RunSamePair() {
    tree.Add({{"a/s.txt", "same"}, {"b/s.txt", "same"}});
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
    pairs = PairsOfKind(state.Report, LineKind::Same);
    ASSERT_EQ(pairs.size(), 1u);
  }
  // Declared before run, which is built from it, and so also destroyed after it.
  RunState state;
  FollowUpRun run{state};
  std::vector<CandidatePair> pairs;
  std::vector<Refusal> refusals;
};

TEST_F(TrashedDeleteTest, DeleteSameFilesPutsTheFileInTheTrash) {
  RunSamePair();
  EXPECT_TRUE(DeleteChosen(DeleteRule::StillTheSame, pairs[0].path1, &pairs[0], state.Setup, false, refusals));
  EXPECT_TRUE(refusals.empty());
  EXPECT_FALSE(Exists(pairs[0].path1));
  EXPECT_EQ(ReadFile(HomeTrash("files/s.txt")), "same");
  EXPECT_EQ(ReadTrashInfo(HomeTrash("info/s.txt.trashinfo")).path, pairs[0].path1);
}

TEST_F(TrashedDeleteTest, NoTrashKeepsTheFileUntilTheUserConfirmsAPermanentDelete) {
  RunSamePair();
  // A plain file stands where the trash folder belongs, so the trash cannot be created.
  tree.Add("data/Trash", "no folder");
  EXPECT_FALSE(DeleteChosen(DeleteRule::StillTheSame, pairs[0].path1, &pairs[0], state.Setup, false, refusals));
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_TRUE(refusals[0].noTrash);
  EXPECT_NE(refusals[0].reason.find("no trash"), std::string::npos) << refusals[0].reason;
  EXPECT_EQ(ReadFile(pairs[0].path1), "same");
  // Emptied so that the list checked after the second call holds that call's refusals alone.
  refusals.clear();
  // The broken trash is still in place and the arguments are the same except for the last, so it
  // is Removal::Permanently that lets the delete go through.
  EXPECT_TRUE(DeleteChosen(DeleteRule::StillTheSame, pairs[0].path1, &pairs[0], state.Setup, false, refusals,
                           Removal::Permanently));
  EXPECT_TRUE(refusals.empty());
  EXPECT_FALSE(Exists(pairs[0].path1));
  EXPECT_EQ(ReadFile(pairs[0].path2), "same");
}

TEST_F(TrashedDeleteTest, AFolderTurnedLinkLeadsNothingIntoTheTrash) {
  tree.Add({{"a/sub/s.txt", "same"}, {"b/sub/s.txt", "same"}});
  run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"), /*sub=*/true);
  pairs = PairsOfKind(state.Report, LineKind::Same);
  ASSERT_EQ(pairs.size(), 1u);
  // a/sub becomes a link to a folder that holds the same file.
  tree.Add("elsewhere/s.txt", "same");
  // The recorded path1 still resolves after the swap, and to equal contents. A comparison of
  // contents alone would pass, so the refusal has to come from how the path is reached.
  std::filesystem::remove_all(tree.Path("a/sub"));
  ASSERT_EQ(::symlink(tree.Path("elsewhere").c_str(), tree.Path("a/sub").c_str()), 0);
  EXPECT_FALSE(DeleteChosen(DeleteRule::StillTheSame, pairs[0].path1, &pairs[0], state.Setup, false, refusals));
  EXPECT_EQ(ReadFile(tree.Path("elsewhere/s.txt")), "same");
  EXPECT_TRUE(Entries(HomeTrash("files")).empty());
}

// A tmpfs of its own, in a private mount namespace, to stand for a volume
// other than the home's. Needs root; skipped otherwise.
class OtherVolumeTest : public TrashTest {
 protected:
  void SetUp() override {
    // Comes before the first possible skip, because TearDown runs after a skipped SetUp too and
    // restores what this call saved.
    TrashTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    // The new namespace lasts for the rest of the process, so a mount left behind would still be
    // there for later tests.
    if (::unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
    // Mounts may be shared between namespaces; without this recursive change to private, the tmpfs
    // could also appear outside the test.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "mounts cannot be made private: " << std::strerror(errno);
    tree.Add("volume/");
    volume_ = tree.Path("volume");
    if (::mount("tmpfs", volume_.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
      GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
    // Set only after a successful mount, so TearDown does not try to unmount after a skip.
    mounted_ = true;
    // Added after the mount: a file written earlier would lie in the folder underneath and be
    // hidden by the tmpfs.
    tree.Add("volume/d/f.txt", "on the volume");
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree even if something on it is still open.
    if (mounted_) ::umount2(volume_.c_str(), MNT_DETACH);
    TrashTest::TearDown();
  }
  // volume_ has no slash at its end, so Volume("") gives the slash-ended place that Trash needs.
  std::string Volume(const std::string& relative) const { return volume_ + "/" + relative; }

  std::string volume_;
  bool mounted_ = false;
};

struct VolumeCase {
  const char* name;
  void (*lay)(const std::string& volume);  // what the volume's top holds first
  // Relative to the volume's top.
  const char* trash;                       // the trash folder expected, "" for none
};
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

class VolumeTrashTest : public OtherVolumeTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTrashTest, TheVolumesOwnTrashIsUsedOnlyWhenItIsSafe) {
  GetParam().lay(volume_);
  const TrashResult result = Trash(Volume(""), "d/f.txt");
  const std::string expected = GetParam().trash;
  if (expected.empty()) {
    // The home trash is usable here, yet it is not taken as a substitute for a file on another
    // volume: the file stays where it is.
    EXPECT_EQ(result.outcome, TrashOutcome::NoTrash);
    EXPECT_EQ(ReadFile(Volume("d/f.txt")), "on the volume");
    return;
  }
  ASSERT_TRUE(result.trashed()) << result.status.description;
  EXPECT_EQ(result.where, Volume(expected + "/files/f.txt"));
  EXPECT_EQ(ReadFile(result.where), "on the volume");
  // Path is the absolute path here too, not one relative to the volume's top.
  EXPECT_EQ(ReadTrashInfo(Volume(expected + "/info/f.txt.trashinfo")).path, Volume("d/f.txt"));
  struct stat info {};
  // lstat does not follow a link, so a linked trash folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(Volume(expected).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(Exists(HomeTrash()));  // the home trash is not made for it
}

// mkdir's mode is cut by the umask, for example 01777 to 01755 with a umask of 022, so chmod sets
// the exact bits afterwards.
void MakeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The 0 in the names is root's user id, as these tests run as root. A .Trash is used when it is a
// real folder with the sticky bit; otherwise .Trash-0 is tried, and if that is a link or a file
// there is no further choice.
INSTANTIATE_TEST_SUITE_P(
    Tops, VolumeTrashTest,
    testing::Values(
        VolumeCase{"NoSharedTrash", [](const std::string&) {}, ".Trash-0"},
        VolumeCase{"StickySharedTrash", [](const std::string& v) { MakeFolder(v + "/.Trash", 01777); }, ".Trash/0"},
        VolumeCase{"SharedTrashNotSticky", [](const std::string& v) { MakeFolder(v + "/.Trash", 0777); }, ".Trash-0"},
        VolumeCase{"SharedTrashIsALink",
                   [](const std::string& v) {
                     // The target has the sticky mode that a shared trash needs, so being a link
                     // is the only reason to pass it over.
                     MakeFolder(v + "/real", 01777);
                     ASSERT_EQ(::symlink("real", (v + "/.Trash").c_str()), 0);
                   },
                   ".Trash-0"},
        VolumeCase{"UserTrashIsALink",
                   [](const std::string& v) {
                     // Mode 0700 is what a user's trash should have, so here too the link alone
                     // decides.
                     MakeFolder(v + "/real", 0700);
                     ASSERT_EQ(::symlink("real", (v + "/.Trash-0").c_str()), 0);
                   },
                   ""},
        VolumeCase{"UserTrashIsAFile",
                   [](const std::string& v) {
                     const int fd = ::open((v + "/.Trash-0").c_str(), O_CREAT | O_WRONLY, 0600);
                     ASSERT_GE(fd, 0);
                     ::close(fd);
                   },
                   ""}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

TEST_F(OtherVolumeTest, ALinkedSharedTrashLeadsNothingElsewhere) {
  MakeFolder(Volume("real"), 01777);
  ASSERT_EQ(::symlink("real", Volume(".Trash").c_str()), 0);
  ASSERT_TRUE(Trash(Volume(""), "d/f.txt").trashed());
  // The row SharedTrashIsALink checks where the file lands; this checks that not even an empty
  // folder was made through the link.
  EXPECT_TRUE(Entries(Volume("real")).empty());
}

}  // namespace
}  // namespace veltrane::compare
