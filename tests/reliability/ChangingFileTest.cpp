// Files cut short and restored by another process while real runs of the
// command line compare them. A run must never end by a signal: the pair
// gets an honest line (its verdict, or "Different" when the file changed
// while it was read) and the run goes on to the pairs after it.
//
// The cutting goes on, as fast as the writer can, for the whole of every
// run, so once the engine is sound no timing can make this test fail; an
// engine that touches a mapped page past the end of the file dies here
// within a few runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

// Text of numbered lines, exactly size bytes long.
std::string NumberedLines(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  for (std::size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + " of the changing file\n";
  text.resize(size);
  return text;
}

// Cuts a file to half its length and writes the rest back, again and
// again, until stopped; each state holds a moment, so that a compare that
// began on the whole file often meets the cut one.
class Cutter {
 public:
  Cutter(const std::string& path, const std::string& content) : content_(content) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_BINARY);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    thread_ = std::thread([this] { Run(); });
  }
  ~Cutter() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  unsigned long Cuts() const { return cuts_; }

 private:
  void Run() {
    const auto half = static_cast<long long>(content_.size() / 2);
    while (!stop_) {
      if (::ftruncate(fd_, half) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      const std::size_t rest = content_.size() - static_cast<std::size_t>(half);
      if (::pwrite(fd_, content_.data() + half, rest, half) != static_cast<long long>(rest)) break;
      ++cuts_;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  const std::string& content_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> cuts_{0};
  std::thread thread_;
};

struct ChangingCase {
  const char* name;
  bool folder;  // a folder run with neighbours before and after, or the pair alone
  bool binary;
  std::size_t size;
};

class ChangingFile : public testing::TestWithParam<ChangingCase> {};

TEST_P(ChangingFile, NoRunEndsByASignalAndEveryPairGetsItsLine) {
  const ChangingCase& c = GetParam();
  TempTree tree;
  const std::string content = NumberedLines(c.size);
  tree.Add({{"a/m.txt", content}, {"b/m.txt", content}});
  if (c.folder)
    tree.Add({{"a/l.txt", "before\n"}, {"b/l.txt", "before\n"}, {"a/n.txt", "after\n"}, {"b/n.txt", "after\n"}});
  std::vector<std::string> args{"--output", "out.txt", c.binary ? "--binary" : "--text"};
  if (c.folder) {
    args.insert(args.end(), {"a/", "b/"});
  } else {
    args.insert(args.end(), {"a/m.txt", "b/m.txt"});
  }
  const std::size_t pairs = c.folder ? 3 : 1;

  Cutter cutter(tree.Path("b/m.txt"), content);
  constexpr int kRuns = 25;
  for (int run = 0; run < kRuns; ++run) {
    const auto result = RunCli(args, tree.Root());
    ASSERT_LT(result.exitStatus, 2) << "run " << run << " after " << cutter.Cuts() << " cuts\n" << result.err;
    const auto lines = Lines(result.out);
    // The summary, then the pairs newest first.
    ASSERT_EQ(lines.size(), pairs + 1) << result.out;
    EXPECT_EQ(lines[0], "Compare  " + std::to_string(pairs) + " pair files.");
    // Pair lines may carry the forced mode after the names.
    auto startsWith = [](const std::string& line, const std::string& head) {
      return line.rfind(platform::NativeSeparators(head), 0) == 0;
    };
    if (c.folder) {
      EXPECT_TRUE(startsWith(lines[1], "  Same <a/n.txt> and <b/n.txt>")) << result.out;
      EXPECT_TRUE(startsWith(lines[3], "  Same <a/l.txt> and <b/l.txt>")) << result.out;
    }
    const std::string middle = lines[c.folder ? 2 : 1];
    EXPECT_TRUE(startsWith(middle, "  Same <a/m.txt> and <b/m.txt>") ||
                startsWith(middle, "Different <a/m.txt> and <b/m.txt>"))
        << middle;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ChangingFile,
                         testing::Values(ChangingCase{"PairText512K", false, false, 512 << 10},
                                         ChangingCase{"PairBinary512K", false, true, 512 << 10},
                                         ChangingCase{"FolderText512K", true, false, 512 << 10},
                                         ChangingCase{"FolderBinary512K", true, true, 512 << 10},
                                         ChangingCase{"PairText2M", false, false, 2 << 20},
                                         ChangingCase{"PairBinary6M", false, true, 6 << 20},
                                         ChangingCase{"FolderBinary6M", true, true, 6 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::reliability
