#include "OutputQueue.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "OutputRecord.h"

namespace veltrane::engine {
namespace {

// One write for this many bytes of records: a few hundred small records.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;

// Appends bytes to the output file of path: the descriptor the path is
// bound to (BindOutput), or the file opened for this write.
bool WriteRecords(const std::string& path, const std::string& bytes) {
  const int bound = BoundOutput(path);
  if (bound != kNotBound) return bound >= 0 && WriteAll(bound, bytes.data(), bytes.size());
  const int fd = OpenOutputFile(path);
  bool written = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size());
  if (fd >= 0 && ::close(fd) != 0) written = false;
  return written;
}

class Batch {
 public:
  static Batch& Instance() {
    // Never destroyed; exit writes what is gathered through atexit instead.
    static Batch* batch = [] {
      auto* made = new Batch;
      std::atexit([] { Batch::Instance().Drain(); });
      return made;
    }();
    return *batch;
  }

  void Queue(const std::string& path, std::string& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path != path_) {
      WriteOut();
      path_ = path;
    }
    bytes_.append(record);
    record.clear();
    ++records_;
    if (bytes_.size() >= kBatchBytes) WriteOut();
  }

  void Drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteOut();
  }

 private:
  // Called with mutex_ held.
  void WriteOut() {
    if (records_ == 0) return;
    if (!WriteRecords(path_, bytes_))
      for (std::size_t i = 0; i < records_; ++i) NoteOutputFault();
    bytes_.clear();  // the capacity stays for the next batch
    records_ = 0;
  }

  std::mutex mutex_;
  std::string path_;
  std::string bytes_;
  std::size_t records_ = 0;
};

}  // namespace

void QueueRecord(const std::string& path, std::string& record) {
  try {
    Batch::Instance().Queue(path, record);
    return;
  } catch (...) {
    // No memory for a larger batch: what is gathered goes out, then this
    // record on its own, whole.
  }
  DrainRecords();
  if (!WriteRecords(path, record)) NoteOutputFault();
  record.clear();
}

void DrainRecords() {
  try {
    Batch::Instance().Drain();
  } catch (...) {
    // No memory to set the batch up: nothing was ever gathered.
  }
}

}  // namespace veltrane::engine
