// Inputs beyond 4 GiB (sparse files), one very long line, and a large,
// very different pair that the cost bound keeps finite.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "EngineTestSupport.h"
#include "SparseFile.h"
#include "UnifiedPatch.h"
#include "veltrane/engine.h"

using engine_test::TempDir;

namespace {

constexpr int64_t kBeyond4GiB = (int64_t{4} << 30) + 4096;

using veltrane::testsupport::MakeSparseFile;

TEST(LargeInput, SparseFilesBeyond4GiBBothModes) {
  TempDir dir;
  std::string path1 = dir.Path("one"), path2 = dir.Path("two");
  // The huge first line of NUL bytes is equal; the last lines differ.
  if (!MakeSparseFile(path1, kBeyond4GiB, "\n1\n2\n3\nfour\n") ||
      !MakeSparseFile(path2, kBeyond4GiB, "\n1\n2\n3\nFOUR\n"))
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
