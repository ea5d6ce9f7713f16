#pragma once
// The index of an output file: where each record starts, what it is, and
// where its two paths are written. One pass over the file in large blocks;
// a file that is still growing (a run in progress) is indexed on from where
// the last pass stopped.
//
// A record starts at a header line "=== ..." (docs/ENGINE.md). A file that
// holds no such header yet is read as a unified diff of another program:
// a record per "diff ..." line or per "--- "/"+++ " pair outside a hunk,
// text before the first of them a record of its own (RecordKind::Other).
// Once a header is met, only header lines start records.
//
// A pass first looks again at a few stretches of what the last one read
// (the file's first and last 4 KiB indexed, a few places between): a file
// written anew in place (a run of the same comparison again) is told from
// one that only grew at its end by them, or by its size, and indexed anew.
// A same-length rewrite that differs only outside those stretches is not
// seen: reading everything again each pass is what the index is there to
// spare.
//
// Per record the index keeps 16 bytes: where it starts, its kind and mode,
// and where in its header the blank between the two paths is; paths are
// places in the file, read back when asked for, never copies. A header's
// "<file 1> <file 2>" is divided into its two paths only when they are
// first asked for (At, ReadPaths, ForEachPaths): a pass over a file of many
// small records does little more than find its line feeds. As those divide
// what they read, const as they are, an index is for one thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"
#include "records/RecordHeader.h"
#include "records/UnifiedLines.h"

namespace veltrane::records {

// A record as the index hands it out.
struct RecordEntry {
  std::uint64_t offset = 0;  // of the record's first line
  // The two path fields, from the record's start.
  std::uint32_t path1Offset = 0, path1Length = 0;
  std::uint32_t path2Offset = 0, path2Length = 0;
  RecordKind kind = RecordKind::Other;
  RecordMode mode = RecordMode::None;
  PathSplit split = PathSplit::None;
  std::uint8_t flags = 0;

  static constexpr std::uint8_t kQuoted1 = 1, kQuoted2 = 2;
  bool HasPaths() const { return split != PathSplit::None; }
  // Whether the record starts with a header line of this system's own.
  bool HasHeader() const { return kind != RecordKind::Patch && kind != RecordKind::Other; }
};

class RecordIndex {
 public:
  explicit RecordIndex(const platform::ReadOnlyFile& file);
  ~RecordIndex();

  struct Pass {
    platform::Status status;
    bool reachedEnd = false;       // everything the file held was indexed
    bool fileShrank = false;       // the file is shorter than what was indexed: start anew (Reset)
    bool fileRewritten = false;    // it holds other bytes where it was indexed: start anew (Reset)
    std::size_t firstChanged = 0;  // records from here on are new or changed
    unsigned parts = 1;            // the parts of the file it indexed apart (SetParallelism)
    // The file changed other than by growing at its end: nothing was indexed.
    bool FileChanged() const { return fileShrank || fileRewritten; }
  };
  // Indexes on, about budget bytes at most (0: to the end).
  Pass Update(std::uint64_t budget = 0);
  // Forgets everything; the next Update starts at the file's beginning.
  void Reset();

  std::size_t Count() const { return count_; }
  // The entry, its paths divided (which reads its header, and those after
  // it, from the file the first time).
  RecordEntry At(std::size_t index) const;
  // The kind and the start alone, which the pass has set: for going over
  // many records without dividing their paths.
  RecordKind KindOf(std::size_t index) const;
  std::uint64_t Offset(std::size_t index) const;
  // Where record index ends: the next record's start, or how far the file
  // was indexed.
  std::uint64_t End(std::size_t index) const;
  std::uint64_t IndexedEnd() const { return indexedEnd_; }
  // The memory the index holds.
  std::size_t MemoryBytes() const;

  // The decoded paths of a record ("" when it has none).
  platform::Status ReadPaths(std::size_t index, std::string& path1, std::string& path2) const;
  // The decoded paths of records [from, to), in order, read in large blocks;
  // visit returns false to stop.
  using PathVisitor = std::function<bool(std::size_t index, const std::string& path1, const std::string& path2)>;
  platform::Status ForEachPaths(std::size_t from, std::size_t to, const PathVisitor& visit) const;
  // The first record from from on whose paths are exactly path1 and path2;
  // Count() when there is none.
  std::size_t FindPair(const std::string& path1, const std::string& path2, std::size_t from = 0) const;

  // The record's header line as written, when it has one (for dividing its
  // paths anew, RefineSplitOnDisk).
  platform::Status ReadHeaderLine(std::size_t index, std::string& line) const;

  // A pass indexes a stretch of header lines of at least twice leastPart
  // bytes on up to threads threads (0: as many as suit the machine, at most
  // kMostThreads), each part of the file on its own; 1: on the calling
  // thread alone. Under a memory limit, fewer or one
  // (platform::ThreadsWithinMemoryLimit). Whatever a part cannot have (a
  // thread, memory), the pass runs on the calling thread alone, the parts'
  // memory given back first: the index is the same either way.
  // Measured (bench/records_driver): parts of 4 MiB pay from a stretch of
  // 8 MiB on, the viewer's 16 MiB slices among them (200,000 records, 16 MB:
  // 4.5 ms against 6.0 ms on one thread, on two cores too; the 254 MB record
  // in slices: 20 ms against 34 ms), now that a part's reader holds 128 KiB
  // rather than 1 MiB. Tests set small parts.
  static constexpr unsigned kMostThreads = 4;
  static constexpr std::uint64_t kLeastPart = std::uint64_t{4} << 20;
  void SetParallelism(unsigned threads, std::uint64_t leastPart = kLeastPart);

 private:
  struct Scanner;
  struct ScanState;
  struct Snapshot;
  struct Ended;
  class Store;
  class Witness;

  // Indexes [from, the end or stopAt) on several threads when it is large
  // enough, from a line start where only header lines start records (state);
  // false, with nothing changed, when it is not done so.
  bool IndexInParallel(std::uint64_t from, std::uint64_t size, std::uint64_t stopAt, const ScanState& state,
                       Ended& ended);
  // The same in threads parts; throws std::bad_alloc with nothing changed.
  bool IndexParts(std::uint64_t from, std::uint64_t size, std::uint64_t stopAt, unsigned threads,
                  const ScanState& state, Ended& ended);

  // Divides the undivided entries from index on whose headers one read of
  // the file holds.
  void DivideFrom(std::size_t index) const;
  // Where what divides an undivided entry's header ends in the file: its
  // "<file 1> <file 2>", and for a text difference the --- and +++ lines
  // after it, within the record.
  std::uint64_t DivisionEnd(std::size_t index) const;

  const platform::ReadOnlyFile& file_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Snapshot> resume_;
  std::unique_ptr<Witness> witness_;
  std::size_t count_ = 0;
  std::uint64_t indexedEnd_ = 0;
  unsigned threads_ = 0;
  std::uint64_t leastPart_ = kLeastPart;
};

}  // namespace veltrane::records
