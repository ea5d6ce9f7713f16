// Reads ahead of a worker's batch of pairs: on a cold page cache each open
// and read waits for the disk, one at a time a worker. A batch's files
// opened and advised (POSIX_FADV_WILLNEED) through io_uring, all requests in
// flight at once, have the disk read them together, and the worker's own
// opens and reads that follow find them in the cache or on the way. Nothing
// is read into this process here: every verdict rests on the worker's own
// reads, with all their checks.
//
// A worker reads ahead only while its pairs come from the disk: a batch
// whose compares took long turns it on; read-aheads that found the names in
// the cache, followed by quick compares, batch after batch, turn it off
// again, so on a warm cache it costs nearly nothing. Where io_uring is
// disabled or refused (ENOSYS, EPERM, ENOMEM under RLIMIT_MEMLOCK), and on
// Windows, nothing is read ahead: the workers work as they do without it.
//
// VELTRANE_READ_AHEAD, read once: "off" never reads ahead, "always" reads
// ahead of every batch (for tests of both paths); anything else, or none,
// decides by the batches' times.
#pragma once

#include <cstddef>
#include <memory>

namespace veltrane::engine {

class ReadAhead {
 public:
  // At most this many files a batch.
  static constexpr std::size_t kMaxFiles = 32;

  // A worker's own: its ring and buffer are set up at the first read-ahead.
  ReadAhead();
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Whether the next batch is to be read ahead.
  bool Wanted() const;
  // Has the disk read the start of up to kMaxFiles files (paths), all
  // requests in flight at once, and waits until they are made. Never throws.
  void Read(const char* const* paths, std::size_t count) noexcept;
  // The time the batch's compares took, in microseconds, for count pairs.
  void NoteBatch(long long microseconds, std::size_t count) noexcept;

 private:
  struct Ring;
  std::unique_ptr<Ring> ring_;
  bool wanted_ = false;
  bool readQuickly_ = false;  // the last read-ahead was done in a moment
  int quickInARow_ = 0;       // batches read ahead quickly and compared quickly
  bool broken_ = false;       // no ring could be had: never again
};

}  // namespace veltrane::engine
