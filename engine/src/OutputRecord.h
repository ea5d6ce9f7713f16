// The account of one pair, gathered in memory and appended to the output
// file with one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::engine {

// Collects a record and appends it to the output file. The file is opened
// (created when missing) at the first write, unless its path is bound to a
// descriptor (BindOutput), which is then written instead; a record up to kMaxBuffered
// bytes goes out in a single write() so that a stop between pairs never
// leaves half of it. Larger records are written in pieces of that size.
// Any failure (open, write, close) marks the record as faulty, once; what of
// it already went out is then cut back off (CutBack), so the file ends with
// the last whole record.
// Only Finish writes what is left: a record dropped without it (its
// compare failed) is not written, and the destructor never allocates.
class OutputRecord {
 public:
  static constexpr size_t kMaxBuffered = size_t{16} << 20;

  explicit OutputRecord(const char* path);
  // A record that goes nowhere: it is gathered as usual and dropped, and
  // counts no fault. For callers that want the verdict alone.
  struct Discard {};
  explicit OutputRecord(Discard) : discard_(true) {}
  // A held record: kept in memory, never written here, for a pair compared
  // ahead on a worker (PairQueue.h), whose record is written when the caller
  // takes it. Gathered in the buffer of bytes, which it takes over emptied:
  // a worker's records reuse one buffer a slot, no allocation for each pair.
  // HeldBytes gives it back.
  struct HoldIn {
    std::string& bytes;
  };
  explicit OutputRecord(HoldIn into) : held_(true) {
    buffer_.swap(into.bytes);
    buffer_.clear();
  }
  OutputRecord(const OutputRecord&) = delete;
  OutputRecord& operator=(const OutputRecord&) = delete;
  ~OutputRecord();

  void Append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kMaxBuffered && !held_) Drain();
  }
  void Append(char c) { buffer_.push_back(c); }
  void AppendNumber(uint64_t value);
  // Bytes as they stand, for raw lines of a diff.
  void AppendBytes(const char* data, size_t length) { Append(std::string_view(data, length)); }

  // Drops what has not been written yet; returns false when part of the
  // record already went out (a record over kMaxBuffered).
  bool DiscardUnwritten() {
    buffer_.clear();
    return fd_ < 0;
  }

  // Writes what is left and closes the file. Returns false when any part
  // of the record could not be written. Never throws.
  bool Finish();

  // Drops what has not been written and closes the file; nothing more is
  // written. Never throws.
  void Abandon() noexcept;

  // The bytes of a record made with HoldIn, taken over by the caller.
  std::string& HeldBytes() { return buffer_; }

 private:
  void Drain();
  bool EnsureOpen();

  std::string path_;
  std::string buffer_;
  uint64_t written_ = 0;  // bytes of this record already appended (pieces of a large one)
  int fd_ = -1;
  bool ownsFd_ = false;  // a bound descriptor stays open
  bool failed_ = false;
  bool finished_ = false;
  bool discard_ = false;
  bool held_ = false;
};

// Opens an output file for appending, creating it when missing; -1 on
// failure. O_NONBLOCK: a FIFO without a reader fails at once, never hangs.
int OpenOutputFile(const std::string& path);

// Output paths bound to a descriptor (BindOutput). BoundOutput gives the
// descriptor bound to path, kBoundToNothing, or kNotBound.
inline constexpr int kNotBound = -2;
inline constexpr int kBoundToNothing = -1;
void BindOutputPath(const std::string& path, int fd);
bool ReleaseOutputPath(const std::string& path);
int BoundOutput(const std::string& path);

// write() until all of data is written or an error stops it (a full disk, a
// size limit); the count of bytes written, length when all went out.
size_t WriteUpTo(int fd, const char* data, size_t length);
inline bool WriteAll(int fd, const char* data, size_t length) { return WriteUpTo(fd, data, length) == length; }

// Takes the last surplus bytes that fd appended back off the end of its
// file: the part of a record that a failed write tore. The file then ends
// where it ended before them. False when that cannot be done (a FIFO or a
// device, which keep what they were given) or the system refused.
bool CutBack(int fd, uint64_t surplus);

// Counts records that could not be written in full, for OutputFaultCount.
void NoteOutputFault();
int32_t OutputFaults();

}  // namespace veltrane::engine
