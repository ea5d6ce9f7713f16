#include "OutputQueue.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "OutputRecord.h"

namespace veltrane::engine {
namespace {

// One write for this many bytes of records: a few hundred small records.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;

// Appends whole records to fd, ends[i] the end of record i in bytes, and
// gives how many of them, from the first, stand whole in the file. A write
// that fails part way tears one record; that part is cut back off, so the
// file ends with the last whole record.
std::size_t AppendRecords(int fd, const std::string& bytes, const std::size_t* ends, std::size_t count) {
  const std::size_t done = WriteUpTo(fd, bytes.data(), bytes.size());
  if (done == bytes.size()) return count;
  const std::size_t whole = static_cast<std::size_t>(std::upper_bound(ends, ends + count, done) - ends);
  CutBack(fd, done - (whole == 0 ? 0 : ends[whole - 1]));
  return whole;
}

// Appends records to the output file of path: the descriptor the path is
// bound to (BindOutput), or the file opened for this write. Each record
// that does not stand whole in the file counts as an output fault.
void WriteRecords(const std::string& path, const std::string& bytes, const std::size_t* ends, std::size_t count) {
  std::size_t whole = 0;
  const int bound = BoundOutput(path);
  if (bound >= 0) {
    whole = AppendRecords(bound, bytes, ends, count);
  } else if (bound == kNotBound) {
    const int fd = OpenOutputFile(path);
    if (fd >= 0) {
      whole = AppendRecords(fd, bytes, ends, count);
      // A file that does not close cleanly may not hold what was written.
      if (::close(fd) != 0) whole = 0;
    }
  }
  for (std::size_t i = whole; i < count; ++i) NoteOutputFault();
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
    // The end first: should either allocation fail, the batch is as before.
    ends_.push_back(bytes_.size() + record.size());
    try {
      bytes_.append(record);
    } catch (...) {
      ends_.pop_back();
      throw;
    }
    record.clear();
    if (bytes_.size() >= kBatchBytes) WriteOut();
  }

  void Drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteOut();
  }

 private:
  // Called with mutex_ held.
  void WriteOut() {
    if (ends_.empty()) return;
    WriteRecords(path_, bytes_, ends_.data(), ends_.size());
    bytes_.clear();  // the capacities stay for the next batch
    ends_.clear();
  }

  std::mutex mutex_;
  std::string path_;
  std::string bytes_;
  std::vector<std::size_t> ends_;  // where each record of bytes_ ends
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
  const std::size_t end = record.size();
  WriteRecords(path, record, &end, 1);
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
