#include "OutputQueue.h"

#include <unistd.h>
#if defined(_WIN32)
#include "WindowsFile.h"
#endif

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "OutputRecord.h"
#include "Parallel.h"

namespace veltrane::engine {
namespace {

// Queued bytes above this make the caller wait: memory stays bounded when
// the disk is slower than the comparisons.
constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;
// The writer is woken for this many records at a time (or by a drain):
// waking it for every record would cost as much as writing it here.
constexpr std::size_t kWakeBatch = 32;

class Writer {
 public:
  static Writer& Instance() {
    // Never destroyed; exit drains it through atexit instead.
    static Writer* writer = new Writer;
    return *writer;
  }

  bool Queue(const std::string& path, std::string& bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_) {
      // Records go to the queue only once its writer runs, or they would
      // wait there for ever.
      HelperThread writer;
      if (!writer.Start([this] { Work(); })) return false;
      writer.Detach();
      started_ = true;
#if !defined(_WIN32)
      std::atexit([] { Writer::Instance().Drain(); });
#endif
    }
    space_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes; });
    const std::size_t size = bytes.size();
    try {
      // The path is copied before the bytes are moved: when the copy
      // fails, the caller still has its record.
      queue_.emplace_back(path, std::move(bytes));
    } catch (...) {
      return false;
    }
    queuedBytes_ += size;
    if (queue_.size() >= kWakeBatch || queuedBytes_ >= kMaxQueuedBytes) wake_.notify_one();
    return true;
  }

  void Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!queue_.empty()) wake_.notify_one();
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }

  // Writes what is still queued in the calling thread, taking no lock: for
  // the end of the process on Windows, which ends every other thread (the
  // writer among them, perhaps holding the lock) before the library hears
  // of it. A record the writer was writing then may be cut short.
  void WriteLeftoversAlone() {
    for (const auto& [path, bytes] : queue_) {
      const int bound = BoundOutput(path);
      const int fd = bound != kNotBound ? bound : OpenOutputFile(path);
      if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size())) NoteOutputFault();
      if (fd >= 0 && bound == kNotBound) ::close(fd);
    }
    queue_.clear();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::string openPath;
    int fd = -1;
    for (;;) {
      if (queue_.empty()) {
        // Nothing more for now: close, so a finished run's file is
        // complete and closed before anyone looks at it.
        if (fd >= 0) {
          writing_ = true;
          lock.unlock();
          if (::close(fd) != 0) NoteOutputFault();
          lock.lock();
          fd = -1;
          writing_ = false;
          continue;  // records may have come meanwhile
        }
        idle_.notify_all();
        wake_.wait(lock, [this] { return !queue_.empty(); });
      }
      auto [path, bytes] = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      const int bound = BoundOutput(path);
      if (bound != kNotBound) {
        if (bound < 0 || !WriteAll(bound, bytes.data(), bytes.size())) NoteOutputFault();
      } else {
        if (fd >= 0 && path != openPath) {
          if (::close(fd) != 0) NoteOutputFault();
          fd = -1;
        }
        if (fd < 0) {
          fd = OpenOutputFile(path);
          // Moved, not copied: nothing on this thread allocates, so nothing
          // here can throw.
          openPath = std::move(path);
        }
        if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size())) NoteOutputFault();
      }
      const std::size_t size = bytes.size();
      lock.lock();
      writing_ = false;
      queuedBytes_ -= size;
      space_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_, space_;
  std::deque<std::pair<std::string, std::string>> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool started_ = false;
};

}  // namespace

bool QueueRecord(const std::string& path, std::string& bytes) {
  try {
    return Writer::Instance().Queue(path, bytes);
  } catch (...) {
    return false;  // no memory for the writer itself
  }
}

void DrainRecords() {
  try {
    Writer::Instance().Drain();
  } catch (...) {
    // No writer could be made, so nothing was ever queued.
  }
}

}  // namespace veltrane::engine

#if defined(_WIN32)
// Unloaded with FreeLibrary, the writer still runs and is waited for; at the
// end of the process (reserved not null) it is gone already.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) {
    if (reserved != nullptr)
      veltrane::engine::Writer::Instance().WriteLeftoversAlone();
    else
      veltrane::engine::DrainRecords();
  }
  return TRUE;
}
#endif
