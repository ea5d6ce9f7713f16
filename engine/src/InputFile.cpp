#include "InputFile.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "WindowsFile.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace veltrane::engine {

namespace {
// pread: up to length bytes at offset, the count read, or -1 with errno set.
long long ReadAtOffset(int fd, char* buffer, size_t length, uint64_t offset) {
#if defined(_WIN32)
  return windows::ReadAtOffset(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), buffer, length, offset);
#else
  return ::pread(fd, buffer, length, static_cast<off_t>(offset));
#endif
}
}  // namespace

InputFile::~InputFile() {
#if defined(_WIN32)
  if (fd_ >= 0) ::_close(fd_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

bool InputFile::Open(const char* path, std::string& reason) {
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
    return false;
  }
#if defined(_WIN32)
  // One open, then the checks on the handle: nothing can be swapped in
  // between. Devices (NUL, CON) and pipes are no regular files.
  const HANDLE handle = windows::OpenForReading(path);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = windows::ErrorText(GetLastError());
    return false;
  }
  windows::FileFacts facts;
  if (!windows::QueryFacts(handle, facts) || !facts.isRegular) {
    CloseHandle(handle);
    reason = facts.isFolder ? "is a folder" : "not a regular file";
    return false;
  }
  // A C run-time descriptor owns the handle from here on.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    openErrno_ = EMFILE;
    reason = std::strerror(EMFILE);
    return false;
  }
  fd_ = fd;
  size_ = facts.size;
  device_ = facts.device;
  inode_ = facts.inode;
  return true;
#else
  struct stat before {};
  if (::stat(path, &before) != 0) {
    openErrno_ = errno;
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    reason = S_ISDIR(before.st_mode) ? "is a folder" : "not a regular file";
    return false;
  }
  // O_NONBLOCK: should the name be swapped for a FIFO after the check,
  // the open still returns at once, and the second check refuses it.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    openErrno_ = errno;
    reason = std::strerror(errno);
    return false;
  }
  struct stat after {};
  if (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode)) {
    ::close(fd);
    reason = "not a regular file";
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(after.st_size);
  device_ = static_cast<uint64_t>(after.st_dev);
  inode_ = static_cast<uint64_t>(after.st_ino);
  return true;
#endif
}

void InputFile::PreloadIfSmall() {
  if (isPreloaded_ || size_ > kPreloadUpTo) return;
  std::string content;
  // One snapshot of the file: what it held when it was read is compared,
  // so a file cut meanwhile is simply shorter, not changed.
  if (const int error = ReadToEnd(fd_, size_, UINT64_MAX, content)) NoteReadError(error);
  size_ = content.size();
  preloaded_ = std::move(content);
  isPreloaded_ = true;
}

void InputFile::CheckEnd() {
  if (isPreloaded_ || fd_ < 0) return;
  char byte = 0;
  long long got;
  do {
    got = ReadAtOffset(fd_, &byte, 1, size_);
  } while (got < 0 && errno == EINTR);
  if (got > 0) changed_.store(true, std::memory_order_relaxed);
  if (got < 0) NoteReadError(errno);
}

void InputFile::NoteReadError(int error) const {
  int none = 0;
  readError_.compare_exchange_strong(none, error != 0 ? error : EIO, std::memory_order_relaxed);
}

int ReadToEnd(int fd, uint64_t expected, uint64_t limit, std::string& content) {
  content.resize(static_cast<size_t>(expected < limit ? expected + 1 : limit));
  size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      if (done >= limit) return EFBIG;
      const uint64_t grown = uint64_t{done} * 2 < limit ? uint64_t{done} * 2 + 4096 : limit;
      content.resize(static_cast<size_t>(grown));
    }
    const long long got = ReadAtOffset(fd, content.data() + done, content.size() - done, done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      content.resize(done);
      return error;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
    // A plain file ends where its size said: no second read to learn it.
    if (done == expected && done < content.size()) break;
  }
  content.resize(done);
  return 0;
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  if (offset >= size_) return 0;
  if (length > size_ - offset) length = static_cast<size_t>(size_ - offset);
  if (isPreloaded_) {
    std::memcpy(buffer, preloaded_.data() + offset, length);
    return length;
  }
  size_t done = 0;
  while (done < length) {
    const long long got = ReadAtOffset(fd_, buffer + done, length - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      NoteReadError(errno);
      return done;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done < length) changed_.store(true, std::memory_order_relaxed);
  return done;
}

}  // namespace veltrane::engine
