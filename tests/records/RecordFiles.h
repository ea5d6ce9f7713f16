#pragma once
// Output files for the readers' tests, written by the real engine, and the
// index of such a file read back whole.
#include <cstdint>
#include <string>
#include <vector>

#include "TempTree.h"
#include "platform/ReadOnlyFile.h"
#include "records/RecordIndex.h"

namespace veltrane::recordtest {

enum Mode { kText = 0, kBinary = 1 };

// One MatchPair call: the pair's record appended to output. Returns the
// engine's result.
int Compare(const std::string& path1, const std::string& path2, const std::string& output, Mode mode = kText,
            const std::string& options = "");

// What the index says of one record, paths read back.
struct Indexed {
  records::RecordKind kind;
  records::RecordMode mode;
  records::PathSplit split;
  std::string path1, path2;
  std::uint64_t offset = 0, end = 0;
};

// Opens path and indexes it to the end in one pass (budget 0) or in passes
// of budget bytes.
std::vector<Indexed> IndexWhole(const std::string& path, std::uint64_t budget = 0);
std::vector<Indexed> Entries(const records::RecordIndex& index);

void WriteBytes(const std::string& path, const std::string& bytes);
void AppendBytes(const std::string& path, const std::string& bytes);

// "a\n" "b\n" ... n lines, the k-th "line <k>" unless changed says otherwise.
std::string NumberedLines(int count, int changeEvery = 0, const std::string& suffix = "");

}  // namespace veltrane::recordtest
