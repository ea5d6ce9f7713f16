#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrane::engine {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const char* path, std::string& reason) {
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
    return false;
  }
  struct stat before {};
  if (::stat(path, &before) != 0) {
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
}

void InputFile::Adopt(std::unique_ptr<ReadAheadFile> file) {
  size_ = file->bytes.size();
  device_ = file->device;
  inode_ = file->inode;
  preloaded_ = std::move(file->bytes);
  isPreloaded_ = true;
}

void InputFile::PreloadIfSmall() {
  if (isPreloaded_ || size_ > kPreloadUpTo) return;
  std::string content(static_cast<size_t>(size_), '\0');
  // One snapshot of the file: what it held when it was read is compared,
  // so a file cut meanwhile is simply shorter, not changed.
  content.resize(ReadAt(0, content.data(), content.size()));
  changed_.store(false, std::memory_order_relaxed);
  size_ = content.size();
  preloaded_ = std::move(content);
  isPreloaded_ = true;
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
    ssize_t got = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done < length) changed_.store(true, std::memory_order_relaxed);
  return done;
}

}  // namespace veltrane::engine
