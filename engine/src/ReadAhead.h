// Reading the files of coming pairs ahead, on helper threads.
//
// A folder run compares many small files; per pair most of the time goes
// into opening, reading and closing the two files. The walk knows the next
// pairs of a folder and announces them (PrefetchPair); helper threads read
// those files into memory meanwhile, and MatchPair takes them from here when
// their turn comes. One stat per file checks that the file is still exactly
// what was read (device, inode, size, change times); otherwise MatchPair
// reads it afresh. So read-ahead never changes a result, only the time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace veltrane::engine {

// A whole small file as a helper thread read it.
struct ReadAheadFile {
  std::string bytes;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t statSize = 0;  // the size the system gave, which bytes.size() need not be
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
};

// Files above this size are not read ahead: their read time dwarfs the
// open and close, and memory stays small.
inline constexpr uint64_t kReadAheadLimit = uint64_t{256} << 10;

// Asks for path to be read ahead. Cheap; never blocks on the file.
void ReadAheadRequest(const char* path);

// The content read ahead for path when it is ready and the file has not
// changed since; null otherwise (then the caller reads the file itself).
// Waits while a helper is reading that very file.
std::unique_ptr<ReadAheadFile> ReadAheadTake(const char* path);

}  // namespace veltrane::engine
