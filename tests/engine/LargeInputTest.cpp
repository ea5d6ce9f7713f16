// Inputs beyond 4 GiB (sparse files), one very long line, and a large,
// very different pair that the cost bound keeps finite.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <random>
#include <string>

#include "EngineTestSupport.h"
#include "UnifiedPatch.h"
#include "veltrane/engine.h"

using engine_test::TempDir;

namespace {

constexpr int64_t kBeyond4GiB = (int64_t{4} << 30) + 4096;

// Creates a sparse file of `size` bytes with `tail` written at its end.
// Returns false when the file system cannot hold it sparsely.
bool MakeSparse(const std::string& path, int64_t size, const std::string& tail) {
#if defined(_WIN32)
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  bool ok = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  OVERLAPPED at{};
  const uint64_t tailAt = static_cast<uint64_t>(size) - tail.size();
  at.Offset = static_cast<DWORD>(tailAt);
  at.OffsetHigh = static_cast<DWORD>(tailAt >> 32);
  DWORD written = 0;
  ok = ok && WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, &at) && written == tail.size();
  CloseHandle(file);
  return ok;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok =
      ::ftruncate(fd, size) == 0 && ::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
                                        static_cast<ssize_t>(tail.size());
  struct stat info {};
  ok = ok && ::fstat(fd, &info) == 0 && info.st_blocks * 512 < (off_t{64} << 20);
  ::close(fd);
  return ok;
#endif
}

TEST(LargeInput, SparseFilesBeyond4GiBBothModes) {
  TempDir dir;
  std::string path1 = dir.Path("one"), path2 = dir.Path("two");
  // The huge first line of NUL bytes is equal; the last lines differ.
  if (!MakeSparse(path1, kBeyond4GiB, "\n1\n2\n3\nfour\n") || !MakeSparse(path2, kBeyond4GiB, "\n1\n2\n3\nFOUR\n"))
    GTEST_SKIP() << "file system cannot hold sparse files beyond 4 GiB";
  auto binary = engine_test::MatchPaths(path1, path2, dir.Path("out.txt"), "", 1);
  EXPECT_EQ(binary.result, 3);
  const uint64_t offset = static_cast<uint64_t>(kBeyond4GiB) - 5;
  EXPECT_NE(binary.record.find("first difference at offset: " + std::to_string(offset) + "\n"), std::string::npos)
      << binary.record;
  EXPECT_NE(binary.record.find("differing bytes in the common length " + std::to_string(kBeyond4GiB) + ": 4\n"),
            std::string::npos)
      << binary.record;
  auto text = engine_test::MatchPaths(path1, path2, dir.Path("out.txt"), "", 0);
  EXPECT_EQ(text.result, 3);
  EXPECT_NE(text.record.find("@@ -2,4 +2,4 @@\n 1\n 2\n 3\n-four\n+FOUR\n"), std::string::npos) << text.record;
}

TEST(LargeInput, OneLongLine) {
  TempDir dir;
  std::string line(100 << 20, 'x');
  std::string other = line;
  other[50 << 20] = 'y';
  EXPECT_EQ(engine_test::MatchContents(dir, line, line + "\n", "", 0).result, 0);
  auto outcome = engine_test::MatchContents(dir, line + "\n", other + "\n", "s", 0);
  EXPECT_EQ(outcome.result, 3);
  EXPECT_GT(outcome.record.size(), size_t{200} << 20);
}

TEST(LargeInput, LongLineCommentAcrossReadPieces) {
  // Lines over 16 MiB are read piece by piece (1 MiB pieces); a marker
  // that straddles two pieces must still be found.
  TempDir dir;
  std::string code((1 << 20) - 1, 'x');
  std::string one = code + "//" + std::string(20 << 20, 'a') + "\nend\n";
  std::string two = code + "//" + std::string(20 << 20, 'b') + "\nend\n";
  EXPECT_EQ(engine_test::MatchContents(dir, one, two, "c//", 0).result, 0);
  EXPECT_EQ(engine_test::MatchContents(dir, one, two, "", 0).result, 3);
  EXPECT_EQ(engine_test::MatchContents(dir, one, "  " + two, "sc//", 0).result, 0);
  std::string upper = one;
  upper[5] = 'X';
  EXPECT_EQ(engine_test::MatchContents(dir, upper, two, "uc//", 0).result, 0);
  EXPECT_EQ(engine_test::MatchContents(dir, upper, two, "c//", 0).result, 3);
}

TEST(LargeInput, VeryDifferentInputsFinishWithValidDiff) {
  // Two files of short lines from a tiny alphabet, independently random:
  // the edit distance is huge and every line has many matches, so the
  // search runs into its cost bound. The result must still be a diff.
  std::mt19937 random(7);
  std::string one, two;
  for (int i = 0; i < 400000; ++i) one += static_cast<char>('a' + random() % 4), one += '\n';
  for (int i = 0; i < 400000; ++i) two += static_cast<char>('a' + random() % 4), two += '\n';
  TempDir dir;
  auto outcome = engine_test::MatchContents(dir, one, two, "", 0);
  ASSERT_EQ(outcome.result, 3);
  std::string rebuilt, reason;
  ASSERT_TRUE(engine_test::ApplyUnified(one, outcome.record, rebuilt, reason)) << reason;
  EXPECT_TRUE(rebuilt == two);
}

}  // namespace
