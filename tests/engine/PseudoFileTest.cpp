// Files whose size is not their length: the kernel's pseudo files report 0
// (/proc) or a whole page (/sys) whatever they hold. Compared against a
// regular copy of what they hold, they are the same, in both modes, read
// when their turn comes or compared ahead; a copy that differs is different,
// with the real lengths in the record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "EngineTestSupport.h"
#include "veltrane/engine.h"

namespace engine_test {
namespace {

struct PseudoCase {
  const char* name;
  const char* path;
  int32_t mode;
  bool announced;  // announced with QueuePair, so compared ahead on a worker
};

class PseudoFile : public ::testing::TestWithParam<PseudoCase> {};

TEST_P(PseudoFile, SameAsARegularCopyOfWhatItHolds) {
  const PseudoCase& c = GetParam();
  struct stat info {};
  if (::stat(c.path, &info) != 0 || !S_ISREG(info.st_mode)) GTEST_SKIP() << c.path << " is not there";
  const std::string content = ReadFile(c.path);
  ASSERT_FALSE(content.empty());
  ASSERT_NE(static_cast<std::size_t>(info.st_size), content.size()) << "its size tells its length";
  TempDir dir;
  const std::string copy = dir.Write("copy", content);
  std::string other = content;
  other.back() ^= 1;
  const std::string changed = dir.Write("changed", other);
  const std::string output = dir.Path("out.txt");
  auto match = [&](const std::string& one, const std::string& two) {
    if (c.announced) {
      QueuePair(one.c_str(), two.c_str(), output.c_str(), "", c.mode, 7);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a worker compares it meanwhile
    }
    const Outcome outcome = MatchPaths(one, two, output, "", c.mode);
    OutputFaultCount();  // records gathered for a batch are in the file now
    return outcome.result;
  };
  EXPECT_EQ(match(c.path, copy), 0);
  EXPECT_EQ(match(copy, c.path), 0);
  EXPECT_EQ(match(c.path, changed), 3);
  if (c.mode == 1) {
    const std::string size = std::to_string(content.size());
    EXPECT_NE(ReadFile(output).find("sizes: " + size + " " + size + "\n"), std::string::npos) << ReadFile(output);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PseudoFile,
                         ::testing::Values(PseudoCase{"ProcText", "/proc/version", 0, false},
                                           PseudoCase{"ProcBinary", "/proc/version", 1, false},
                                           PseudoCase{"ProcReadAhead", "/proc/version", 0, true},
                                           PseudoCase{"ProcReadAheadBinary", "/proc/version", 1, true},
                                           PseudoCase{"SysText", "/sys/devices/system/cpu/possible", 0, false},
                                           PseudoCase{"SysBinary", "/sys/devices/system/cpu/possible", 1, false},
                                           PseudoCase{"SysReadAhead", "/sys/devices/system/cpu/possible", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Small files are read into buffers a thread keeps from file to file, so a
// file is often read into room left by a larger one: its end still comes
// from the reads, not from the room, for a pseudo file too.
TEST(PseudoFileAfterALargerOne, ReadToItsEndNotToTheRoomLeft) {
  const char* path = "/proc/version";
  const std::string content = ReadFile(path);
  if (content.empty()) GTEST_SKIP() << path << " is not there";
  TempDir dir;
  const std::string output = dir.Path("out.txt");
  const std::string large(256 * 1024, 'x');
  const std::string copy = dir.Write("copy", content);
  const std::string longer = dir.Write("longer", content + large.substr(0, 1000));
  const std::string shorter = dir.Write("shorter", content.substr(1));
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(MatchPaths(dir.Write("large1", large), dir.Write("large2", large), output, "", mode).result, 0);
    EXPECT_EQ(MatchPaths(path, copy, output, "", mode).result, 0);
    EXPECT_EQ(MatchPaths(path, longer, output, "", mode).result, 3);
    EXPECT_EQ(MatchPaths(shorter, path, output, "", mode).result, 3);
    EXPECT_EQ(MatchPaths(copy, path, output, "", mode).result, 0);
  }
  const std::string size = std::to_string(content.size());
  EXPECT_NE(ReadFile(output).find("sizes: " + size + " " + std::to_string(content.size() + 1000) + "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace engine_test
