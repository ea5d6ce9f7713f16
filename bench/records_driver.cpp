// The record index alone, for timing it against wc -l on the same file:
//   records_driver FILE [--lines] [--threads N] [--part BYTES] [--budget BYTES]
// Indexes FILE in one pass (with --budget in passes of so many bytes, as
// the viewer does in its slices); with --lines also finds every line of its
// largest record, as the viewer does for the record shown. Prints the counts
// and the bytes the index and the line places take. --threads and --part
// set the index's parallelism (1: one thread), for finding where it pays.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ReadOnlyFile.h"
#include "records/RecordIndex.h"
#include "records/RecordLines.h"

int main(int argc, char** argv) {
  bool wantLines = false;
  unsigned threads = 0;
  std::uint64_t part = veltrane::records::RecordIndex::kLeastPart;
  std::uint64_t budget = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0) {
      wantLines = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
      part = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
      budget = std::strtoull(argv[++i], nullptr, 10);
    } else {
      argc = 0;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--lines] [--threads N] [--part BYTES] [--budget BYTES]\n", argv[0]);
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
