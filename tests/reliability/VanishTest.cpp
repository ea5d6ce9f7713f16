// Entries that vanish or change between the listing of a folder and the
// comparison of a pair. The listing of a folder is taken when the walk opens
// it, so a comparer that changes the tree just before it hands a pair to the
// real engine makes the race happen at a chosen moment, every time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "Hostile.h"
#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"
#include "platform/Path.h"

namespace veltrane::reliability {
namespace {

namespace fs = std::filesystem;
using testsupport::TempTree;

// Runs a change of the tree just before the real engine first hears of a
// chosen pair: at its hint (the walk has listed the folder, the engine's
// workers have seen none of its pairs), or at its compare when there was no
// hint. The hints are passed on, so the workers meet the changed tree.
class MeddlingComparer : public compare::PairComparer {
 public:
  compare::PairResult Compare(const compare::PairRequest& pair) override {
    Meddle(pair.file1);
    return engine_.Compare(pair);
  }
  void Expect(const compare::PairRequest& pair) override {
    Meddle(pair.file1);
    engine_.Expect(pair);
  }
  void ForgetExpected() override { engine_.ForgetExpected(); }
  std::map<std::string, std::function<void()>> before;  // file 1 -> change, made once

 private:
  void Meddle(const std::string& file1) {
    auto it = before.find(file1);
    if (it == before.end()) return;
    auto change = std::move(it->second);
    before.erase(it);
    change();
  }

 private:
  compare::EngineComparer engine_;
};

class VanishTest : public testing::Test {
 protected:
  // The report newest first, one line per entry, as the command line prints it.
  std::string Run(bool subFolders = false) { return RunThroughCore(FolderInputs(subFolders), comparer); }

  testsupport::WorkingFolder folder;
  TempTree& tree = folder.tree();
  MeddlingComparer comparer;
};

TEST_F(VanishTest, FilesThatChangeBeforeTheirTurnGetHonestLines) {
  tree.Add({{"a/1.txt", "one\n"},
            {"b/1.txt", "one\n"},
            {"a/2.txt", "two\n"},
            {"b/2.txt", "two\n"},  // file 1 deleted
            {"a/3.txt", "three\n"},
            {"b/3.txt", "three\n"},  // file 2 deleted
            {"a/4.txt", "four\n"},
            {"b/4.txt", "four\n"},  // file 1 becomes a FIFO
            {"a/5.txt", "five\n"},
            {"b/5.txt", "five\n"},  // file 2 becomes a folder
            {"a/6.txt", "six\n"},
            {"b/6.txt", "six\n"},  // file 2 rewritten
            {"a/7.txt", "seven\n"},
            {"b/7.txt", "seven\n"},  // file 1 becomes a link to a device
            {"a/8.txt", "eight\n"},
            {"b/8.txt", "eight\n"}});  // untouched
  const std::string root = tree.Root();
  // All changes happen after the listing, when the walk announces pair 1.
  comparer.before[platform::NativeSeparators("a/1.txt")] = [root] {
    fs::remove(root + "a/2.txt");
    fs::remove(root + "b/3.txt");
    fs::remove(root + "a/4.txt");
#if !defined(_WIN32)  // there, file 1 is simply gone
    MakeFifo(root + "a/4.txt");
#endif
    fs::remove(root + "b/5.txt");
    fs::create_directory(root + "b/5.txt");
    std::ofstream(root + "b/6.txt", std::ios::trunc) << "six changed\n";
    fs::remove(root + "a/7.txt");
#if !defined(_WIN32)
    MakeSymlink("/dev/zero", root + "a/7.txt");
#endif
  };
  EXPECT_EQ(Run(), platform::NativeSeparators("  Same <a/8.txt> and <b/8.txt>\n"
                                              "File1 Open Err. <a/7.txt> and <b/7.txt>\n"
                                              "Different <a/6.txt> and <b/6.txt>\n"
                                              "File2 Open Err.<a/5.txt> and <b/5.txt>\n"
                                              "File1 Open Err. <a/4.txt> and <b/4.txt>\n"
                                              "File2 Open Err.<a/3.txt> and <b/3.txt>\n"
                                              "File1 Open Err. <a/2.txt> and <b/2.txt>\n"
                                              "  Same <a/1.txt> and <b/1.txt>\n"));
}

TEST_F(VanishTest, FolderThatVanishesOrTurnsIntoALinkBeforeItsTurn) {
  tree.Add({{"a/s1/f", "1\n"},
            {"b/s1/f", "1\n"},
            {"a/s2/f", "2\n"},
            {"b/s2/f", "2\n"},
            {"a/s3/f", "3\n"},
            {"b/s3/f", "3\n"},
            {"a/s4/f", "4\n"}});
  const std::string root = tree.Root();
  comparer.before[platform::NativeSeparators("a/s1/f")] = [root] {
    fs::remove_all(root + "a/s2");    // gone: nothing to list
    fs::remove_all(root + "b/s3");    // partner folder gone: its files are open errors
#if !defined(_WIN32)                  // folder links need a privilege there
    fs::remove_all(root + "a/s4");    // becomes a link to its own folder: the walk
    MakeSymlink(".", root + "a/s4");  // lists a/ once more and must still end
#endif
  };
  const std::string report = Run(true);
  const auto lines = Lines(report);
  ASSERT_GE(lines.size(), 4u) << report;
  EXPECT_EQ(lines[lines.size() - 1], platform::NativeSeparators("  Same <a/s1/f> and <b/s1/f>"));
  EXPECT_EQ(lines[lines.size() - 2], platform::NativeSeparators("No Files a/s2/"));
  EXPECT_EQ(lines[lines.size() - 3], platform::NativeSeparators("File2 Open Err.<a/s3/f> and <b/s3/f>"));
#if !defined(_WIN32)
  // Through the link the walk sees a/ again one level down; links in that
  // listing are not folders, so the walk cannot go round for ever.
  EXPECT_NE(report.find("a/s4/s1/f"), std::string::npos) << report;
  EXPECT_EQ(report.find("a/s4/s4/"), std::string::npos) << report;
#endif
}

}  // namespace
}  // namespace veltrane::reliability
