// Runs of the real command line under an address-space limit (prlimit
// --as), on a folder whose large text pair needs more memory than the limit
// allows, among small pairs that are read ahead and written behind. Memory
// can then run out anywhere: in the compare, on a helper thread, when a
// thread is started, when a record is queued. Whatever the limit, no run
// ends by a signal, every pair gets its line, the large pair is never
// "Same", and every record in the output file is whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hostile.h"
#include "OutputRecords.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

constexpr int kSmallPairs = 40;

// 3 million numbered lines; every thousandth differs in the second file.
void WriteLargePair(TempTree& tree) {
  std::string one, two;
  one.reserve(40 << 20);
  two.reserve(40 << 20);
  for (int i = 0; i < 3000000; ++i) {
    one += "line " + std::to_string(i) + "\n";
    two += "line " + std::to_string(i % 1000 == 0 ? -i : i) + "\n";
  }
  tree.Add({{"a/big.txt", one}, {"b/big.txt", two}});
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST(MemoryLimit, RunsUnderAnyLimitEndWithAnHonestReportAndWholeRecords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#else
  VELTRANE_SKIP_ON_WINDOWS("the address-space limit is set with prlimit, which Windows lacks");
  TempTree tree;
  WriteLargePair(tree);
  for (int i = 0; i < kSmallPairs; ++i) {
    const std::string name = "s" + std::to_string(i) + ".txt";
    tree.Add({{"a/" + name, "small " + std::to_string(i) + "\n"}, {"b/" + name, "small " + std::to_string(i) + "\n"}});
  }
  // Limits from just enough for the program to start (below about 8 MB
  // it cannot even load) up to enough for the line tables; the places
  // where memory runs out move with them, and with the threads' timing, so
  // each limit is tried a few times.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int megabytes = 16 + 8 * (attempt % 14);
    SCOPED_TRACE("limit " + std::to_string(megabytes) + " MB");
    const std::string output = tree.Path("out.txt");
    const auto result = testsupport::RunProgram(
        "/usr/bin/prlimit",
        {"--as=" + std::to_string(megabytes * 1000000), VELTRANE_CLI_PATH, "--output", output, "a/", "b/"},
        tree.Root());
    ASSERT_TRUE(result.exitStatus == 1 || result.exitStatus == 2) << result.exitStatus << "\n" << result.err;
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), kSmallPairs + 2u) << result.out;
    int large = 0;
    for (const std::string& line : lines) {
      if (line.find("big.txt") == std::string::npos) continue;
      ++large;
      EXPECT_TRUE(StartsWith(line, "Different <a/big.txt>")) << line;
    }
    EXPECT_EQ(large, 1) << result.out;

    // Whole records only, one per pair unless the run said that some could
    // not be written; the large pair's is never "Same".
    const auto records = ReadOutputRecords(testsupport::ReadFile(output));
    if (result.exitStatus == 1) {
      EXPECT_EQ(records.size(), kSmallPairs + 1u);
    }
    for (const OutputRecord& record : records) {
      EXPECT_TRUE(record.whole) << record.names << ": " << record.problem;
      if (record.names == "a/big.txt b/big.txt") {
        EXPECT_EQ(record.result, "Different");
      }
    }
  }
#endif
}

TEST(MemoryLimit, ManySmallPairsRunToTheirEndUnderAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#else
  VELTRANE_SKIP_ON_WINDOWS("the address-space limit is set with prlimit, which Windows lacks");
  // Enough pairs that the report itself needs memory while the engine's
  // workers run ahead: what the workers take (their stacks, the pairs held)
  // must leave the rest of the program what a run one pair at a time does.
  constexpr int kPairs = 400;
  TempTree tree;
  for (int i = 0; i < kPairs; ++i) {
    const std::string name = "s" + std::to_string(i);
    tree.Add({{"a/" + name, name + "\n"}, {"b/" + name, name + "\n"}});
  }
  for (int megabytes = 8; megabytes <= 80; megabytes += 4) {
    SCOPED_TRACE("limit " + std::to_string(megabytes) + " MB");
    const auto result = testsupport::RunProgram(
        "/usr/bin/prlimit",
        {"--as=" + std::to_string(megabytes * 1000000), VELTRANE_CLI_PATH, "--output", "out.txt", "a/", "b/"},
        tree.Root());
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 2) << result.exitStatus << "\n" << result.err;
    EXPECT_EQ(Lines(result.out).size(), kPairs + 1u);
  }
#endif
}

}  // namespace
}  // namespace veltrane::reliability
