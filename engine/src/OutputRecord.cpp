#include "OutputRecord.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>

#include "WindowsFile.h"
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "OutputQueue.h"

namespace veltrane::engine {

namespace {
std::atomic<int32_t> g_outputFaults{0};

// Few paths are ever bound at once (one per run), so a list will do.
std::mutex g_bindingsMutex;
std::vector<std::pair<std::string, int>> g_bindings;
}  // namespace

void BindOutputPath(const std::string& path, int fd) {
  const std::lock_guard<std::mutex> lock(g_bindingsMutex);
  for (auto& binding : g_bindings) {
    if (binding.first == path) {
      // Any negative fd is stored as kBoundToNothing, so that -2 cannot be mistaken for kNotBound.
      // A replaced descriptor is not closed; it stays the caller's.
      binding.second = fd < 0 ? kBoundToNothing : fd;
      return;
    }
  }
  g_bindings.emplace_back(path, fd < 0 ? kBoundToNothing : fd);
}

bool ReleaseOutputPath(const std::string& path) {
  const std::lock_guard<std::mutex> lock(g_bindingsMutex);
  for (auto it = g_bindings.begin(); it != g_bindings.end(); ++it) {
    if (it->first == path) {
      // Gathered records look up the binding only when their batch is written, so they follow this
      // change too unless drained before.
      g_bindings.erase(it);
      return true;
    }
  }
  return false;
}

int BoundOutput(const std::string& path) {
  const std::lock_guard<std::mutex> lock(g_bindingsMutex);
  for (const auto& binding : g_bindings)
    if (binding.first == path) return binding.second;
  return kNotBound;
}

int OpenOutputFile(const std::string& path) {
#if defined(_WIN32)
  // Every write goes to the end (_O_APPEND seeks there first); write access
  // beside append lets a torn record be cut back off (CutBack). Handles are
  // not inherited by started programs unless asked for. A device name (NUL,
  // CON) or a pipe is no output file.
  const HANDLE handle = CreateFileW(
      windows::SystemPath(path.c_str()).c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
#else
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
#endif
}

size_t WriteUpTo(int fd, const char* data, size_t length) {
  size_t written = 0;
  while (written < length) {
    const ssize_t done = ::write(fd, data + written, length - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<size_t>(done);
  }
  return written;
}

bool CutBack(int fd, uint64_t surplus) {
  if (surplus == 0) return true;
    // Every write appends, so the descriptor's position is the end of the
    // last bytes it wrote, wherever the file's end was before them.
#if defined(_WIN32)
  const __int64 end = ::_lseeki64(fd, 0, SEEK_CUR);
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (end < 0 || static_cast<uint64_t>(end) < surplus || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK)
    return false;
  LARGE_INTEGER keep{};
  keep.QuadPart = end - static_cast<__int64>(surplus);
  return SetFilePointerEx(handle, keep, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
#else
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (end < 0 || static_cast<uint64_t>(end) < surplus) return false;
  const off_t keep = end - static_cast<off_t>(surplus);
  int result;
  do {
    result = ::ftruncate(fd, keep);
  } while (result != 0 && errno == EINTR);
  return result == 0;
#endif
}

void NoteOutputFault() {
  // Saturate rather than wrap: a caller compares before and after a run.
  int32_t current = g_outputFaults.load();
  // A failed exchange reloads current, so the limit is checked again against the new count.
  while (current < INT32_MAX && !g_outputFaults.compare_exchange_weak(current, current + 1)) {
  }
}

int32_t OutputFaults() {
  DrainRecords();
  return g_outputFaults.load();
}

OutputRecord::OutputRecord(const char* path) : path_(path != nullptr ? path : "") { buffer_.reserve(4096); }

OutputRecord::~OutputRecord() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

void OutputRecord::Abandon() noexcept {
  finished_ = true;
  buffer_.clear();
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
}

void OutputRecord::AppendNumber(uint64_t value) {
  char digits[24];
  int count = 0;
  do {
    // Digits come out last first, so 305 is stored as 5, 0, 3 and appended backwards. The loop
    // runs once even for 0, and 24 places hold the 20 digits of the largest value.
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) buffer_.push_back(digits[--count]);
}

bool OutputRecord::EnsureOpen() {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  if (path_.empty()) {
    failed_ = true;
    return false;
  }
  // Records gathered for a batch go first: records keep call order.
  DrainRecords();
  const int bound = BoundOutput(path_);
  ownsFd_ = bound == kNotBound;
  fd_ = ownsFd_ ? OpenOutputFile(path_) : bound;
  if (fd_ < 0) failed_ = true;
  return fd_ >= 0;
}

void OutputRecord::Drain() {
  if (discard_) buffer_.clear();
  if (buffer_.empty()) return;
  if (!failed_ && EnsureOpen()) {
    const size_t done = WriteUpTo(fd_, buffer_.data(), buffer_.size());
    written_ += done;
    if (done != buffer_.size()) {
      // Nothing of a record that cannot go out whole stays in the file.
      failed_ = true;
      CutBack(fd_, written_);
      written_ = 0;
    }
  }
  buffer_.clear();
}

bool OutputRecord::Finish() {
  // A second call repeats the outcome without counting the fault twice.
  if (finished_) return !failed_;
  finished_ = true;
  if (discard_) return true;
  if (held_) return true;
  Drain();
  if (fd_ >= 0 && ownsFd_ && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  if (failed_) NoteOutputFault();
  return !failed_;
}

}  // namespace veltrane::engine
