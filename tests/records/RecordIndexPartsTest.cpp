// The record index built in parts on several threads (SetParallelism with
// tiny parts, so that small files are divided at many places) against the
// index built on one thread, entry for entry: on output files written by
// the real engine and on hand-made files with every line that a division
// could split badly, whole, in slices, growing, and in a process of its own
// held to resource limits or reading through a failing disk.
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "RecordFiles.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Threads.h"
#include "records/LineStream.h"
#include "records/RecordIndex.h"

namespace veltrane::recordtest {
namespace {

using testsupport::TempTree;

struct Parallelism {
  unsigned threads = 1;
  std::uint64_t leastPart = records::RecordIndex::kLeastPart;
  std::uint64_t budget = 0;  // of each pass (0: to the end)
};

std::string Describe(const Parallelism& p) {
  return "threads " + std::to_string(p.threads) + ", least part " + std::to_string(p.leastPart) + ", budget " +
         std::to_string(p.budget);
}

// Indexes the file anew as p says, to its end; the most parts a pass used
// goes to parts.
std::vector<Indexed> IndexWith(const std::string& path, const Parallelism& p, unsigned* parts = nullptr) {
  platform::ReadOnlyFile file;
  EXPECT_TRUE(file.Open(path).ok()) << path;
  records::RecordIndex index(file);
  index.SetParallelism(p.threads, p.leastPart);
  for (int passes = 0;; ++passes) {
    const records::RecordIndex::Pass pass = index.Update(p.budget);
    EXPECT_TRUE(pass.status.ok()) << pass.status.description;
    if (parts != nullptr && pass.parts > *parts) *parts = pass.parts;
    if (pass.reachedEnd || !pass.status.ok()) break;
    if (passes > 1'000'000) {
      ADD_FAILURE() << "indexing does not get to the end";
      break;
    }
  }
  return Entries(index);
}

// Entry for entry, every field the index hands out; false at the first
// difference, which is reported with what.
bool SameIndex(const std::vector<Indexed>& got, const std::vector<Indexed>& expected, const std::string& what) {
  if (got.size() != expected.size()) {
    ADD_FAILURE() << what << ": " << got.size() << " records, one thread finds " << expected.size();
    return false;
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Indexed& g = got[i];
    const Indexed& e = expected[i];
    if (g.offset != e.offset || g.end != e.end || g.kind != e.kind || g.mode != e.mode || g.split != e.split ||
        g.path1 != e.path1 || g.path2 != e.path2) {
      ADD_FAILURE() << what << ": record " << i << " at " << g.offset << "-" << g.end << " kind "
                    << static_cast<int>(g.kind) << " mode " << static_cast<int>(g.mode) << " split "
                    << static_cast<int>(g.split) << " [" << g.path1 << "] [" << g.path2 << "]; one thread: at "
                    << e.offset << "-" << e.end << " kind " << static_cast<int>(e.kind) << " mode "
                    << static_cast<int>(e.mode) << " split " << static_cast<int>(e.split) << " [" << e.path1 << "] ["
                    << e.path2 << "]";
      return false;
    }
  }
  return true;
}

// Pairs of every kind and mode compared by the real engine, three rounds
// under other names: same pairs (a header line alone), text differences
// whose --- and +++ lines divide the header, content lines that look like
// headers and head lines, CR LF, no line end at the end, a content line
// longer than a line is handed out (with longLine), binary listings, open
// errors of either side, names with blanks, and names the output format
// quotes (a line break, a tab, a quote) where the system can hold them.
std::string EngineRecords(TempTree& tree, bool longLine = true) {
  const std::string output = tree.Path("engine.txt");
  struct Pair {
    std::string name, content1, content2;
    Mode mode;
  };
  for (int round = 0; round < 3; ++round) {
    const std::string r = std::to_string(round);
    const std::vector<Pair> pairs = {
        {"same" + r + ".txt", "x\ny\n", "x\ny\n", kText},
        {"numbers" + r + ".txt", NumberedLines(40), NumberedLines(40, 9), kText},
        {"lookalike" + r + ".txt", "=== Same (text): p q\n--- a\n+++ b\nkeep\n",
         "=== Different (binary): r s\n--- c\n+++ d\nkeep\n", kText},
        {"crlf" + r + ".txt", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n", kText},
        {"no end" + r + ".txt", "a\nb", "a\nc", kText},
        {"long" + r + ".txt", std::string(longLine ? records::LineStream::kLongestLine + 100 : 10, 'x') + "\n=\n",
         "=\n", kText},
        {"bytes" + r + ".bin", "\x01\x02\x03", "\x01\x09\x03\x04", kBinary},
        {"same" + r + ".bin", "\x01\x02", "\x01\x02", kBinary},
        {"my file " + r + ".txt", "1\n", "2\n", kText},
        {"line\nbreak" + r + ".txt", "1\n", "2\n", kText},
        {"tab\t" + r + ".txt", "1\n", "1\n", kText},
        {"\"quoted" + r + "\".txt", "1\n", "2\n", kBinary},
    };
    for (const Pair& pair : pairs) {
      if (testsupport::WindowsCannotName(pair.name)) continue;
      tree.Add({{"a/" + pair.name, pair.content1}, {"b/" + pair.name, pair.content2}});
      Compare(tree.Path("a/" + pair.name), tree.Path("b/" + pair.name), output, pair.mode);
    }
    Compare(tree.Path("a/gone" + r), tree.Path("b/same" + r + ".txt"), output, kText);
    Compare(tree.Path("a/same" + r + ".bin"), tree.Path("b/gone" + r), output, kBinary);
  }
  return output;
}

// A file of other content, as given.
std::function<std::string(TempTree&)> Bytes(std::string bytes) {
  return [bytes](TempTree& tree) {
    WriteBytes(tree.Path("made.txt"), bytes);
    return tree.Path("made.txt");
  };
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct FileCase {
  const char* name;
  std::function<std::string(TempTree&)> write;  // the file's path
};

void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

const std::string kLong(records::LineStream::kLongestLine, 'z');

// Files of long lines, which a division is tried in at fewer places.
const FileCase kLongFiles[] = {
    {"engine", [](TempTree& tree) { return EngineRecords(tree); }},
    // Header lines as long as a line is handed out and one shorter, a ---
    // line and body lines longer than that, a long line that begins with '='.
    {"long_lines", Bytes("=== Same (text): a b\n=== Same (text): /c " + kLong.substr(20) + "\n=== Same (text): /c " +
                         kLong.substr(21) + "\n=== Different (text): a b\n--- " + kLong + "\n+++ b\n-" + kLong + kLong +
                         "\n=" + kLong + kLong + "\n=== Same (text): d e\n" + kLong + "\n" +
                         "=== Different (text): f g\n--- f\n+++ g\n")},
};

const FileCase kFiles[] = {
    {"engine_short_lines", [](TempTree& tree) { return EngineRecords(tree, false); }},
    {"engine_without_last_line_end",
     [](TempTree& tree) {
       const std::string path = EngineRecords(tree, false);
       std::string bytes = testsupport::ReadFile(path);
       bytes.pop_back();
       WriteBytes(path, bytes);
       return path;
     }},
    // Lines that begin with '=' but start no record, and headers of no
    // known result, which start one of their own.
    {"lookalike_lines", Bytes(Repeat("=== Same (text): a b\n=\n==\n===\n=== \n===Same (text): c d\n=x\n"
                                     "=== Gone (text): e f\nbody\n=== Same (text):\n=== Different (binary): g h\n= \n",
                                     12))},
    {"crlf", Bytes(Repeat("=== Same (text): a b\r\n=== Different (text): c d\r\n--- c\r\n+++ d\r\n@@ -1 +1 @@\r\n"
                          "-x\r\n+y\r\n=== File1 Open Err. (text): e f\r\nfile 1: gone\r\n\r\n",
                          15))},
    // --- and +++ lines that divide the header, that name other files, that
    // are missing or come in the wrong order, and headers right after one.
    {"head_lines", Bytes(Repeat("=== Different (text): a b c\n--- a b\n+++ c\n@@ -1 +1 @@\n-1\n+2\n"
                                "=== Different (text): a b c\n--- a\n+++ b c\n"
                                "=== Different (text): a b c\n--- x\n+++ y\n"
                                "=== Different (text): p q\n+++ q\n--- p\n"
                                "=== Different (text): p q\n--- p\n=== Same (text): p q\n"
                                "=== Different (text): p q\n=== Different (text): r s\n--- r\n+++ s\n"
                                "=== Different (text): p q\n--- p\n\n+++ q\n",
                                8))},
    // Another program's diff before the first header of this system's.
    {"foreign_then_own", Bytes("A preamble\n\ndiff -u a b\n--- a\t2026-01-01\n+++ b\t2026-01-02\n@@ -1 +1 @@\n-x\n+y\n"
                               "--- c\n+++ d\n@@ -1 +1 @@\n-x\n+y\n" +
                               Repeat("=== Same (text): a b\n=== Different (text): c d\n--- c\n+++ d\n"
                                      "@@ -1 +1 @@\n-x\n+y\n",
                                      20))},
    // Quoted names as the output format writes them, escapes included.
    {"quoted_names", Bytes(Repeat("=== Same (text): \"a\\nb\" \"c\\nd\"\n"
                                  "=== Different (text): \"x\\ty z\" w\n--- \"x\\ty z\"\n+++ w\n@@ -1 +1 @@\n-1\n+2\n"
                                  "=== Different (binary): \"q\\\"\" r s\nsizes: 1 2\n",
                                  10))},
    // The data ends inside a header line, inside a head line, between CR
    // and LF.
    {"ends_inside_header", Bytes(Repeat("=== Same (text): a b\n", 40) + "=== Same (te")},
    {"ends_inside_plus_line", Bytes(Repeat("=== Same (text): a b\n", 40) + "=== Different (text): c d\n--- c\n+++ d")},
    {"ends_between_cr_and_lf", Bytes(Repeat("=== Same (text): a b\r\n", 40) + "=== Same (text): c d\r")},
};

// Thread counts, least parts and budgets that divide a file at many places.
std::vector<Parallelism> Divisions(std::uint64_t size) {
  std::vector<Parallelism> divisions;
  for (const unsigned threads : {2u, 3u, 4u, 7u, 16u})
    for (const std::uint64_t leastPart : {std::uint64_t{1}, std::uint64_t{10}, std::uint64_t{97}})
      for (const std::uint64_t budget : {std::uint64_t{0}, size / 23 + 1, size / 5 + 1})
        divisions.push_back({threads, leastPart, budget});
  return divisions;
}

class FileInParts : public ::testing::TestWithParam<FileCase> {};
class LongLinesInParts : public ::testing::TestWithParam<FileCase> {};

void ExpectTheOneThreadIndex(const std::string& path) {
  const std::vector<Indexed> expected = IndexWith(path, {1});
  ASSERT_FALSE(expected.empty());
  unsigned mostParts = 1;
  for (const Parallelism& p : Divisions(testsupport::ReadFile(path).size())) {
    if (!SameIndex(IndexWith(path, p, &mostParts), expected, Describe(p))) break;
  }
  EXPECT_GT(mostParts, 2u) << "never indexed in parts";
}

TEST_P(FileInParts, GivesTheOneThreadIndex) {
  TempTree tree;
  ExpectTheOneThreadIndex(GetParam().write(tree));
}

TEST_P(LongLinesInParts, GivesTheOneThreadIndex) {
  TempTree tree;
  ExpectTheOneThreadIndex(GetParam().write(tree));
}

// So many records that the parts' entries are copied into the index on
// threads of their own (fewer are copied on the calling thread).
TEST(IndexInParts, ManyRecordsCopiedOnThreads) {
  TempTree tree;
  std::string bytes;
  for (int i = 0; i < 800'000; ++i) bytes += "=== Same (text): a" + std::to_string(i % 10) + " b\n";
  WriteBytes(tree.Path("many.txt"), bytes);
  const std::vector<Indexed> expected = IndexWith(tree.Path("many.txt"), {1});
  ASSERT_EQ(expected.size(), 800'000u);
  unsigned parts = 1;
  EXPECT_TRUE(SameIndex(IndexWith(tree.Path("many.txt"), {4, 1 << 20}, &parts), expected, "four threads"));
  EXPECT_EQ(parts, 4u);
}

// Two parts, divided at every byte of the file: a pass in two parts
// divides what it indexes at its middle. A first pass of budget b in two
// parts, the rest on one thread, divides at the middle of [first header,
// b); a first pass of budget b on one thread, the rest in two parts in one
// pass, at the middle of [about b, the end).
TEST_P(FileInParts, DividedAtEveryByte) {
  TempTree tree;
  const std::string path = GetParam().write(tree);
  const std::uint64_t size = testsupport::ReadFile(path).size();
  const std::vector<Indexed> expected = IndexWith(path, {1});
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path).ok());
  for (std::uint64_t budget = 1; budget <= size; ++budget) {
    for (const bool firstInParts : {true, false}) {
      records::RecordIndex index(file);
      index.SetParallelism(firstInParts ? 2 : 1, 1);
      const records::RecordIndex::Pass first = index.Update(budget);
      index.SetParallelism(firstInParts ? 1 : 2, 1);
      for (records::RecordIndex::Pass pass = first; !pass.reachedEnd;) {
        pass = index.Update();
        ASSERT_TRUE(pass.status.ok()) << pass.status.description;
      }
      const std::string what =
          std::string(firstInParts ? "first pass" : "second pass") + " in two parts, budget " + std::to_string(budget);
      if (!SameIndex(Entries(index), expected, what)) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FileInParts, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Files, LongLinesInParts, ::testing::ValuesIn(kLongFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Engine output to be written again bit by bit, and its one-thread index.
struct GrowingFile {
  TempTree tree;
  const std::string bytes = testsupport::ReadFile(EngineRecords(tree, false));
  const std::string path = tree.Path("growing.txt");
  std::vector<Indexed> expected;
  GrowingFile() {
    WriteBytes(path, bytes);
    expected = IndexWith(path, {1});
  }
};

// The file as a running compare leaves it between two reloads, cut at one
// byte after another (strides of 1 to 5): the first pass, in parts, takes
// what is there, the next, in parts too, goes on from where it stopped once
// the rest is written.
TEST(IndexInParts, GrowingFileGoesOnWhereThePassStopped) {
  const GrowingFile grown;
  const std::string& bytes = grown.bytes;
  const std::string& growing = grown.path;
  for (std::size_t cut = 0; cut <= bytes.size(); cut += 1 + cut % 5) {
    WriteBytes(growing, bytes.substr(0, cut));
    platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open(growing).ok());
    records::RecordIndex index(file);
    index.SetParallelism(3, 1);
    ASSERT_TRUE(index.Update().reachedEnd);
    AppendBytes(growing, bytes.substr(cut));
    const records::RecordIndex::Pass pass = index.Update();
    ASSERT_TRUE(pass.reachedEnd);
    if (!SameIndex(Entries(index), grown.expected, "cut at " + std::to_string(cut))) break;
  }
}

// Written a few bytes at a time, indexed after each write, in slices and in
// parts: each pass takes up a line the last one found unfinished.
TEST(IndexInParts, FileWrittenInPiecesWhileIndexed) {
  const GrowingFile grown;
  const std::string& bytes = grown.bytes;
  const std::string& growing = grown.path;
  for (const std::size_t piece : {std::size_t{7}, std::size_t{61}, std::size_t{500}}) {
    WriteBytes(growing, "");
    platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open(growing).ok());
    records::RecordIndex index(file);
    index.SetParallelism(4, 1);
    for (std::size_t written = 0; written < bytes.size(); written += piece) {
      AppendBytes(growing, bytes.substr(written, piece));
      while (!index.Update(piece * 3).reachedEnd) {
      }
    }
    if (!SameIndex(Entries(index), grown.expected, "pieces of " + std::to_string(piece))) break;
  }
}

#if !defined(VELTRANE_INDEX_FILE_PATH)
#define VELTRANE_INDEX_FILE_PATH ""
#endif
#if !defined(VELTRANE_READ_FAULT_SHIM)
#define VELTRANE_READ_FAULT_SHIM ""
#endif

// A file large enough to be divided among four threads with parts of 4 KiB,
// of records of every kind among many small ones: each part's entries fill
// more than the first block of a store.
std::string LargeRecords(TempTree& tree) {
  std::string bytes = testsupport::ReadFile(EngineRecords(tree));
  for (int i = 0; i < 12000; ++i)
    bytes += "=== Same (text): /a/" + std::to_string(i) + " /b/" + std::to_string(i) + "\n";
  std::string large;
  while (large.size() < (3u << 20)) large += bytes;
  WriteBytes(tree.Path("large.txt"), large);
  return tree.Path("large.txt");
}

// The records the program printed, without its closing lines.
std::string RecordLines(const std::string& out) {
  const std::size_t closing = out.rfind("parts ");
  return closing == std::string::npos ? out : out.substr(0, closing);
}

// "" when the program printed the records expected does, else the first
// line that differs.
std::string FirstDifference(const testsupport::ProgramResult& got, const testsupport::ProgramResult& expected) {
  const std::string a = RecordLines(got.out), b = RecordLines(expected.out);
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t begin = line == std::string::npos ? 0 : line + 1;
  return "got [" + a.substr(begin, a.find('\n', begin) - begin) + "], one thread [" +
         b.substr(begin, b.find('\n', begin) - begin) + "]";
}

testsupport::ProgramResult IndexFile(const std::vector<std::string>& before, const std::string& path,
                                     const std::string& threads, const std::string& leastPart = "4096") {
  std::vector<std::string> args(before.begin() + 1, before.end());
  args.insert(args.end(), {VELTRANE_INDEX_FILE_PATH, path, threads, leastPart});
  return testsupport::RunProgram(before.front(), args);
}

// No thread can be started (a limit of one process for the user; root is
// held to no such limit, so the program runs as nobody): every part runs on
// the calling thread, and the index is the one-thread index.
TEST(IndexInParts, ThreadsThatCannotStart) {
  VELTRANE_SKIP_ON_WINDOWS("the limit is set with prlimit, which Windows lacks");
  TempTree tree;
  const std::string path = LargeRecords(tree);
  const testsupport::ProgramResult expected = IndexFile({"/usr/bin/env"}, path, "1");
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  // LeakSanitizer's check at the end needs a thread of its own: left out.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> limited = {"/usr/bin/env",
                                      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
  if (geteuid() == 0) {
    // nobody must be able to read the file.
    ASSERT_EQ(std::system(("chmod -R a+rX '" + tree.Root() + "'").c_str()), 0);
    limited.insert(limited.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  limited.insert(limited.end(), {"/usr/bin/prlimit", "--nproc=1"});
  const testsupport::ProgramResult got = IndexFile(limited, path, "4");
  ASSERT_EQ(got.exitStatus, 0) << got.err;
  EXPECT_NE(got.out.find("parts 4\n"), std::string::npos) << got.out.substr(got.out.size() - 40);
  EXPECT_EQ(FirstDifference(got, expected), "");
}

// Held to an address space or a data size from too small to start up to
// plenty: memory runs out at one place or another. Where one thread indexes
// the file within the limit, the program asked for four does too, the same
// index (under a limit this small what the threads hold on to after they
// end would be missed: it runs on one). Else the program says that memory
// ran out; it never ends by a signal nor gives another index. Under a limit
// that leaves room for them, the four threads are used.
TEST(IndexInParts, MemoryLimits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#else
  VELTRANE_SKIP_ON_WINDOWS("the limit is set with prlimit, which Windows lacks");
  TempTree tree;
  const std::string path = LargeRecords(tree);
  const testsupport::ProgramResult expected = IndexFile({"/usr/bin/env"}, path, "1");
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  for (const std::string limit : {"--as=", "--data="}) {
    int whole = 0;
    for (const long long megabytes :
         {2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 32, 48, 64, 128, 256, 9000}) {
      SCOPED_TRACE(limit + std::to_string(megabytes) + " MB");
      const std::vector<std::string> limited = {"/usr/bin/prlimit", limit + std::to_string(megabytes << 20)};
      const testsupport::ProgramResult one = IndexFile(limited, path, "1");
      const testsupport::ProgramResult four = IndexFile(limited, path, "4");
      for (const testsupport::ProgramResult* got : {&one, &four})
        ASSERT_TRUE(got->exitStatus == 0 || got->exitStatus == 3 || got->exitStatus == 127)
            << got->exitStatus << got->err;
      if (one.exitStatus != 0) continue;
      ++whole;
      ASSERT_EQ(four.exitStatus, 0) << four.err;
      EXPECT_EQ(FirstDifference(four, expected), "");
      if (megabytes == 9000) {
        EXPECT_NE(four.out.find("\nparts 4\n"), std::string::npos);
      }
    }
    EXPECT_GT(whole, 0) << "no limit left enough memory";
  }
#endif
}

testsupport::ProgramResult IndexThroughFaults(const std::string& path, std::uint64_t from, const std::string& kind,
                                              const std::string& threads) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return IndexFile({"/usr/bin/env", "LD_PRELOAD=" VELTRANE_READ_FAULT_SHIM, "VELTRANE_FAULT_PATH=" + path,
                    "VELTRANE_FAULT_FROM=" + std::to_string(from), "VELTRANE_FAULT_KIND=" + kind,
                    std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
                   path, threads);
}

// Cut short while it is indexed: reads end early at an offset that the size
// taken at the pass's start lies beyond, in one part or another. The index
// is then the one-thread index of what the file still holds.
TEST(IndexInParts, FileCutShortWhileIndexed) {
  VELTRANE_SKIP_ON_WINDOWS("the failing disk is a preloaded library, which Windows does not load");
  TempTree tree;
  const std::string path = LargeRecords(tree);
  const std::string bytes = testsupport::ReadFile(path);
  const std::string cut = tree.Path("cut.txt");
  for (std::uint64_t at = 1000; at < bytes.size(); at += 1 + bytes.size() / 37) {
    SCOPED_TRACE("cut at " + std::to_string(at));
    WriteBytes(cut, bytes.substr(0, at));
    const testsupport::ProgramResult expected = IndexFile({"/usr/bin/env"}, cut, "1");
    ASSERT_EQ(expected.exitStatus, 0) << expected.err;
    const testsupport::ProgramResult got = IndexThroughFaults(path, at, "eof", "4");
    ASSERT_EQ(got.exitStatus, 0) << got.err;
    ASSERT_EQ(FirstDifference(got, expected), "");
  }
}

// Offset, end, kind and mode of each record the program printed.
std::vector<std::string> Starts(const std::string& out) {
  std::vector<std::string> starts;
  for (std::size_t at = 0; at < out.size() && out.compare(at, 6, "parts ") != 0;) {
    std::size_t end = at;
    for (int field = 0; field < 4; ++field) end = out.find(' ', end) + 1;
    starts.push_back(out.substr(at, end - at));
    at = out.find('\n', at) + 1;
  }
  return starts;
}

// A read that fails in one part or another: the pass says so, and what it
// indexed before is the one-thread index as far as it goes.
TEST(IndexInParts, ReadErrorWhileIndexed) {
  VELTRANE_SKIP_ON_WINDOWS("the failing disk is a preloaded library, which Windows does not load");
  TempTree tree;
  const std::string path = LargeRecords(tree);
  const std::string bytes = testsupport::ReadFile(path);
  const std::uint64_t size = bytes.size();
  const testsupport::ProgramResult whole = IndexFile({"/usr/bin/env"}, path, "1");
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  for (std::uint64_t at = 1000; at < size; at += 1 + size / 29) {
    SCOPED_TRACE("read error from " + std::to_string(at));
    const testsupport::ProgramResult got = IndexThroughFaults(path, at, "eio", "4");
    ASSERT_EQ(got.exitStatus, 2) << got.err;
    EXPECT_NE(got.out.find("status "), std::string::npos);
    // Every record but the last (whose end is where reading stopped) where
    // the whole file's index has it, of its kind and mode (its paths may lie
    // beyond the error).
    const std::vector<std::string> records = Starts(got.out), all = Starts(whole.out);
    ASSERT_LE(records.size(), all.size());
    for (std::size_t i = 0; i + 1 < records.size(); ++i) ASSERT_EQ(records[i], all[i]) << i;
    // The last record reaches at least past its header line: the pass got
    // that far, though the part after it failed at its first read.
    if (records.empty()) continue;
    std::uint64_t offset = 0, end = 0;
    ASSERT_EQ(std::sscanf(records.back().c_str(), "%" SCNu64 " %" SCNu64, &offset, &end), 2) << records.back();
    const std::size_t lineFeed = bytes.find('\n', offset);
    EXPECT_GE(end, lineFeed == std::string::npos ? bytes.size() : lineFeed) << records.back();
  }
}

// Two parts on two cores: the helper starts on the core the caller is not
// on (Linux would often start it beside its maker and leave both on one
// core for tens of milliseconds), and may then run on both cores again.
TEST(IndexInParts, TwoPartsOnTwoCoresStartOnBoth) {
#if !defined(__linux__)
  GTEST_SKIP() << "where a thread starts is left to the system here";
#else
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE && cores.size() < 2; ++core)
    if (CPU_ISSET(core, &all)) cores.push_back(core);
  if (cores.size() < 2) GTEST_SKIP() << "one core";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (const int core : cores) CPU_SET(core, &two);
  // This thread alone, so that the rest of the test program keeps its cores.
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(two), &two), 0);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int callerCore = -1, helperCore = -1, helperCores = 0;
    ASSERT_TRUE(platform::RunParts(2, [&](unsigned part) {
      if (part == 0) {
        callerCore = sched_getcpu();
        return;
      }
      helperCore = sched_getcpu();
      cpu_set_t own;
      if (pthread_getaffinity_np(pthread_self(), sizeof(own), &own) == 0) helperCores = CPU_COUNT(&own);
    }));
    EXPECT_NE(helperCore, callerCore);
    EXPECT_EQ(helperCores, 2);
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(all), &all), 0);
#endif
}

}  // namespace
}  // namespace veltrane::recordtest
