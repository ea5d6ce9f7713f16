// What reading a file can meet, through the real command line: files whose
// size is not their length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Hostile.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

// /proc/version reports size 0 and holds a line: against a regular copy of
// that line it is the same, as one named pair and as the partner of a file
// in a folder run (through a link, so it is read ahead like any file).
TEST(Reading, APseudoFileIsTheSameAsARegularCopyOfWhatItHolds) {
  struct stat info {};
  if (::stat("/proc/version", &info) != 0) GTEST_SKIP() << "no /proc";
  TempTree tree;
  const std::string content = testsupport::ReadFile("/proc/version");
  ASSERT_FALSE(content.empty());
  tree.Add({{"copy.txt", content}, {"b/version.txt", content}, {"b/other.txt", "x\n"}, {"a/other.txt", "x\n"}});
  MakeSymlink("/proc/version", tree.Path("a/version.txt"));
  for (const char* mode : {"--text", "--binary"}) {
    SCOPED_TRACE(mode);
    auto pair = RunCli({"--output", "out.txt", mode, "/proc/version", "copy.txt"}, tree.Root());
    EXPECT_EQ(pair.exitStatus, 0) << pair.out << pair.err;
    auto folder = RunCli({"--output", "out.txt", mode, "a/", "b/"}, tree.Root());
    EXPECT_EQ(folder.exitStatus, 0) << folder.out << folder.err;
  }
}

}  // namespace
}  // namespace veltrane::reliability
