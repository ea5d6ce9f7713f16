// A folder run whose pairs the engine compares ahead on worker threads must
// give what the same run gives one pair at a time: the same report, line for
// line, and the same output file, byte for byte, whatever the pairs are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"

namespace veltrane::reliability {
namespace {

namespace fs = std::filesystem;
using testsupport::TempTree;

// The engine, told of the coming pairs (pipelined) or not (one at a time).
// Either way, a change of the tree runs once, before the engine hears of
// the first pair: after the walk has listed the first folder.
class ChangingComparer : public compare::PairComparer {
 public:
  explicit ChangingComparer(bool pipelined) : pipelined_(pipelined) {}
  compare::PairResult Compare(const compare::PairRequest& pair) override {
    ChangeOnce();
    return engine_.Compare(pair);
  }
  void Expect(const compare::PairRequest& pair) override {
    if (!pipelined_) return;
    ChangeOnce();
    engine_.Expect(pair);
  }
  void ForgetExpected() override { engine_.ForgetExpected(); }
  std::function<void()> change;

 private:
  void ChangeOnce() {
    if (!change) return;
    auto once = std::move(change);
    change = nullptr;
    once();
  }
  bool pipelined_;
  compare::EngineComparer engine_;
};

struct RunResult {
  std::string report;  // newest first, one line per entry
  std::string output;  // the output file
};

// A file the engine cannot read even as root: a write-only attribute of
// the kernel's own file system, behind a link; as another user, a file
// without rights. False when neither can be made here (on Windows a file
// without write rights can still be read).
bool MakeUnreadable(const std::string& path) {
  if (::geteuid() != 0) {
    std::ofstream(path) << "secret\n";
    SetMode(path, 0);
    if (!std::ifstream(path)) return true;
    SetMode(path, 0600);
    fs::remove(path);
    return false;
  }
  for (const char* attribute : {"/sys/bus/pci/rescan", "/sys/bus/platform/drivers_probe"}) {
    struct stat info {};
    if (::stat(attribute, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0444) == 0) {
      MakeSymlink(attribute, path);
      return true;
    }
  }
  return false;
}

class PipelineTest : public testing::Test {
 protected:
  RunResult Run(bool pipelined, const std::string& options, const std::function<void()>& change) {
    compare::CompareInputs inputs = FolderInputs(/*subFolders=*/true);
    inputs.ignoreCase = options.find('u') != std::string::npos;
    inputs.text = options.find('t') != std::string::npos;
    inputs.binary = options.find('b') != std::string::npos;
    ChangingComparer comparer(pipelined);
    comparer.change = change;
    RunResult result;
    result.report = RunThroughCore(inputs, comparer);
    result.output = testsupport::ReadFile(tree.Path("out.txt"));
    return result;
  }

