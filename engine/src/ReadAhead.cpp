#include "ReadAhead.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <fcntl.h>
#include <liburing.h>
#endif

namespace veltrane::engine {
namespace {

enum class Mode { kByTime, kOff, kAlways };

Mode ModeFromEnvironment() {
  static const Mode mode = [] {
    const char* value = std::getenv("VELTRANE_READ_AHEAD");
    if (value != nullptr && std::strcmp(value, "off") == 0) return Mode::kOff;
    if (value != nullptr && std::strcmp(value, "always") == 0) return Mode::kAlways;
    return Mode::kByTime;
  }();
  return mode;
}

// A pair from the page cache takes a few microseconds; one that took longer
// than this on average waited for the disk.
constexpr long long kColdPairMicroseconds = 100;
// A batch's read-ahead quicker than this found its files in the cache.
constexpr long long kWarmReadMicroseconds = 1000;
// Read-aheads quick one after another, with quick pairs after them, that
// show the files are in the cache: a single one may be the luck of a batch
// whose names were looked up with the one before.
constexpr int kQuickBatchesToStop = 8;
// The start of each file the disk is asked for: the whole of the small files
// a folder run is mostly made of; the system's own read-ahead brings more of
// a larger one as it is read.
constexpr unsigned kAdviseBytes = 128 * 1024;

[[maybe_unused]] long long MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

#if defined(__linux__)
struct ReadAhead::Ring {
  io_uring ring{};
  bool noAccessTime = true;  // O_NOATIME until the system refuses it (not the owner)
  ~Ring() { io_uring_queue_exit(&ring); }
};
#else
struct ReadAhead::Ring {};
#endif

ReadAhead::ReadAhead() = default;
ReadAhead::~ReadAhead() = default;

bool ReadAhead::Wanted() const {
  if (broken_) return false;
  switch (ModeFromEnvironment()) {
    case Mode::kOff:
      return false;
    case Mode::kAlways:
      return true;
    case Mode::kByTime:
      break;
  }
  return wanted_;
}

void ReadAhead::NoteBatch(long long microseconds, std::size_t count) noexcept {
  const bool slow = microseconds > kColdPairMicroseconds * static_cast<long long>(count);
  // Off again only once a read-ahead found its files' names in the cache
  // and the pairs after it were quick too: the requests only start the
  // disk's reads, so a quick read-ahead alone says little.
  if (slow) {
    wanted_ = true;
    quickInARow_ = 0;
  } else if (readQuickly_ && ++quickInARow_ >= kQuickBatchesToStop) {
    wanted_ = false;
    quickInARow_ = 0;
  }
  readQuickly_ = false;
}

void ReadAhead::Read(const char* const* paths, std::size_t count) noexcept {
#if defined(__linux__)
  if (count > kMaxFiles) count = kMaxFiles;
  if (count == 0 || broken_) return;
  if (ring_ == nullptr) {
    // Three requests a file: open to a descriptor of the ring's own (none in
    // the thread's table), the advice that its start will be read, close.
    io_uring ring{};
    if (io_uring_queue_init(3 * kMaxFiles, &ring, 0) < 0) {
      broken_ = true;  // disabled (ENOSYS, EPERM) or no locked memory (ENOMEM)
      return;
    }
    auto made = std::unique_ptr<Ring>(new (std::nothrow) Ring);
    if (made == nullptr || io_uring_register_files_sparse(&ring, kMaxFiles) < 0) {
      if (made != nullptr)
        made->ring = ring;  // its destructor lets go of the ring
      else
        io_uring_queue_exit(&ring);
      broken_ = true;
      return;
    }
    made->ring = ring;
    ring_ = std::move(made);
  }
  const auto start = std::chrono::steady_clock::now();
  io_uring* ring = &ring_->ring;
  // No O_CLOEXEC: a descriptor of the ring's own refuses it (EINVAL), and is
  // never in the thread's table anyway.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | (ring_->noAccessTime ? O_NOATIME : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned slot = static_cast<unsigned>(i);
    io_uring_sqe* open = io_uring_get_sqe(ring);
    io_uring_prep_openat_direct(open, AT_FDCWD, paths[i], flags, 0, slot);
    open->flags |= IOSQE_IO_LINK;
    io_uring_sqe_set_data64(open, 1);
    // Advice, not a read: nothing is read into this process, so a file put
    // in the listed one's place (a FIFO, a device) gives nothing up. The
    // disk's reads start, and the worker's own reads find them under way or
    // done. A hard link: advice refused still closes.
    io_uring_sqe* advise = io_uring_get_sqe(ring);
    io_uring_prep_fadvise(advise, static_cast<int>(slot), 0, kAdviseBytes, POSIX_FADV_WILLNEED);
    advise->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
    io_uring_sqe_set_data64(advise, 0);
    io_uring_sqe* close = io_uring_get_sqe(ring);
    io_uring_prep_close_direct(close, slot);
    io_uring_sqe_set_data64(close, 0);
  }
  const unsigned expected = static_cast<unsigned>(3 * count);
  bool whole = io_uring_submit_and_wait(ring, expected) == static_cast<int>(expected);
  for (unsigned seen = 0; whole && seen < expected; ++seen) {
    io_uring_cqe* done = nullptr;
    if (io_uring_wait_cqe(ring, &done) != 0) {
      whole = false;
      break;
    }
    if (io_uring_cqe_get_data64(done) == 1 && done->res == -EPERM) ring_->noAccessTime = false;
    io_uring_cqe_seen(ring, done);
  }
  if (!whole) {
    // Requests left in flight would be taken for the next batch's: no ring
    // from here on (closing it waits for them).
    ring_.reset();
    broken_ = true;
    return;
  }
  readQuickly_ = MicrosecondsSince(start) < kWarmReadMicroseconds;
#else
  (void)paths;
  (void)count;
  broken_ = true;
#endif
}

}  // namespace veltrane::engine
