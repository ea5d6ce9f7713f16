// Copy Different into a destination that fills up: a tmpfs of its own, in a
// private mount namespace (needs root; skipped otherwise).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "TempTree.h"
#include "compare/CopyDifference.h"

namespace veltrane::compare {
namespace {

using testsupport::ReadFile;
using testsupport::TempTree;

TEST(FullDestinationTest, WhatDoesNotFitIsListedAndNothingHalfWrittenStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  if (::unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "mounts cannot be made private: " << std::strerror(errno);
  TempTree tree;
  const std::string block(100 * 1024, 'x');
  tree.Add({{"a/1.txt", block + "1"}, {"a/2.txt", block + "2"}, {"a/3.txt", block + "3"}, {"small/", ""}});
  const std::string volume = tree.Path("small");
  if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
    GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);

  const std::string dest = volume + "/Modify";
  const CopyOutcome outcome =
      CopyDifferentFiles(dest, {tree.Path("a/1.txt"), tree.Path("a/2.txt"), tree.Path("a/3.txt")}, false);
  // Two fit, the third does not: it is listed with the system's reason, and
  // no piece of it is left in the destination, under its name or another.
  ASSERT_EQ(outcome.refusals.size(), 1u);
  EXPECT_EQ(outcome.refusals[0].path, tree.Path("a/3.txt"));
  EXPECT_NE(outcome.refusals[0].reason.find("No space left on device"), std::string::npos)
      << outcome.refusals[0].reason;
  EXPECT_EQ(ReadFile(dest + "/1.txt"), block + "1");
  EXPECT_EQ(ReadFile(dest + "/2.txt"), block + "2");
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dest)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
  EXPECT_NE(CopyRefusalMessage(dest, outcome).find("3.txt"), std::string::npos);
  ::umount2(volume.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace veltrane::compare
