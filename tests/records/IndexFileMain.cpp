// Indexes an output file and prints what the index holds, for the tests that
// need a process of its own: one held to a resource limit (prlimit), or one
// reading through a failing disk (the preloaded read fault shim).
//
//   veltrane_index_file FILE THREADS LEAST_PART [BUDGET]
//
// THREADS and LEAST_PART go to RecordIndex::SetParallelism; BUDGET (0: to
// the end in one pass) to each Update. One line a record: its offset and
// end, kind, mode, division and both paths, bytes below 0x20 and the
// backslash written as \xHH; then "parts N" (the most parts of a pass) and
// the status of the last pass. Exit status 0; 2 when a pass failed (a read
// error); 3 when memory ran out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "platform/ReadOnlyFile.h"
#include "records/RecordIndex.h"

namespace {

using veltrane::records::RecordIndex;

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

int Index(const char* path, unsigned threads, std::uint64_t leastPart, std::uint64_t budget) {
  veltrane::platform::ReadOnlyFile file;
  const veltrane::platform::Status opened = file.Open(path);
  if (!opened.ok()) {
    std::fprintf(stderr, "%s: %s\n", path, opened.description.c_str());
    return 2;
  }
  RecordIndex index(file);
  index.SetParallelism(threads, leastPart);
  unsigned parts = 1;
  RecordIndex::Pass pass;
  do {
    pass = index.Update(budget);
    if (pass.parts > parts) parts = pass.parts;
  } while (pass.status.ok() && !pass.reachedEnd && !pass.FileChanged());
  // Paths read in large blocks, as a list of many records reads them; past
  // a failed read, records without them.
  auto print = [&index](std::size_t i, const std::string& path1, const std::string& path2, bool read) {
    const veltrane::records::RecordEntry entry = index.At(i);
    std::printf("%llu %llu %d %d %d %s|%s%s\n", static_cast<unsigned long long>(entry.offset),
                static_cast<unsigned long long>(index.End(i)), static_cast<int>(entry.kind),
                static_cast<int>(entry.mode), static_cast<int>(entry.split), Escaped(path1).c_str(),
                Escaped(path2).c_str(), read ? "" : " (paths unread)");
  };
  std::size_t printed = 0;
  index.ForEachPaths(0, index.Count(), [&](std::size_t i, const std::string& path1, const std::string& path2) {
    print(i, path1, path2, true);
    printed = i + 1;
    return true;
  });
  for (std::size_t i = printed; i < index.Count(); ++i) print(i, "", "", false);
  std::printf("parts %u\n", parts);
  std::printf("status %s\n", pass.status.ok() ? "ok" : pass.status.description.c_str());
  return pass.status.ok() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s FILE THREADS LEAST_PART [BUDGET]\n", argv[0]);
    return 64;
  }
  const auto threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const std::uint64_t leastPart = std::strtoull(argv[3], nullptr, 10);
  const std::uint64_t budget = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  try {
    return Index(argv[1], threads, leastPart, budget);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "out of memory\n");
    return 3;
  }
}
