// Pairs announced with PrefetchPair: their files are read ahead and their
// records may be written behind, yet every result and every byte of the
// output file must be what the plain calls give.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "veltrane/engine.h"

namespace engine_test {
namespace {

struct PairFiles {
  std::string name;
  std::string content1;
  std::string content2;  // "\x01" for a missing second file
  int32_t mode;
};

const std::vector<PairFiles> kPairs = {
    {"same", "a\nb\n", "a\nb\n", 1},     {"different", "a\nb\n", "a\nc\n", 0},
    {"crlf", "a\nb\n", "a\r\nb\r\n", 0}, {"binary", std::string("\0\1\2", 3), std::string("\0\1\3", 3), 1},
    {"missing", "x\n", "\x01", 1},       {"empty", "", "", 0},
};

// Writes every pair's files under dir and returns (file1, file2) paths.
std::vector<std::pair<std::string, std::string>> WritePairs(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> paths;
  for (const PairFiles& pair : kPairs) {
    const std::string one = dir.Write(pair.name + ".1", pair.content1);
    const std::string two =
        pair.content2 == "\x01" ? dir.Path(pair.name + ".2") : dir.Write(pair.name + ".2", pair.content2);
    paths.emplace_back(one, two);
  }
  return paths;
}

TEST(ReadAhead, AnnouncedPairsGiveTheSameResultsAndOutput) {
  TempDir plain, announced;
  const auto plainPaths = WritePairs(plain);
  const auto announcedPaths = WritePairs(announced);
  std::vector<int32_t> plainResults, announcedResults;
  for (std::size_t i = 0; i < kPairs.size(); ++i)
    plainResults.push_back(MatchPair(plainPaths[i].first.c_str(), plainPaths[i].second.c_str(),
                                     plain.Path("out").c_str(), "", kPairs[i].mode, 7));
  for (const auto& [one, two] : announcedPaths) PrefetchPair(one.c_str(), two.c_str());
  for (std::size_t i = 0; i < kPairs.size(); ++i)
    announcedResults.push_back(MatchPair(announcedPaths[i].first.c_str(), announcedPaths[i].second.c_str(),
                                         announced.Path("out").c_str(), "", kPairs[i].mode, 7));
  EXPECT_EQ(plainResults, announcedResults);
  OutputFaultCount();  // waits for the records written behind
  std::string expected = ReadFile(plain.Path("out"));
  std::string got = ReadFile(announced.Path("out"));
  // The two folders differ in name only.
  for (std::size_t at; (at = got.find(announced.Path(""))) != std::string::npos;)
    got.replace(at, announced.Path("").size(), plain.Path(""));
  EXPECT_EQ(got, expected);
}

TEST(ReadAhead, AFileChangedAfterItWasReadIsReadAgain) {
  TempDir dir;
  const std::string one = dir.Write("one", "same text\n");
  const std::string two = dir.Write("two", "same text\n");
  const std::string gone1 = dir.Write("gone1", "x\n");
  const std::string gone2 = dir.Write("gone2", "x\n");
  const auto modified = std::filesystem::last_write_time(two);
  PrefetchPair(one.c_str(), two.c_str());
  PrefetchPair(gone1.c_str(), gone2.c_str());
  // Give the helpers time to read; the result must not depend on whether
  // they did.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WriteFile(two, "SAME TEXT\n");  // same size
  // Even with the old modification time back, the change is seen.
  std::error_code ec;
  std::filesystem::last_write_time(two, modified, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_EQ(std::remove(gone2.c_str()), 0);
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), dir.Path("out").c_str(), "", 1, 7), VELTRANE_DIFFERENT);
  EXPECT_EQ(MatchPair(gone1.c_str(), gone2.c_str(), dir.Path("out").c_str(), "", 1, 7), VELTRANE_FILE2_OPEN_ERR);
}

TEST(ReadAhead, RecordsKeepCallOrderAcrossAnnouncedAndPlainPairs) {
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(100 + i);
    dir.Write(name + ".1", std::string(static_cast<std::size_t>(i) * 50, 'a'));
    dir.Write(name + ".2", std::string(static_cast<std::size_t>(i) * 50, i % 3 ? 'a' : 'b'));
    names.push_back(name);
  }
  const std::string out = dir.Path("out");
  for (int i = 0; i < 40; ++i) {
    // Every fourth pair is not announced: its record is written at once,
    // after those still queued.
    if (i % 4 != 0) PrefetchPair(dir.Path(names[i] + ".1").c_str(), dir.Path(names[i] + ".2").c_str());
    MatchPair(dir.Path(names[i] + ".1").c_str(), dir.Path(names[i] + ".2").c_str(), out.c_str(), "", 1, 7);
  }
  OutputFaultCount();
  const std::string records = ReadFile(out);
  std::size_t at = 0;
  for (const std::string& name : names) {
    const std::size_t found = records.find(dir.Path(name + ".1"), at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
  }
}

TEST(ReadAhead, FaultsOfRecordsWrittenBehindAreCounted) {
  TempDir dir;
  const std::string one = dir.Write("one", "a\n");
  const std::string two = dir.Write("two", "b\n");
  const int32_t before = OutputFaultCount();
  PrefetchPair(one.c_str(), two.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), "/dev/full", "", 1, 7), VELTRANE_DIFFERENT);
  EXPECT_EQ(OutputFaultCount(), before + 1);
}

}  // namespace
}  // namespace engine_test
