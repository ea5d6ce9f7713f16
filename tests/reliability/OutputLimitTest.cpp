// An output file that fills up part way through a run, end to end: the file
// holds whole records only (a record that could not be written whole is cut
// back off), and the count of pairs whose details the run says it could not
// write is exactly the count missing from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "Hostile.h"
#include "OutputRecords.h"
#include "PosixOnWindows.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

// Lines that differ on every line between the two sides: the record of such a
// pair is about twice the size of one file.
std::string SideLines(char side, int lines, int width) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * static_cast<std::size_t>(width + 16));
  char head[24];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(head, sizeof head, "%c line %08d ", side, i);
    text.append(head).append(static_cast<std::size_t>(width), 'x').push_back('\n');
  }
  return text;
}

void AddDifferingPair(TempTree& tree, const std::string& name, int lines, int width) {
  tree.Add({{"a/" + name, SideLines('a', lines, width)}, {"b/" + name, SideLines('b', lines, width)}});
}

// Forty pairs of a few KiB: their records are compared ahead and appended in
// batches of many records with one write.
void ManySmallPairs(TempTree& tree) {
  for (int i = 0; i < 40; ++i) AddDifferingPair(tree, "s" + std::to_string(100 + i) + ".txt", 30, 80);
}

// Three pairs of more than 4 MiB both files together: each is compared and
// its record written on its own.
void LargePairs(TempTree& tree) {
  for (const char* name : {"l1.txt", "l2.txt", "l3.txt"}) AddDifferingPair(tree, name, 28000, 80);
}

// A small pair, then one whose record of about 19 MiB goes out in 16 MiB
// pieces, so that the limit is met in its second piece.
void RecordInPieces(TempTree& tree) {
  AddDifferingPair(tree, "0.txt", 2, 1);
  AddDifferingPair(tree, "x.txt", 100000, 80);
}

struct TornCase {
  const char* name;
  void (*make)(TempTree& tree);
  double room;  // the room the output is given, as a part of the whole output
};

enum class Limit { kFileSize, kFullDisk };

std::string LimitName(Limit limit) { return limit == Limit::kFileSize ? "UnderAFileSizeLimit" : "OnAFullDisk"; }

void PrintTo(const TornCase& torn, std::ostream* out) { *out << torn.name; }
void PrintTo(Limit limit, std::ostream* out) { *out << LimitName(limit); }

// The number in "the details of N pair(s) could not be written", or -1.
long FaultsTold(const std::string& err) {
  const std::string head = "the details of ";
  const auto at = err.find(head);
  if (at == std::string::npos) return -1;
  return std::stol(err.substr(at + head.size()));
}

class TornOutput : public testing::TestWithParam<std::tuple<TornCase, Limit>> {
 protected:
  // Runs a/ against b/ with out.txt given `room` bytes; gives the run's
  // result and, in `written`, the output file as the run left it.
  testsupport::ProgramResult RunWithRoom(Limit limit, long long room, std::string& written) {
    if (limit == Limit::kFileSize) {
#if !defined(_WIN32)
      // Past the limit a write fails with EFBIG instead of the process
      // being killed; the ignored signal stays ignored in the child.
      auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
#endif
      auto result = testsupport::RunProgram(
          "/usr/bin/prlimit", {"--fsize=" + std::to_string(room), VELTRANE_CLI_PATH, "--output", "out.txt", "a/", "b/"},
          tree.Root());
#if !defined(_WIN32)
      std::signal(SIGXFSZ, previous);
#endif
      written = testsupport::ReadFile(tree.Path("out.txt"));
      return result;
    }
    // A file system of that size in a mount name space of the run's own,
    // gone with it: the file is copied out before.
    tree.Add("disk/");
    const std::string script =
        "mount -t tmpfs -o size=\"$1\" veltrane-test \"$2\" || exit 99\n"
        "\"$3\" --output \"$2/out.txt\" a/ b/\nstatus=$?\ncat \"$2/out.txt\" > kept.txt\nexit $status\n";
    auto result = testsupport::RunProgram("/usr/bin/unshare",
                                          {"--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh",
                                           std::to_string(room), tree.Path("disk"), VELTRANE_CLI_PATH},
                                          tree.Root());
    written = testsupport::ReadFile(tree.Path("kept.txt"));
    return result;
  }

  TempTree tree;
};

TEST_P(TornOutput, FileHoldsWholeRecordsAndTheCountToldIsTheCountMissing) {
  VELTRANE_SKIP_ON_WINDOWS("the limits are set with prlimit and tmpfs, which Windows lacks");
  const auto& [torn, limit] = GetParam();
  if (limit == Limit::kFullDisk && (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0))
    GTEST_SKIP() << "needs root and unshare to mount a small file system";
  torn.make(tree);
  const auto full = RunCli({"--output", "full.txt", "a/", "b/"}, tree.Root());
  ASSERT_EQ(full.exitStatus, 1) << full.err;
  const std::vector<OutputRecord> all = ReadOutputRecords(testsupport::ReadFile(tree.Path("full.txt")));
  const long long fullSize = static_cast<long long>(testsupport::ReadFile(tree.Path("full.txt")).size());

  std::string written;
  const auto result = RunWithRoom(limit, static_cast<long long>(fullSize * torn.room), written);
  if (result.exitStatus == 99) GTEST_SKIP() << "no small file system could be mounted: " << result.err;

  EXPECT_EQ(result.out, full.out);  // the verdicts stand
  EXPECT_EQ(result.exitStatus, 2) << result.err;
  ASSERT_TRUE(written.empty() || written.back() == '\n') << "the file ends mid-line";
  const std::vector<OutputRecord> kept = ReadOutputRecords(written);
  for (const OutputRecord& record : kept) EXPECT_TRUE(record.whole) << record.names << ": " << record.problem;
  // What stands in the file are records of the full run, in its order.
  std::size_t next = 0;
  for (const OutputRecord& record : kept) {
    while (next < all.size() && all[next].names != record.names) ++next;
    EXPECT_LT(next, all.size()) << record.names << " is no record of the run, or out of order";
    ++next;
  }
  const long told = FaultsTold(result.err);
  EXPECT_GT(told, 0) << "the limit was never met: the test tested nothing\n" << result.err;
  EXPECT_EQ(static_cast<long>(all.size() - kept.size()), told) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Records, TornOutput,
                         testing::Combine(testing::Values(TornCase{"ManySmallRecordsInBatches", ManySmallPairs, 0.5},
                                                          TornCase{"LargeRecordsOneByOne", LargePairs, 0.5},
                                                          TornCase{"ARecordInPieces", RecordInPieces, 0.9}),
                                          testing::Values(Limit::kFileSize, Limit::kFullDisk)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + LimitName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace veltrane::reliability
