// The record index alone, for timing it against wc -l on the same file:
//   records_driver FILE [--lines] [--threads N] [--part BYTES] [--budget BYTES]
// Indexes FILE in one pass (with --budget in passes of so many bytes, as
// the viewer does in its slices); with --lines also finds every line of its
// largest record, as the viewer does for the record shown. Prints the counts
// and the bytes the index and the line places take. --threads and --part
// set the index's parallelism (1: one thread), for finding where it pays.
// With --filter TEXT, once indexed, filters the records by that name text as
// the viewer's name box does, twice (the first pass divides the headers the
// index left undivided), and prints both times and the rows kept.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "records/RecordFilter.h"
#include "records/RecordIndex.h"
#include "records/RecordLines.h"

int main(int argc, char** argv) {
  bool wantLines = false;
  unsigned threads = 0;
  std::uint64_t part = veltrane::records::RecordIndex::kLeastPart;
  std::uint64_t budget = 0;
  const char* filterText = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0) {
      wantLines = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
      part = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < argc) {
      filterText = argv[++i];
    } else if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
      budget = std::strtoull(argv[++i], nullptr, 10);
    } else {
      argc = 0;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--lines] [--threads N] [--part BYTES] [--budget BYTES] [--filter TEXT]\n",
                 argv[0]);
    return 64;
  }
  veltrane::platform::ReadOnlyFile file;
  const veltrane::platform::Status opened = file.Open(argv[1]);
  if (!opened.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], opened.description.c_str());
    return 2;
  }
  veltrane::records::RecordIndex index(file);
  index.SetParallelism(threads, part);
  unsigned parts = 1;
  for (bool done = false; !done;) {
    const veltrane::records::RecordIndex::Pass pass = index.Update(budget);
    if (!pass.status.ok()) return 2;
    if (pass.parts > parts) parts = pass.parts;
    done = pass.reachedEnd || pass.FileChanged();
  }
  std::printf("records %zu, index bytes %zu, parts %u\n", index.Count(), index.MemoryBytes(), parts);
  if (filterText != nullptr) {
    veltrane::records::RecordFilter filter;
    filter.same = true;
    filter.name = filterText;
    for (const char* pass : {"first", "again"}) {
      const auto start = std::chrono::steady_clock::now();
      std::vector<std::uint32_t> rows;
      veltrane::records::FilterPass(filter, 0).Step(index, 0, rows);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("filter %s: %.1f ms, %zu rows\n", pass, ms, rows.size());
    }
  }
  if (wantLines && index.Count() > 0) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < index.Count(); ++i)
      if (index.End(i) - index.Offset(i) > index.End(largest) - index.Offset(largest)) largest = i;
    veltrane::records::RecordLines lines(file, index.At(largest).offset, index.End(largest),
                                         index.At(largest).HasHeader());
    if (!lines.Scan().ok()) return 2;
    std::printf("largest record %llu lines, %zu hunks, line places %zu bytes\n",
                static_cast<unsigned long long>(lines.LineCount()), lines.Hunks().size(), lines.MemoryBytes());
  }
  return 0;
}
