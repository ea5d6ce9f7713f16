#include "ReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>

#include "WindowsFile.h"
#endif

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "InputFile.h"
#include "Parallel.h"

namespace veltrane::engine {
namespace {

// How many files may wait, read or not yet read. The walk announces 32
// pairs ahead, so this holds a full window with room for leftovers of a
// stopped run, which are pushed out oldest first.
constexpr std::size_t kMaxEntries = 160;
// Two helpers keep well ahead of the comparing thread (more were measured
// to gain nothing), also on two cores.
constexpr unsigned kHelpers = 2;
// Waking a sleeping helper costs about as much as reading a small file, so
// helpers are woken for a handful of files at a time.
constexpr std::size_t kWakeBatch = 8;

enum class State { kQueued, kReading, kReady, kFailed };

struct Entry {
  State state = State::kQueued;
  uint64_t sequence = 0;
  std::unique_ptr<ReadAheadFile> file;
};

#if !defined(_WIN32)
int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }
#endif

// Closes a descriptor when the reading is done, or fails on the way.
struct ClosingFd {
  int fd;
  ~ClosingFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads a small regular file whole, to its end, without ever blocking on a
// FIFO. Null when it cannot be read: the comparing thread then reads it
// itself and meets the failure there.
std::unique_ptr<ReadAheadFile> ReadSmallFile(const std::string& path) {
#if defined(_WIN32)
  const HANDLE handle = windows::OpenForReading(path.c_str());
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  windows::FileFacts facts;
  if (!windows::QueryFacts(handle, facts) || !facts.isRegular || facts.size > kReadAheadLimit) {
    CloseHandle(handle);
    return nullptr;
  }
  const ClosingFd opened{::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY)};
  if (opened.fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  auto file = std::make_unique<ReadAheadFile>();
  file->device = facts.device;
  file->inode = facts.inode;
  file->statSize = facts.size;
  file->modifiedNs = facts.modifiedNs;
  file->changedNs = facts.changedNs;
#else
  const ClosingFd opened{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (opened.fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(opened.fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kReadAheadLimit)
    return nullptr;
  auto file = std::make_unique<ReadAheadFile>();
  file->device = static_cast<uint64_t>(info.st_dev);
  file->inode = static_cast<uint64_t>(info.st_ino);
  file->statSize = static_cast<uint64_t>(info.st_size);
  file->modifiedNs = Nanoseconds(info.st_mtim);
  file->changedNs = Nanoseconds(info.st_ctim);
#endif
  // A file that changes meanwhile fails the check in ReadAheadTake and is
  // read again there; one that holds more than its size said (a pseudo
  // file) is read to its end, up to a few times the limit.
  if (ReadToEnd(opened.fd, file->statSize, 4 * kReadAheadLimit, file->bytes) != 0) return nullptr;
  return file;
}

class ReadAheadPool {
 public:
  static ReadAheadPool& Instance() {
    // Never destroyed: helper threads may still run while the program
    // exits, and must not find their pool gone.
    static ReadAheadPool* pool = new ReadAheadPool;
    return *pool;
  }

  void Request(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StartHelpers()) return;
    if (entries_.count(path) != 0) return;
    // Full of files being read (never with these limits): the hint is
    // passed over rather than waited on with the helpers' mutex held.
    if (entries_.size() >= kMaxEntries && !EvictOldest()) return;
    Entry& entry = entries_[path];
    entry.sequence = ++sequence_;
    queue_.push_back(std::move(path));
    if (queue_.size() >= kWakeBatch) wake_.notify_one();
  }

  std::unique_ptr<ReadAheadFile> Take(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end()) return nullptr;
    // A file still in the queue is read by the caller at once instead.
    while (it->second.state == State::kReading) {
      ++waiting_;
      done_.wait(lock);
      --waiting_;
      it = entries_.find(path);
      if (it == entries_.end()) return nullptr;
    }
    std::unique_ptr<ReadAheadFile> file = std::move(it->second.file);
    entries_.erase(it);
    return file;
  }

 private:
  // False when no helper runs: with no thread (or no memory) to start one,
  // hints are passed over and every file is read when its turn comes. Tried
  // again at the next hint, as memory may have come back.
  bool StartHelpers() {
    while (helpers_ < kHelpers) {
      HelperThread helper;
      if (!helper.Start([this] { Work(); })) break;
      helper.Detach();
      ++helpers_;
    }
    return helpers_ > 0;
  }

  // Drops the oldest entry that no helper is reading; false when none.
  bool EvictOldest() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.state != State::kReading &&
          (oldest == entries_.end() || it->second.sequence < oldest->second.sequence))
        oldest = it;
    if (oldest == entries_.end()) return false;
    entries_.erase(oldest);
    return true;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::string path = std::move(queue_.front());
      queue_.pop_front();
      auto it = entries_.find(path);
      if (it == entries_.end() || it->second.state != State::kQueued) continue;
      it->second.state = State::kReading;
      lock.unlock();
      std::unique_ptr<ReadAheadFile> file;
      try {
        file = ReadSmallFile(path);
      } catch (...) {
        // No memory for it: the comparing thread reads the file itself.
      }
      lock.lock();
      it = entries_.find(path);
      if (it != entries_.end()) {
        it->second.state = file ? State::kReady : State::kFailed;
        it->second.file = std::move(file);
      }
      if (waiting_ > 0) done_.notify_all();
      // Keep going while there is work; the batch rule only saves
      // wake-ups of helpers that sleep.
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::unordered_map<std::string, Entry> entries_;
  std::deque<std::string> queue_;
  uint64_t sequence_ = 0;
  int waiting_ = 0;  // callers of Take waiting for a file being read
  unsigned helpers_ = 0;
};

}  // namespace

void ReadAheadRequest(const char* path) {
  if (path == nullptr || *path == '\0') return;
  ReadAheadPool::Instance().Request(path);
}

std::unique_ptr<ReadAheadFile> ReadAheadTake(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  std::unique_ptr<ReadAheadFile> file = ReadAheadPool::Instance().Take(path);
  if (!file) return nullptr;
    // The file must still be the one that was read, unchanged.
#if defined(_WIN32)
  const HANDLE handle = windows::OpenForReading(path);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  windows::FileFacts now;
  const bool same = windows::QueryFacts(handle, now) && now.isRegular && now.device == file->device &&
                    now.inode == file->inode && now.size == file->statSize && now.modifiedNs == file->modifiedNs &&
                    now.changedNs == file->changedNs;
  CloseHandle(handle);
  if (!same) return nullptr;
#else
  struct stat now {};
  if (::stat(path, &now) != 0 || !S_ISREG(now.st_mode) || static_cast<uint64_t>(now.st_dev) != file->device ||
      static_cast<uint64_t>(now.st_ino) != file->inode || static_cast<uint64_t>(now.st_size) != file->statSize ||
      Nanoseconds(now.st_mtim) != file->modifiedNs || Nanoseconds(now.st_ctim) != file->changedNs)
    return nullptr;
#endif
  return file;
}

}  // namespace veltrane::engine
