// A stop in the middle of a long run leaves the report and the output file
// consistent: every pair of the report has its whole record in the output
// file, in the same order, and no record is left half written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Hostile.h"
#include "OutputRecords.h"
#include "SparseFile.h"
#include "TempTree.h"
#include "compare/RunReport.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

constexpr int kPairs = 20000;

// Many small pairs: most the same, every seventh different in a few lines,
// every thirteenth binary and different, so records of every shape occur.
void AddManyPairs(TempTree& tree) {
  std::filesystem::create_directories(tree.Path("a"));
  std::filesystem::create_directories(tree.Path("b"));
  char name[32];
  for (int i = 0; i < kPairs; ++i) {
    const bool binary = i % 13 == 0;
    std::snprintf(name, sizeof name, "f%05d.%s", i, binary ? "bin" : "txt");
    std::string text;
    for (int line = 0; line < 12; ++line) text += "line " + std::to_string(line) + " of " + std::to_string(i) + "\n";
    std::string other = text;
    if (i % 7 == 0) other.replace(other.find("line 5"), 6, "LINE 5");
    if (binary) other[3] = '\x01';
    std::ofstream(tree.Path("a/") + name, std::ios::binary) << text;
    std::ofstream(tree.Path("b/") + name, std::ios::binary) << other;
  }
  // The text files are compared as text (a configuration in the working
  // folder names the extension).
  tree.Add("veltrane.cfg",
           "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File\r\n"
           "/tmp/\r\nDef1.txt\r\nxdg-open\r\ntxt\r\n");
}

std::size_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// The pair lines of the report, oldest first, as "<file 1> <file 2>" with
// the line's kind.
struct ReportPair {
  std::string result;
  std::string names;
};
std::vector<ReportPair> PairsOldestFirst(const std::vector<std::string>& lines) {
  // The report token of each pair kind, and the result its record names.
  static const std::map<std::string, std::string> kRecordResult = {
      {"Same", "Same"}, {"Different", "Different"}, {"File1", "File1 Open Err."}, {"File2", "File2 Open Err."}};
  std::vector<ReportPair> pairs;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const compare::ParsedLine line = compare::ParseReportLine(*it);
    const auto result = kRecordResult.find(line.token);
    if (result == kRecordResult.end()) continue;
    pairs.push_back({result->second, line.path1 + " " + line.path2});
  }
  return pairs;
}

void ExpectConsistent(const std::vector<ReportPair>& pairs, const std::string& details) {
  const auto records = ReadOutputRecords(details);
  ASSERT_EQ(records.size(), pairs.size()) << "every pair of the report has one record, and no other is there";
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_TRUE(records[i].whole) << "record " << i << ": " << records[i].problem;
    ASSERT_EQ(records[i].names, pairs[i].names) << "record " << i;
    ASSERT_EQ(records[i].result, pairs[i].result) << "record " << i;
  }
}

TEST(StopTest, InterruptInTheMiddleOfARunOfManyPairs) {
#if defined(_WIN32)
  GTEST_SKIP() << "the stop is SIGINT sent to a forked child; a Windows Ctrl-C needs a console of the child's own";
#else
  TempTree tree;
  AddManyPairs(tree);
  const std::string outPath = tree.Path("stdout.txt"), errPath = tree.Path("stderr.txt");
  const std::string details = tree.Path("out.txt");

  const pid_t pid = StartCli({"--output", "out.txt", "a/", "b/"}, tree.Root(), outPath, errPath);
  // Ctrl-C as soon as the first record is in the output file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FileSize(details) == 0 && std::chrono::steady_clock::now() < deadline && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130) << testsupport::ReadFile(errPath);

  const auto lines = Lines(testsupport::ReadFile(outPath));
  ASSERT_FALSE(lines.empty());
  const auto pairs = PairsOldestFirst(lines);
  EXPECT_EQ(lines[0], "Compare  " + std::to_string(pairs.size()) + " pair files.");
  EXPECT_LT(pairs.size(), static_cast<std::size_t>(kPairs)) << "the stop came too late to test anything";
  EXPECT_GE(pairs.size(), 1u);
  ExpectConsistent(pairs, testsupport::ReadFile(details));
#endif
}

TEST(StopTest, ARunThatEndsByItselfIsConsistentToo) {
  // The same check on a whole run of the mixed pairs (a small one), so that
  // the check itself is known to accept what a complete run writes.
  TempTree tree;
  tree.Add({{"a/1.txt", "a\nb\nc\n"},
            {"b/1.txt", "a\nB\nc\n"},
            {"a/2.txt", "same\n"},
            {"b/2.txt", "same\n"},
            {"a/3.bin", "\x01\x02\x03"},
            {"b/3.bin", "\x01\x09\x03\x04"},
            {"a/4.txt", "no line end"},
            {"b/4.txt", "no line end either"},
            {"a/5.txt", "only here\n"}});
  tree.Add("veltrane.cfg",
           "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File\r\n"
           "/tmp/\r\nDef1.txt\r\nxdg-open\r\ntxt\r\n");
  const auto result = RunCli({"--output", "out.txt", "a/", "b/"}, tree.Root());
  ASSERT_EQ(result.exitStatus, 1) << result.err;
  const auto pairs = PairsOldestFirst(Lines(result.out));
  ASSERT_EQ(pairs.size(), 5u);
  ExpectConsistent(pairs, testsupport::ReadFile(tree.Path("out.txt")));
}

TEST(StopTest, InterruptDuringOneLongPairEndsItWithoutAVerdict) {
#if defined(_WIN32)
  GTEST_SKIP() << "the stop is SIGINT sent to a forked child; a Windows Ctrl-C needs a console of the child's own";
#else
  // A pair of 8 GiB takes seconds; Ctrl-C is Stop, and ends it part-way:
  // the pair gets no line and no record, the status is 130 as ever.
  TempTree tree;
  tree.Add({{"a/", ""}, {"b/", ""}});
  constexpr int64_t kLong = int64_t{8} << 30;
  if (!testsupport::MakeSparseFile(tree.Path("a/big.bin"), kLong, "end\n") ||
      !testsupport::MakeSparseFile(tree.Path("b/big.bin"), kLong, "end\n"))
    GTEST_SKIP() << "the file system cannot hold sparse files of 8 GiB";
  const std::string outPath = tree.Path("stdout.txt"), errPath = tree.Path("stderr.txt");
  const pid_t pid = StartCli({"--output", "out.txt", "a/", "b/"}, tree.Root(), outPath, errPath);
  // The output file is made before the first pair; the pair is well under
  // way a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(tree.Path("out.txt")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130) << testsupport::ReadFile(errPath);
  EXPECT_EQ(testsupport::ReadFile(outPath), "Compare  0 pair files.\n");
  EXPECT_EQ(testsupport::ReadFile(tree.Path("out.txt")), "");
#endif
}

}  // namespace
}  // namespace veltrane::reliability
