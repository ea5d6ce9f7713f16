// The reads ahead of a folder run's batches (io_uring, on a cold cache)
// change no result: the real command line, on one tree, with the reads ahead
// of every batch and with none, gives the same report and output file, byte
// for byte, in every mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "CliInTree.h"
#include "TempTree.h"

namespace veltrane {
namespace {

using testsupport::ReadFile;

struct ReadAheadCase {
  const char* name;
  std::vector<std::string> options;
};
void PrintTo(const ReadAheadCase& c, std::ostream* out) { *out << c.name; }

class ReadAheadTest : public clitest::CliInTree, public testing::WithParamInterface<ReadAheadCase> {
 protected:
  void SetUp() override {
    // Folders of many pairs, so that every worker has batches of them.
    for (int folder = 0; folder < 3; ++folder) {
      for (int i = 0; i < 120; ++i) {
        const std::string name = "d" + std::to_string(folder) + "/f" + std::to_string(i);
        const std::string text = "line " + std::to_string(i) + "\n// note\nend\n";
        if (i % 17 != 5) tree.Add("a/" + name + ".txt", text);
        if (i % 19 != 7)
          tree.Add("b/" + name + ".txt", i % 11 == 3 ? "Line  " + std::to_string(i) + "\n// other\nend\n" : text);
        tree.Add("a/" + name + ".bin", std::string(100 + i, static_cast<char>(i)));
        tree.Add("b/" + name + ".bin", std::string(100 + i, static_cast<char>(i % 13 == 0 ? i + 1 : i)));
      }
    }
    // A large pair, compared the other way, differing in its last byte.
    std::string large(3 << 20, 'x');
    tree.Add("a/d1/large.bin", large);
    large.back() = 'y';
    tree.Add("b/d1/large.bin", large);
    // One that cannot be read (by anyone but root), one whose second file
    // is not there (a dangling link), one whose second file is a device.
    tree.Add({{"a/d2/locked.txt", "x\n"},
              {"b/d2/locked.txt", "x\n"},
              {"a/d2/gone.txt", "x\n"},
              {"a/d2/dev.txt", "x\n"},
              {"a/d0/solo.bin", "s"}});
    ASSERT_EQ(::chmod(tree.Path("a/d2/locked.txt").c_str(), 0), 0);
    ASSERT_EQ(::symlink("nowhere", tree.Path("b/d2/gone.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", tree.Path("b/d2/dev.txt").c_str()), 0);
  }

  // The report and the output file of a run with VELTRANE_READ_AHEAD set.
  std::pair<std::string, std::string> Run(const char* readAhead, const std::string& output) {
    ::setenv("VELTRANE_READ_AHEAD", readAhead, 1);
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"--sub", "--output", tree.Path(output), "a/", "b/"});
    const auto run = Cli(args);
    ::unsetenv("VELTRANE_READ_AHEAD");
    EXPECT_EQ(run.exitStatus, 1) << run.err;  // pairs differ
    return {run.out, ReadFile(tree.Path(output))};
  }
};

TEST_P(ReadAheadTest, ReadsAheadChangeNoResult) {
  const auto none = Run("off", "none.txt");
  const auto ahead = Run("always", "ahead.txt");
  EXPECT_EQ(none.first, ahead.first);
  EXPECT_EQ(none.second, ahead.second);
  EXPECT_NE(none.first.find("Different"), std::string::npos);
  EXPECT_NE(none.first.find("File2 Open Err."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadAheadTest,
                         testing::Values(ReadAheadCase{"ByExtension", {}}, ReadAheadCase{"Binary", {"--binary"}},
                                         ReadAheadCase{"Text", {"--text"}},
                                         ReadAheadCase{"IgnoreCaseAndSpace", {"--text", "-i", "-w"}},
                                         ReadAheadCase{"IgnoreComment", {"--text", "--ignore-comment"}},
                                         ReadAheadCase{"NewFiles", {"-N"}}, ReadAheadCase{"Types", {"--types=*.bin"}}),
                         [](const testing::TestParamInfo<ReadAheadCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrane
