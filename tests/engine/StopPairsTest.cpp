// StopPairs ends a long compare part-way: the call returns
// VELTRANE_STOPPED and appends no record, until ResumePairs lifts the stop;
// small pairs and PairVerdict are not cut.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "SparseFile.h"
#include "veltrane/engine.h"

using engine_test::TempDir;

namespace {

// Long enough that no machine compares it in the moment before the stop.
constexpr int64_t kLong = int64_t{8} << 30;

struct StopCase {
  const char* name;
  int32_t mode;
  const char* tail2;  // file 1 ends in "end\n"
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopPairsTest : public testing::TestWithParam<StopCase> {
 protected:
  void TearDown() override { ResumePairs(); }
};

TEST_P(StopPairsTest, ALongPairStoppedPartWayHasNoVerdictAndNoRecord) {
  const StopCase& c = GetParam();
  TempDir dir;
  const std::string path1 = dir.Path("one"), path2 = dir.Path("two"), output = dir.Path("out.txt");
  if (!veltrane::testsupport::MakeSparseFile(path1, kLong, "end\n") ||
      !veltrane::testsupport::MakeSparseFile(path2, kLong, c.tail2))
    GTEST_SKIP() << "file system cannot hold sparse files of 8 GiB";

  int32_t result = -1;
  std::thread call([&] { result = MatchPair(path1.c_str(), path2.c_str(), output.c_str(), "", c.mode, 7); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto stoppedAt = std::chrono::steady_clock::now();
  StopPairs();
  call.join();
  const auto took = std::chrono::steady_clock::now() - stoppedAt;

  EXPECT_EQ(result, VELTRANE_STOPPED);
  EXPECT_EQ(engine_test::ReadFile(output), "") << "a stopped pair claims no verdict";
  // Generous: reading the rest of the pair would take seconds.
  EXPECT_LT(took, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Modes, StopPairsTest,
                         testing::Values(StopCase{"BinarySame", 1, "end\n"},
                                         StopCase{"BinaryDifferentAtTheEnd", 1, "END\n"},
                                         StopCase{"TextSame", 0, "end\n"},
                                         StopCase{"TextDifferentAtTheEnd", 0, "END\n"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(StopPairs, TheStopHoldsForLaterCallsUntilResumedButNotForSmallPairsOrPairVerdict) {
  TempDir dir;
  const std::string output = dir.Path("out.txt");
  // 8 MiB: read in pieces, so the stop is seen at the first read.
  const std::string large(8 << 20, 'x');
  const std::string large1 = dir.Write("large1", large), large2 = dir.Write("large2", large);
  const std::string small1 = dir.Write("small1", "a\nb\n"), small2 = dir.Write("small2", "a\nB\n");
  QueuePair(small1.c_str(), small2.c_str(), output.c_str(), "", 0, 7);

  StopPairs();
  EXPECT_EQ(MatchPair(large1.c_str(), large2.c_str(), output.c_str(), "", 1, 7), VELTRANE_STOPPED);
  EXPECT_EQ(MatchPair(large1.c_str(), large2.c_str(), output.c_str(), "", 0, 7), VELTRANE_STOPPED);
  EXPECT_EQ(OutputFaultCount(), OutputFaultCount());  // writes what a batch gathered
  EXPECT_EQ(engine_test::ReadFile(output), "");
  // A delete asks PairVerdict: its answer is never cut short.
  EXPECT_EQ(PairVerdict(large1.c_str(), large2.c_str(), "", 1, 7), VELTRANE_SAME);
  EXPECT_EQ(PairVerdict(large1.c_str(), large2.c_str(), "", 0, 7), VELTRANE_SAME);
  // A small pair, compared ahead or not, is done in a moment: its verdict.
  EXPECT_EQ(MatchPair(small1.c_str(), small2.c_str(), output.c_str(), "", 0, 7), VELTRANE_DIFFERENT);
  EXPECT_EQ(MatchPair(small2.c_str(), small1.c_str(), output.c_str(), "", 1, 7), VELTRANE_DIFFERENT);
  OutputFaultCount();
  const std::string smallRecords = engine_test::ReadFile(output);
  EXPECT_EQ(smallRecords.find("=== Different (text): " + small1), 0u) << smallRecords;
  EXPECT_NE(smallRecords.find("=== Different (binary): " + small2), std::string::npos) << smallRecords;

  ResumePairs();
  const auto resumed = engine_test::MatchPaths(large1, large2, output, "", 1);
  EXPECT_EQ(resumed.result, VELTRANE_SAME);
  EXPECT_EQ(resumed.record, "=== Same (binary): " + large1 + " " + large2 + "\n");
}

}  // namespace

namespace {

// The window takes pairs compared ahead on its own thread and hands the rest
// to a thread of the run: together the two calls give what MatchPair gives.
TEST(MatchQueuedPair, TakesAPairComparedAheadOrLeavesItToMatchPair) {
  TempDir dir;
  const std::string output = dir.Path("out.txt"), expected = dir.Path("expected.txt");
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) files.push_back(dir.Write("f" + std::to_string(i), i % 3 == 0 ? "a\nb\n" : "a\nB\n"));
  const std::string& first = files[0];
  EXPECT_EQ(MatchQueuedPair(first.c_str(), files[1].c_str(), output.c_str(), "", 0, 7), -1) << "not announced";
  for (std::size_t i = 1; i < files.size(); ++i) QueuePair(first.c_str(), files[i].c_str(), output.c_str(), "", 0, 7);
  int leftToMatchPair = 0;
  for (std::size_t i = 1; i < files.size(); ++i) {
    int32_t result = MatchQueuedPair(first.c_str(), files[i].c_str(), output.c_str(), "", 0, 7);
    if (result < 0) {
      ++leftToMatchPair;
      result = MatchPair(first.c_str(), files[i].c_str(), output.c_str(), "", 0, 7);
    }
    EXPECT_EQ(result, i % 3 == 0 ? VELTRANE_SAME : VELTRANE_DIFFERENT) << i;
    EXPECT_EQ(MatchPair(first.c_str(), files[i].c_str(), expected.c_str(), "", 0, 7), result) << i;
  }
  OutputFaultCount();
  EXPECT_EQ(engine_test::ReadFile(output), engine_test::ReadFile(expected));
  RecordProperty("left to MatchPair", leftToMatchPair);
}

}  // namespace
