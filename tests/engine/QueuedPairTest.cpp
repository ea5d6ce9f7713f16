// Pairs announced with QueuePair: workers compare them ahead and their
// records are appended in batches, yet every result and every byte of the
// output file must be what the plain calls give.
#include <fcntl.h>
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#else
#include <io.h>
#endif

#include <chrono>
#include <cstdio>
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
  std::string options;
};

const std::vector<PairFiles> kPairs = {
    {"same", "a\nb\n", "a\nb\n", 1, ""},
    {"different", "a\nb\n", "a\nc\n", 0, ""},
    {"crlf", "a\nb\n", "a\r\nb\r\n", 0, ""},
    {"binary", std::string("\0\1\2", 3), std::string("\0\1\3", 3), 1, ""},
    {"missing", "x\n", "\x01", 1, ""},
    {"empty", "", "", 0, ""},
    {"case", "Abc\n", "aBC\n", 0, "u"},
    {"comment", "x // one\n", "x // two\n", 0, "c//"},
    // Over the size compared ahead: left to MatchPair itself.
    {"large", std::string(3 << 20, 'a'), std::string(3 << 20, 'a') + "b", 1, ""},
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

// The output file of a folder, its folder's name put back to `as`.
std::string OutputAs(const TempDir& dir, const TempDir& as) {
  OutputFaultCount();  // writes the records gathered for a batch
  std::string got = ReadFile(dir.Path("out"));
  const std::string from = dir.Path(""), to = as.Path("");
  for (std::size_t at = 0; (at = got.find(from, at)) != std::string::npos; at += to.size())
    got.replace(at, from.size(), to);
  return got;
}

std::vector<int32_t> MatchAll(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& paths) {
  std::vector<int32_t> results;
  for (std::size_t i = 0; i < kPairs.size(); ++i)
    results.push_back(MatchPair(paths[i].first.c_str(), paths[i].second.c_str(), dir.Path("out").c_str(),
                                kPairs[i].options.c_str(), kPairs[i].mode, 7));
  return results;
}

void QueueAll(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& paths) {
  for (std::size_t i = 0; i < kPairs.size(); ++i)
    QueuePair(paths[i].first.c_str(), paths[i].second.c_str(), dir.Path("out").c_str(), kPairs[i].options.c_str(),
              kPairs[i].mode, 7);
}

TEST(QueuedPair, QueuedPairsGiveTheSameResultsAndOutput) {
  TempDir plain, queued;
  const auto plainPaths = WritePairs(plain);
  const auto queuedPaths = WritePairs(queued);
  const std::vector<int32_t> plainResults = MatchAll(plain, plainPaths);
  QueueAll(queued, queuedPaths);
  // Let the workers finish some pairs ahead; the results must not depend
  // on how many they did.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(MatchAll(queued, queuedPaths), plainResults);
  EXPECT_EQ(OutputAs(queued, plain), OutputAs(plain, plain));
}

std::vector<int32_t> MatchAllBackwards(const TempDir& dir,
                                       const std::vector<std::pair<std::string, std::string>>& paths) {
  std::vector<int32_t> results;
  for (std::size_t i = kPairs.size(); i-- > 0;)
    results.push_back(MatchPair(paths[i].first.c_str(), paths[i].second.c_str(), dir.Path("out").c_str(),
                                kPairs[i].options.c_str(), kPairs[i].mode, 7));
  return results;
}

TEST(QueuedPair, CallsThatSkipQueuedPairsStillGetTheirOwnResults) {
  TempDir plain, queued;
  const auto plainPaths = WritePairs(plain);
  const auto queuedPaths = WritePairs(queued);
  const std::vector<int32_t> plainForwards = MatchAll(plain, plainPaths);
  const std::vector<int32_t> plainBackwards = MatchAllBackwards(plain, plainPaths);
  // Every pair queued twice; the calls go forwards, then backwards, so that
  // each backward call passes over hints that are never followed.
  QueueAll(queued, queuedPaths);
  QueueAll(queued, queuedPaths);
  EXPECT_EQ(MatchAll(queued, queuedPaths), plainForwards);
  EXPECT_EQ(MatchAllBackwards(queued, queuedPaths), plainBackwards);
  EXPECT_EQ(OutputAs(queued, plain), OutputAs(plain, plain));
}

TEST(QueuedPair, ACallWithOtherArgumentsIsNotTheQueuedPair) {
  TempDir dir;
  const std::string one = dir.Write("one", "Abc\n");
  const std::string two = dir.Write("two", "aBC\n");
  const std::string out = dir.Path("out");
  QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 0, 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), out.c_str(), "u", 0, 7), VELTRANE_SAME);
  QueuePair(one.c_str(), two.c_str(), out.c_str(), "u", 0, 7);
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), out.c_str(), "u", 1, 7), VELTRANE_DIFFERENT);
}

