// What reading a file can meet, through the real command line: files whose
// size is not their length, and reads that fail as on a failing disk (a
// shim preloaded into the program makes the reads of a chosen file fail
// with EIO, or end early, from a chosen offset on).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Hostile.h"
#include "OutputRecords.h"
#include "PosixOnWindows.h"
#include "TempTree.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

// /proc/version reports size 0 and holds a line: against a regular copy of
// that line it is the same, as one named pair and as the partner of a file
// in a folder run (through a link, so it is read ahead like any file).
TEST(Reading, APseudoFileIsTheSameAsARegularCopyOfWhatItHolds) {
  VELTRANE_SKIP_ON_WINDOWS("Windows has no /proc");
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

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Numbered lines, exactly size bytes.
std::string NumberedLines(std::size_t size) {
  std::string text;
  text.reserve(size + 32);
  for (std::size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + "\n";
  text.resize(size);
  return text;
}

// Runs veltrane-cli with the reads of files whose path holds `path` made to
// fail (kind "eio") or end (kind "eof") from offset `from` on.
testsupport::ProgramResult RunCliWithFault(const std::vector<std::string>& args, const std::string& workingDir,
                                           const std::string& path, std::size_t from, const std::string& kind) {
#if !defined(VELTRANE_READ_FAULT_SHIM)
#define VELTRANE_READ_FAULT_SHIM ""
#endif
  // The shim goes ahead of a sanitizer's runtime, which must allow that.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> all{
      "LD_PRELOAD=" VELTRANE_READ_FAULT_SHIM,
      "VELTRANE_FAULT_PATH=" + path,
      "VELTRANE_FAULT_FROM=" + std::to_string(from),
      "VELTRANE_FAULT_KIND=" + kind,
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0",
      VELTRANE_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::RunProgram("/usr/bin/env", all, workingDir);
}

struct FaultCase {
  const char* name;
  bool folder;  // a folder run (small files read ahead) or the pair alone
  bool binary;
  std::size_t size;
  int side;          // whose reads fail: file 1 or file 2
  std::size_t from;  // from which offset on
  const char* kind;  // "eio" or "eof"
  const char* line;  // the start of the pair's report line
  const char* body;  // the pair's record after its header
};

class ReadFault : public testing::TestWithParam<FaultCase> {};

const std::string kChangedWhileRead = "file 2: changed while it was read\n";

TEST_P(ReadFault, TheFileIsNeverTakenForWhatWasNotRead) {
  VELTRANE_SKIP_ON_WINDOWS("reads are made to fail by a shim preloaded with LD_PRELOAD, which Windows lacks");
  const FaultCase& c = GetParam();
  TempTree tree;
  const std::string content = NumberedLines(c.size);
  tree.Add({{"a/x.txt", content}, {"b/x.txt", content}});
  std::vector<std::string> args{"--output", "out.txt", c.binary ? "--binary" : "--text"};
  // In a folder run the pairs before it make enough hints to set the
  // read-ahead helpers going.
  constexpr std::size_t kBefore = 8;
  if (c.folder) {
    for (std::size_t i = 0; i < kBefore; ++i) {
      const std::string name = "l" + std::to_string(i) + ".txt";
      tree.Add({{"a/" + name, "before\n"}, {"b/" + name, "before\n"}});
    }
    tree.Add({{"a/z.txt", "after\n"}, {"b/z.txt", "after\n"}});
    args.insert(args.end(), {"a/", "b/"});
  } else {
    args.insert(args.end(), {"a/x.txt", "b/x.txt"});
  }
  const auto result = RunCliWithFault(args, tree.Root(), c.side == 1 ? "/a/x.txt" : "/b/x.txt", c.from, c.kind);

  // An open error of a file that is there is trouble (2); a file that
  // changed is a difference (1).
  EXPECT_EQ(result.exitStatus, c.body == kChangedWhileRead ? 1 : 2) << result.err;
  const auto lines = Lines(result.out);
  // The summary, then the pairs newest first: z, x, then those before.
  ASSERT_EQ(lines.size(), c.folder ? kBefore + 3 : 2u) << result.out;
  EXPECT_TRUE(StartsWith(lines[c.folder ? 2 : 1], c.line)) << result.out;
  if (c.folder) {
    EXPECT_TRUE(StartsWith(lines[1], "  Same <a/z.txt>")) << result.out;
    for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_TRUE(StartsWith(lines[i], "  Same <a/l")) << result.out;
  }

  // The record holds the reason, and nothing read from (or made up for)
  // the file that failed.
  const std::string output = testsupport::ReadFile(tree.Path("out.txt"));
  const std::string header = "): a/x.txt b/x.txt\n";
  const std::size_t at = output.find(header);
  ASSERT_NE(at, std::string::npos) << output;
  const std::size_t bodyAt = at + header.size();
  const std::size_t next = output.find("=== ", bodyAt);
  const std::string body = output.substr(bodyAt, next == std::string::npos ? std::string::npos : next - bodyAt);
  EXPECT_TRUE(body == c.body) << body.substr(0, 300);
  for (const OutputRecord& record : ReadOutputRecords(output)) EXPECT_TRUE(record.whole) << record.problem;
}

constexpr std::size_t kSmall = 3000;
constexpr std::size_t kLarge = std::size_t{3} << 20;  // read in pieces, not held in memory
constexpr std::size_t kMiddle = (std::size_t{3} << 19) + 7;
const char* const kFile1Error = "file 1: Input/output error\n";
const char* const kFile2Error = "file 2: Input/output error\n";
const char* const kChanged2 = kChangedWhileRead.c_str();

INSTANTIATE_TEST_SUITE_P(
    Table, ReadFault,
    testing::Values(
        FaultCase{"PairTextSmall", false, false, kSmall, 2, 0, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"PairBinarySmall", false, true, kSmall, 2, 0, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"PairTextSmallFile1", false, false, kSmall, 1, 100, "eio", "File1 Open Err. <a/x.txt>", kFile1Error},
        FaultCase{"PairTextLarge", false, false, kLarge, 2, kMiddle, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"PairBinaryLarge", false, true, kLarge, 2, kMiddle, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"PairBinaryLargeFile1", false, true, kLarge, 1, 0, "eio", "File1 Open Err. <a/x.txt>", kFile1Error},
        FaultCase{"FolderTextSmall", true, false, kSmall, 2, 0, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"FolderBinarySmall", true, true, kSmall, 2, 100, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"FolderTextLarge", true, false, kLarge, 2, kMiddle, "eio", "File2 Open Err.<a/x.txt>", kFile2Error},
        FaultCase{"PairTextLargeEndsEarly", false, false, kLarge, 2, kMiddle, "eof", "Different <a/x.txt>", kChanged2},
        FaultCase{"PairBinaryLargeEndsEarly", false, true, kLarge, 2, kMiddle, "eof", "Different <a/x.txt>",
                  kChanged2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::reliability
