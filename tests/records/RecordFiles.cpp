/*
 * Runs the engine on files and reads its output back as plain structs that tests can compare field
 * by field. IndexWhole repeats passes until the index reports the end, then has Entries copy out
 * each record with its paths. Trouble on the way is recorded as a test failure without stopping
 * the caller.
 */
#include "RecordFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "veltrane/engine.h"

namespace veltrane::recordtest {

int Compare(const std::string& path1, const std::string& path2, const std::string& output, Mode mode,
            const std::string& options) {
  return MatchPair(path1.c_str(), path2.c_str(), output.c_str(), options.c_str(), mode, 7);
}

std::vector<Indexed> Entries(const records::RecordIndex& index) {
  std::vector<Indexed> entries;
  for (std::size_t i = 0; i < index.Count(); ++i) {
    const records::RecordEntry& entry = index.At(i);
    Indexed indexed{entry.kind, entry.mode, entry.split, "", "", entry.offset, index.End(i)};
    EXPECT_TRUE(index.ReadPaths(i, indexed.path1, indexed.path2).ok());
    entries.push_back(indexed);
  }
  return entries;
}

std::vector<Indexed> IndexWhole(const std::string& path, std::uint64_t budget) {
  platform::ReadOnlyFile file;
  EXPECT_TRUE(file.Open(path).ok()) << path;
  records::RecordIndex index(file);
  for (int passes = 0;; ++passes) {
    const records::RecordIndex::Pass pass = index.Update(budget);
    EXPECT_TRUE(pass.status.ok()) << pass.status.description;
    if (pass.reachedEnd || !pass.status.ok()) break;
    // Bounds the loop, so an index that makes no headway fails the test instead of hanging it.
    if (passes > 10'000'000) {
      ADD_FAILURE() << "indexing does not get to the end";
      break;
    }
  }
  // Copied out here because both file and index end with this function.
  return Entries(index);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line ends as given on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

std::string NumberedLines(int count, int changeEvery, const std::string& suffix) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "line " + std::to_string(k);
    if (changeEvery > 0 && k % changeEvery == 0) text += " changed";
    text += suffix;
    text += '\n';
  }
  return text;
}

}  // namespace veltrane::recordtest