// The freshness rule: what a worker read before a file changed is used only
// when the read came after the pair was queued. A file changed before its
// pair is queued is always seen as changed, even with the same size and
// times, and so is one changed after a queue was dropped.
TEST(QueuedPair, AFileChangedBeforeItsPairIsQueuedIsSeenChanged) {
  TempDir dir;
  const std::string one = dir.Write("one", "same text\n");
  const std::string two = dir.Write("two", "same text\n");
  const std::string out = dir.Path("out");
  QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ForgetQueuedPairs();  // the run stopped before this pair
  const auto modified = std::filesystem::last_write_time(two);
  WriteFile(two, "SAME TEXT\n");  // same size
  // Even with the old modification time back, the change is seen.
  std::error_code ec;
  std::filesystem::last_write_time(two, modified, ec);
  ASSERT_FALSE(ec) << ec.message();
  QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7);
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7), VELTRANE_DIFFERENT);
  ASSERT_EQ(std::remove(two.c_str()), 0);
  QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7);
  EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7), VELTRANE_FILE2_OPEN_ERR);
}

// A file rewritten after its pair was queued (between the listing and the
// pair's turn) gives either verdict, but its record always agrees with it.
TEST(QueuedPair, AFileRewrittenAfterQueueingGivesAVerdictItsRecordAgreesWith) {
  TempDir dir;
  const std::string out = dir.Path("out");
  std::vector<std::string> ones, twos;
  for (int i = 0; i < 200; ++i) {
    ones.push_back(dir.Write("f" + std::to_string(i) + ".1", "line\n"));
    twos.push_back(dir.Write("f" + std::to_string(i) + ".2", "line\n"));
  }
  for (int i = 0; i < 200; ++i) QueuePair(ones[i].c_str(), twos[i].c_str(), out.c_str(), "", 0, 7);
  for (int i = 0; i < 200; ++i) WriteFile(twos[i], "LINE\n");
  std::vector<int32_t> results;
  for (int i = 0; i < 200; ++i) results.push_back(MatchPair(ones[i].c_str(), twos[i].c_str(), out.c_str(), "", 0, 7));
  OutputFaultCount();
  const std::string all = ReadFile(out);
  std::size_t at = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(results[i] == VELTRANE_SAME || results[i] == VELTRANE_DIFFERENT) << i;
    const std::string header = std::string("=== ") + (results[i] == VELTRANE_SAME ? "Same" : "Different") +
                               " (text): " + ones[i] + " " + twos[i] + "\n";
    const std::size_t found = all.find(header, at);
    ASSERT_NE(found, std::string::npos) << header;
    at = found + header.size();
  }
}

TEST(QueuedPair, RecordsKeepCallOrderAcrossQueuedAndPlainPairs) {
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
    // Every fourth pair is not queued: its record is written at once,
    // after those gathered for a batch.
    if (i % 4 != 0)
      QueuePair(dir.Path(names[i] + ".1").c_str(), dir.Path(names[i] + ".2").c_str(), out.c_str(), "", 1, 7);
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

// Pairs taken right after they are announced are often still with a worker,
// and the caller waits for it: every such wait must end with the worker's
// result (a lost wake-up once held folder runs on Windows for good).
TEST(QueuedPair, ACallerWaitingForAWorkerIsAlwaysWoken) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> paths;
  const std::string content(64 << 10, 'a');
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i);
    paths.emplace_back(dir.Write(name + ".1", content), dir.Write(name + ".2", i % 2 ? content : content + "b"));
  }
  const std::string out = dir.Path("out");
  for (int round = 0; round < 2000; ++round) {
    for (const auto& [one, two] : paths) QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7);
    for (std::size_t i = 0; i < paths.size(); ++i)
      ASSERT_EQ(MatchPair(paths[i].first.c_str(), paths[i].second.c_str(), out.c_str(), "", 1, 7),
                i % 2 ? VELTRANE_SAME : VELTRANE_DIFFERENT)
          << "round " << round << ", pair " << i;
  }
}

TEST(QueuedPair, FaultsOfRecordsWrittenInABatchAreCounted) {
  TempDir dir;
  const std::string one = dir.Write("one", "a\n");
  const std::string two = dir.Write("two", "b\n");
  const int32_t before = OutputFaultCount();
  for (int i = 0; i < 3; ++i) {
    QueuePair(one.c_str(), two.c_str(), "/dev/full", "", 1, 7);
    EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), "/dev/full", "", 1, 7), VELTRANE_DIFFERENT);
  }
  EXPECT_EQ(OutputFaultCount(), before + 3);
}

// The window writes what is gathered before the viewer or a follow-up
// dialog reads the output file in the middle of a run: after the call the
// file holds the record of every pair taken so far, while the run still
// holds its binding.
TEST(QueuedPair, WriteGatheredRecordsPutsEveryRecordTakenSoFarInTheFileMidRun) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "f" + std::to_string(10 + i);
    pairs.emplace_back(dir.Write(name + ".1", "a\nb\n"), dir.Write(name + ".2", i % 2 ? "a\nb\n" : "a\nc\n"));
  }
  const std::string out = dir.Path("out"), reference = dir.Path("reference");
  for (const auto& [one, two] : pairs) MatchPair(one.c_str(), two.c_str(), reference.c_str(), "", 0, 7);
  const std::string expected = ReadFile(reference);

