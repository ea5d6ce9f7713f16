/*
 * Saves settings through PutConfig into a temporary folder and checks what is left behind: the
 * return code, the bytes of the live file, the names in the folder and the error box. The fixture
 * supplies the folder, the recording box and the file name, and the parameterized suites derive
 * from it to run rows of values, backup counts or failing steps. Failures are injected through a
 * shared hook in the platform layer, which is given the kind of operation and a path and makes the
 * operation fail by returning an errno value. TearDown clears that hook, so a test may set it and
 * simply return.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "SettingsTestSupport.h"
#include "platform/FileSystem.h"
#include "settings/Config.h"

namespace veltrane::settings {
namespace {

using platform::FileOp;
using support::Entries;
using support::ReadBytes;
using support::RecordingMessageBox;
using support::TempTree;
using support::WriteBytes;
using Strings = std::vector<std::string>;

Settings Sample() {
  Settings s;
  s.OutputDrive = "/home/u/";
  s.OutputFileName = "Def1.txt";
  s.ViewerPath = "xdg-open";
  s.Extensions.Assign({"txt", "csv"});
  return s;
}

// The names in a folder, sorted.
Strings Listing(const std::string& folder) {
  // A directory_iterator promises no order, so the map does the sorting: indexing it inserts the
  // name as a key, with a value nobody reads.
  std::map<std::string, int> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names[entry.path().filename().string()];
  Strings out;
  for (const auto& [name, unused] : names) out.push_back(name);
  return out;
}

class PutConfigTest : public ::testing::Test {
 protected:
  // The hooks are lambdas that capture locals of the test body by reference. Those locals are gone
  // once the body returns, so the hook must be dropped before anything else can call it.
  void TearDown() override { platform::SetFaultHook(nullptr); }
  std::string Cfg() const { return temp.Path("veltrane.cfg"); }
  TempTree temp;
  RecordingMessageBox box;
};

TEST_F(PutConfigTest, WritesFiveCrLfLines) {
  ASSERT_EQ(PutConfig(Cfg(), Sample(), box), 0);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(ReadBytes(Cfg()),
            "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File\r\n"
            "/home/u/\r\nDef1.txt\r\nxdg-open\r\ntxt, csv\r\n");
  // With no earlier file there is nothing to back up, and the temporary veltrane.cfg.new must be
  // gone as well.
  EXPECT_EQ(Listing(temp.Root()), Strings{"veltrane.cfg"});
}

TEST_F(PutConfigTest, EmptyListGivesEmptyLine5) {
  Settings s = Sample();
  s.Extensions.Assign({});
  ASSERT_EQ(PutConfig(Cfg(), s, box), 0);
  const std::string bytes = ReadBytes(Cfg());
  EXPECT_TRUE(bytes.ends_with("\r\nxdg-open\r\n\r\n")) << bytes;
}

struct RoundTripRow {
  const char* name;
  std::string drive, fileName, viewer;
  Strings extensions;
};
// GoogleTest finds this overload through the row's namespace and prints the row's name on a
// failure instead of its raw bytes.
void PrintTo(const RoundTripRow& row, std::ostream* out) { *out << row.name; }

class RoundTrip : public PutConfigTest, public ::testing::WithParamInterface<RoundTripRow> {};

TEST_P(RoundTrip, ReadsBackTheSameSettings) {
  const RoundTripRow& row = GetParam();
  Settings written;
  written.OutputDrive = row.drive;
  written.OutputFileName = row.fileName;
  written.ViewerPath = row.viewer;
  for (std::size_t i = 0; i < row.extensions.size(); ++i) written.Extensions[static_cast<int>(i)] = row.extensions[i];
  // An empty entry ends the list, so this cuts off whatever a fresh Settings may hold from there
  // on. The FullList row fills indices 0 to 32 and puts its end mark at index 33.
  written.Extensions[static_cast<int>(row.extensions.size())] = "";
  ASSERT_EQ(PutConfig(Cfg(), written, box), 0);

  // Reading into a fresh object makes sure that a match comes from the file and not from the
  // settings that were written.
  Settings read;
  ASSERT_EQ(GetConfig(Cfg(), read, box), 0);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(read.OutputDrive, row.drive);
  EXPECT_EQ(read.OutputFileName, row.fileName);
  EXPECT_EQ(read.ViewerPath, row.viewer);
  EXPECT_EQ(Entries(read.Extensions), row.extensions);
}

Strings ThirtyThree() {
  Strings out;
  for (int i = 1; i <= 33; ++i) out.push_back("x" + std::to_string(i));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RoundTrip,
    ::testing::Values(RoundTripRow{"Plain", "/home/u/", "Def1.txt", "xdg-open", {"txt", "csv"}},
                      RoundTripRow{"EmptyValuesAndList", "", "", "", {}},
                      RoundTripRow{"FullList", "d", "f", "v", ThirtyThree()},
                      RoundTripRow{"BlanksInside", "/home/u/My Files/", "out put.txt", "/opt/my viewer/v", {"c", "h"}},
                      RoundTripRow{"CommaInValues", "/data/a,b/", "x,y.txt", "/opt/v,w", {"txt"}},
                      RoundTripRow{"BlankAtEitherEnd", " /lead", "trail.txt ", " both ", {"txt"}},
                      RoundTripRow{"TabsKept", "\td", "f\t", "v", {"t\tx"}},
                      RoundTripRow{"NonUtf8Bytes", "/home/\xFF\xFE/", "\xC3\xA9.txt", "v", {"\xE9xt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The generations, newest first: the live file and its four backups.
const Strings kGenerations = {"veltrane.cfg", "veltrane.bak", "veltrane.bk1", "veltrane.bk2", "veltrane.bk3"};

class Rotation : public PutConfigTest, public ::testing::WithParamInterface<int> {};

TEST_P(Rotation, ShiftsEveryGenerationOneOlder) {
  const int present = GetParam();  // the newest `present` generations exist before the save
  for (int g = 0; g < present; ++g) WriteBytes(temp.Path(kGenerations[g]), "generation " + std::to_string(g));

  ASSERT_EQ(PutConfig(Cfg(), Sample(), box), 0);
  EXPECT_TRUE(box.shown.empty());

  EXPECT_EQ(ReadBytes(Cfg()), FormatConfig(Sample()));
  const int after = std::min(present + 1, 5);
  for (int g = 1; g < after; ++g)
    EXPECT_EQ(ReadBytes(temp.Path(kGenerations[g])), "generation " + std::to_string(g - 1)) << kGenerations[g];
  Strings expected(kGenerations.begin(), kGenerations.begin() + after);
  // Listing returns names in sorted order, while kGenerations runs by age and starts with
  // veltrane.cfg, which sorts after the backups.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(temp.Root()), expected);
}

// Range leaves out its end, so this runs 0 to 5 present: from a first save to a full set of
// generations.
INSTANTIATE_TEST_SUITE_P(Generations, Rotation, ::testing::Range(0, 6),
                         [](const auto& info) { return std::to_string(info.param) + "Present"; });

TEST_F(PutConfigTest, BackupIsNotAffectedByLaterSaves) {
  // The backup may be a second link to the old file: writing the new file
  // must never go through it.
  Settings first = Sample();
  first.ViewerPath = "first";
  Settings second = Sample();
  second.ViewerPath = "second";
  // The first save finds no live file and so makes no backup. The second one turns the first's
  // file into veltrane.bak.
  ASSERT_EQ(PutConfig(Cfg(), first, box), 0);
  ASSERT_EQ(PutConfig(Cfg(), second, box), 0);
  EXPECT_EQ(ReadBytes(temp.Path("veltrane.bak")), FormatConfig(first));
  EXPECT_EQ(ReadBytes(Cfg()), FormatConfig(second));
}

TEST_F(PutConfigTest, StaleNewFileIsReplacedAndRemoved) {
  WriteBytes(temp.Path("veltrane.cfg.new"), "left by a crash");
  ASSERT_EQ(PutConfig(Cfg(), Sample(), box), 0);
  // No veltrane.bak may appear here: the leftover was never a live file, so it must not enter the
  // generations.
  EXPECT_EQ(Listing(temp.Root()), Strings{"veltrane.cfg"});
  EXPECT_EQ(ReadBytes(Cfg()), FormatConfig(Sample()));
}

TEST_F(PutConfigTest, LiveFileAlwaysHoldsOldOrNewSettings) {
  for (const std::string& name : kGenerations) WriteBytes(temp.Path(name), "old " + name);
  const std::string oldBytes = "old veltrane.cfg";
  const std::string newBytes = FormatConfig(Sample());
  int checks = 0;
  // The hook returns 0 and so lets each operation go ahead; it only uses the moment to look at the
  // live file. ReadBytes goes through std::ifstream, not the platform layer, so the hook does not
  // call itself.
  platform::SetFaultHook([&](FileOp, const std::string&) {
    const std::string now = ReadBytes(Cfg());
    EXPECT_TRUE(now == oldBytes || now == newBytes) << now;
    ++checks;
    return 0;
  });
  ASSERT_EQ(PutConfig(Cfg(), Sample(), box), 0);
  // Without this the test would also pass if the hook were never called and nothing had been
  // compared.
  EXPECT_GE(checks, 6);
}

// The two names can differ: linking the live file to its backup is asked about veltrane.bak, but
// the message names veltrane.cfg. An empty name stands for the folder itself.
struct FaultRow {
  const char* name;
  FileOp op;
  std::string path;  // the name the failing service is asked about
  int error;
  std::string failedName;  // the name the message gives
  bool liveFileIsNew;      // only a failed folder flush comes after the replace
};
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

class FailedSave : public PutConfigTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FailedSave, KeepsLiveFileAndRemovesNewFile) {
  const FaultRow& row = GetParam();
  for (const std::string& name : kGenerations) WriteBytes(temp.Path(name), "old " + name);
  const std::string failing = row.path.empty() ? temp.Root() : temp.Path(row.path);
  // Both operation and path must match. The three renames differ only in their path, and
  // veltrane.bak is the path of a rename as well as of the link.
  platform::SetFaultHook(
      [&](FileOp op, const std::string& path) { return op == row.op && path == failing ? EACCES : 0; });

  EXPECT_EQ(PutConfig(Cfg(), Sample(), box), row.error);

  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].title, "GetConfig/Veltrane");
  const std::string failedName = row.failedName.empty() ? temp.Root() : temp.Path(row.failedName);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // text starts with this prefix.
  EXPECT_EQ(box.shown[0].text.rfind("Error " + std::to_string(row.error) + ": ", 0), 0u) << box.shown[0].text;
  EXPECT_NE(box.shown[0].text.find(": " + failedName + " (Permission denied)"), std::string::npos) << box.shown[0].text;
  EXPECT_EQ(ReadBytes(Cfg()), row.liveFileIsNew ? FormatConfig(Sample()) : "old veltrane.cfg");
  EXPECT_FALSE(std::filesystem::exists(temp.Path("veltrane.cfg.new")));
  // No generation is lost beyond the oldest, which the save drops anyway.
  std::vector<std::string> contents;
  for (const std::string& name : Listing(temp.Root())) contents.push_back(ReadBytes(temp.Path(name)));
  // The old contents are looked for in whichever file holds them, because a save that stops midway
  // may have moved some generations and not others. The loop ends before index 4, veltrane.bk3,
  // whose content may be gone.
  for (int g = 0; g < 4; ++g)
    EXPECT_NE(std::find(contents.begin(), contents.end(), "old " + kGenerations[g]), contents.end()) << kGenerations[g];
}

// Each row fails one step of a save, in the order of the error codes 4 to 9. The three renames
// share code 6 and are told apart by the name in the message. After SyncFolder the new settings
// are already live, though the save still reports an error.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedSave,
    ::testing::Values(FaultRow{"WriteNewFile", FileOp::Write, "veltrane.cfg.new", 4, "veltrane.cfg.new", false},
                      FaultRow{"DeleteOldest", FileOp::Delete, "veltrane.bk3", 5, "veltrane.bk3", false},
                      FaultRow{"RenameBk2", FileOp::Rename, "veltrane.bk2", 6, "veltrane.bk2", false},
                      FaultRow{"RenameBk1", FileOp::Rename, "veltrane.bk1", 6, "veltrane.bk1", false},
                      FaultRow{"RenameBak", FileOp::Rename, "veltrane.bak", 6, "veltrane.bak", false},
                      FaultRow{"LinkLiveToBak", FileOp::Link, "veltrane.bak", 7, "veltrane.cfg", false},
                      FaultRow{"ReplaceLive", FileOp::Replace, "veltrane.cfg", 8, "veltrane.cfg", false},
                      FaultRow{"SyncFolder", FileOp::Sync, "", 9, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PutConfigTest, FolderNamedLikeTheFileIsReported) {
  ASSERT_TRUE(platform::CreateFolder(Cfg()).ok());
  // This is the same code as in the ReplaceLive row: the new file could be written, but it cannot
  // take the place of a folder. It must then be removed again, and the folder left standing.
  EXPECT_EQ(PutConfig(Cfg(), Sample(), box), 8);
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_TRUE(platform::FolderExists(Cfg()));
  EXPECT_FALSE(std::filesystem::exists(temp.Path("veltrane.cfg.new")));
}

// No hook is needed, since the missing parent folder gives a real error. The message names the
// .new file because that is the one being written at this point, and PutConfig does not create the
// folder.
TEST_F(PutConfigTest, UnwritableFolderIsReported) {
  const std::string cfg = temp.Path("no-such-folder/veltrane.cfg");
  EXPECT_EQ(PutConfig(cfg, Sample(), box), 4);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Error 4: Cannot write file: " + cfg + ".new (No such file or directory)");
}

// Whatever stands at veltrane.cfg.new beforehand is replaced as a name: a
// link there is never written through, a FIFO never opened.
TEST_F(PutConfigTest, NewFileNeverFollowsWhatStandsAtItsName) {
  VELTRANE_SKIP_WITHOUT_SYMLINKS();
  WriteBytes(temp.Path("victim.txt"), "keep me");
  for (const char* entry : {"link", "fifo"}) {
    const std::string newFile = Cfg() + ".new";
    // This removes the entry itself, not the target of a link, and does nothing if the name is
    // free.
    std::filesystem::remove(newFile);
    if (std::string(entry) == "link") {
      ASSERT_EQ(symlink(temp.Path("victim.txt").c_str(), newFile.c_str()), 0);
    } else {
      // Opening a FIFO for writing normally blocks until a reader comes, so a save that opened it
      // would hang here rather than fail a check.
      const int made = ::mkfifo(newFile.c_str(), 0644);
      if (made != 0 && errno == ENOSYS) continue;  // Windows has no FIFOs: the link case alone
      ASSERT_EQ(made, 0);
    }
    ASSERT_EQ(PutConfig(Cfg(), Sample(), box), 0) << entry;
    EXPECT_EQ(ReadBytes(temp.Path("victim.txt")), "keep me") << entry;
    EXPECT_TRUE(ReadBytes(Cfg()).ends_with("txt, csv\r\n")) << entry;
    // A plain exists would follow a link and report on victim.txt. symlink_status looks at the
    // entry at this name itself.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(newFile))) << entry;
  }
  EXPECT_TRUE(box.shown.empty());
}

}  // namespace
}  // namespace veltrane::settings