  testsupport::WorkingFolder folder;
  TempTree& tree = folder.tree();
};

TEST_F(PipelineTest, PipelinedRunGivesTheReportAndOutputOfAOnePairAtATimeRun) {
  tree.Add({{"a/same.txt", "one\ntwo\n"},
            {"b/same.txt", "one\ntwo\n"},
            {"a/diff.txt", "one\ntwo\nthree\n"},
            {"b/diff.txt", "one\n2\nthree\n"},
            {"a/case.txt", "Hello\n"},
            {"b/case.txt", "hello\n"},
            {"a/bytes.bin", std::string("\0\1\2\3", 4)},
            {"b/bytes.bin", std::string("\0\1\7\3\4", 5)},
            {"a/only-a.txt", "left\n"},
            {"b/only-b.txt", "right\n"},
            {"a/vanishes.txt", "here\n"},
            {"b/vanishes.txt", "here\n"},
            {"a/partner-vanishes.bin", "x"},
            {"b/partner-vanishes.bin", "x"},
            {"a/empty", ""},
            {"b/empty", ""},
            {"a/sub/deep.txt", "d\n"},
            {"b/sub/deep.txt", "D\n"},
            {"a/sub/deeper/none/", ""},
            {"b/sub/", ""}});
  for (int i = 0; i < 300; ++i) {
    // Enough pairs to keep the workers ahead of the walk.
    const std::string name = "many/f" + std::to_string(1000 + i) + (i % 2 ? ".txt" : ".bin");
    tree.Add("a/" + name, std::string(static_cast<std::size_t>(i) * 7, 'x'));
    if (i % 17 != 0) tree.Add("b/" + name, std::string(static_cast<std::size_t>(i) * 7, i % 5 ? 'x' : 'y'));
  }
  // Large pairs, over the size compared ahead (sparse, so quick to make).
  for (const char* side : {"a/large.bin", "b/large.bin", "a/large.txt", "b/large.txt"}) {
    std::ofstream(tree.Path(side)) << "start\n";
    fs::resize_file(tree.Path(side), std::uintmax_t{5} << 20);
  }
  std::ofstream(tree.Path("b/large.txt"), std::ios::app) << "end\n";
  const bool unreadable = MakeUnreadable(tree.Path("a/unreadable.txt")) && MakeUnreadable(tree.Path("b/locked.txt"));
  if (unreadable) tree.Add("a/locked.txt", "x\n");
  const std::string root = tree.Root();
  auto vanish = [root] {
    fs::remove(root + "a/vanishes.txt");
    fs::remove(root + "b/partner-vanishes.bin");
  };
  auto restore = [root] {
    std::ofstream(root + "a/vanishes.txt") << "here\n";
    std::ofstream(root + "b/partner-vanishes.bin") << "x";
  };

  for (const std::string options : {"", "tu", "b"}) {
    SCOPED_TRACE("options " + options);
    const RunResult one = Run(false, options, vanish);
    restore();
    const RunResult pipelined = Run(true, options, vanish);
    restore();
    EXPECT_EQ(pipelined.report, one.report);
    EXPECT_TRUE(pipelined.output == one.output) << "the output files differ";
    // The run did meet every kind of pair.
    auto met = [&one](const std::string& line) {
      return one.report.find(platform::NativeSeparators(line)) != std::string::npos;
    };
    EXPECT_TRUE(met("File1 Open Err. <a/vanishes.txt>")) << one.report;
    EXPECT_TRUE(met("File2 Open Err.<a/partner-vanishes.bin>"));
    EXPECT_TRUE(met("File2 Open Err.<a/only-a.txt>"));
    EXPECT_TRUE(met("Different <a/large.txt>"));
    if (unreadable) {
      EXPECT_TRUE(met("File1 Open Err. <a/unreadable.txt>")) << one.report;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The workers hold files open at once that a run one pair at a time never
// does, each in a descriptor table of its own, and the caller compares
// pairs too. Under a descriptor limit that leaves room for one pair compared
// on its own (two files given, no worker at all), a run of many pairs must
// still open every file: a worker's want of descriptors is no open error of
// the pair.
TEST(PipelineDescriptors, ALimitThatFitsOnePairFitsAWholeRun) {
  VELTRANE_SKIP_ON_WINDOWS("the descriptor limit is set with prlimit, which Windows lacks");
  if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime needs descriptors of its own under the limit";
  TempTree one, many;
  one.Add({{"a/f", "same\n"}, {"b/f", "same\n"}});
  for (int i = 0; i < 400; ++i) {
    const std::string name = "f" + std::to_string(i);
    many.Add({{"a/" + name, name + "\n"}, {"b/" + name, name + "\n"}});
  }
  auto run = [](const TempTree& tree, int limit, const char* place1, const char* place2) {
    return testsupport::RunProgram(
        "/usr/bin/prlimit",
        {"--nofile=" + std::to_string(limit), VELTRANE_CLI_PATH, "--output", "out.txt", place1, place2}, tree.Root());
  };
  int fits = 4;
  while (fits < 32 && run(one, fits, "a/f", "b/f").exitStatus != 0) ++fits;
  ASSERT_LT(fits, 32) << "no limit let one pair be compared";
  for (int limit = fits; limit < fits + 4; ++limit) {
    // Again and again: which thread compares which pair varies from run to run.
    for (int again = 0; again < 5; ++again) {
      const auto result = run(many, limit, "a/", "b/");
      EXPECT_EQ(result.exitStatus, 0) << "--nofile=" << limit << "\n" << result.err;
      EXPECT_EQ(result.out.find("Open Err."), std::string::npos) << "--nofile=" << limit;
    }
  }
}

}  // namespace
}  // namespace veltrane::reliability