#if defined(_WIN32)
  const int fd = ::_open(out.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
#else
  const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
  ASSERT_GE(fd, 0);
  ASSERT_EQ(BindOutput(out.c_str(), fd), 0);
  for (const auto& [one, two] : pairs) QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 0, 7);
  bool lastGathered = false;  // taken from a worker, so gathered for a batch
  for (const auto& [one, two] : pairs) {
    const int32_t queued = MatchQueuedPair(one.c_str(), two.c_str(), out.c_str(), "", 0, 7);
    lastGathered = queued >= 0;
    if (!lastGathered) MatchPair(one.c_str(), two.c_str(), out.c_str(), "", 0, 7);
  }
  const std::string before = ReadFile(out);
  EXPECT_EQ(expected.compare(0, before.size(), before), 0) << "the file holds whole records in call order";
  if (lastGathered) EXPECT_LT(before.size(), expected.size()) << "the last record waits in the batch";

  EXPECT_EQ(WriteGatheredRecords(), 0);
  EXPECT_EQ(ReadFile(out), expected);

  EXPECT_EQ(ReleaseOutput(out.c_str()), 0);
#if defined(_WIN32)
  ::_close(fd);
#else
  ::close(fd);
#endif
  EXPECT_EQ(ReadFile(out), expected);
}

#if !defined(_WIN32)
// The workers start with the first announcement and live as long as the
// process, each with a descriptor table of its own. Had they kept copies of
// the descriptors open when they started (here the bound output, a pipe),
// the reader would never see the pipe's end, and an output file would stay
// open, and locked, after its run.
TEST(QueuedPair, WorkersKeepNoCopyOfTheCallersDescriptors) {
  TempDir dir;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string out = dir.Path("out");
  const std::string one = dir.Write("1", "same\n"), two = dir.Write("2", "same\n");
  ASSERT_EQ(BindOutput(out.c_str(), ends[1]), 0);
  for (int i = 0; i < 64; ++i) QueuePair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(MatchPair(one.c_str(), two.c_str(), out.c_str(), "", 1, 7), 0);
  EXPECT_EQ(ReleaseOutput(out.c_str()), 0);
  ::close(ends[1]);
  // The records fit the pipe's buffer; then the end, once no one holds the
  // writing side. A minute without it is a hang, not slowness.
  std::string got;
  char buffer[4096];
  pollfd readable{ends[0], POLLIN, 0};
  bool ended = false;
  while (!ended && ::poll(&readable, 1, 60000) == 1) {
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    ended = n <= 0;
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_TRUE(ended) << "the writing end is held open somewhere";
  ::close(ends[0]);
  const std::string record = "=== Same (binary): " + one + " " + two + "\n";
  EXPECT_EQ(got.size(), 64 * record.size());
}

// The walk lists a folder and announces its pairs; then the folder is
// swapped for a link to another one with files of the same names. Every
// pair is compared in the folder that was listed (a worker that held it
// already) or is an open error of its side: the other folder's files are
// never read for the listed ones. The large pair is left to the caller,
// which opens it after the swap, so each run meets the swap at least once.
TEST(QueuedPair, AFolderSwappedForALinkAfterTheListingIsNeverReadForIt) {
  TempDir dir;
  const std::string big(std::size_t{3} << 20, 'x');
  for (const char* folder : {"a", "b", "elsewhere"}) std::filesystem::create_directory(dir.Path(folder));
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("f" + std::to_string(i));
  names.push_back("big");
  for (const std::string& name : names) {
    const std::string listed = name == "big" ? big : "listed " + name + "\n";
    dir.Write("a/" + name, listed);
    dir.Write("b/" + name, listed);
    dir.Write("elsewhere/" + name, "not listed " + name + "\n");
  }
  const std::string out = dir.Path("out");
  for (const std::string& name : names)
    QueuePair(dir.Path("a/" + name).c_str(), dir.Path("b/" + name).c_str(), out.c_str(), "", 1, 7);
  ASSERT_EQ(::rename(dir.Path("a").c_str(), dir.Path("a.listed").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path("elsewhere").c_str(), dir.Path("a").c_str()), 0);
  int replaced = 0;
  for (const std::string& name : names) {
    const int32_t result =
        MatchPair(dir.Path("a/" + name).c_str(), dir.Path("b/" + name).c_str(), out.c_str(), "", 1, 7);
    EXPECT_TRUE(result == 0 || result == 1) << name << ": " << result;
    replaced += result == 1;
  }
  EXPECT_GE(replaced, 1);
  const std::string records = OutputAs(dir, dir);
  EXPECT_EQ(records.find("Different"), std::string::npos) << records.substr(0, 2000);
  EXPECT_NE(records.find("=== File1 Open Err. (binary): " + dir.Path("a/big") + " " + dir.Path("b/big") +
                         "\nfile 1: folder replaced since it was listed\n"),
            std::string::npos)
      << records.substr(records.size() > 2000 ? records.size() - 2000 : 0);
}
#endif

}  // namespace
}  // namespace engine_test
