#include "InputFile.h"

#include <fcntl.h>
#include <sys/mman.h>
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
  content.resize(ReadAt(0, content.data(), content.size()));
  preloaded_ = std::move(content);
  isPreloaded_ = true;
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  if (isPreloaded_) {
    if (offset >= preloaded_.size()) return 0;
    size_t count = preloaded_.size() - static_cast<size_t>(offset);
    if (count > length) count = length;
    std::memcpy(buffer, preloaded_.data() + offset, count);
    return count;
  }
  size_t done = 0;
  while (done < length) {
    ssize_t got = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

FileBytes::~FileBytes() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

bool FileBytes::Load(const InputFile& file) {
  size_ = 0;
  if (file.Size() == 0) return true;
  // Anonymous pages straight from the kernel (huge pages where it allows)
  // cost far fewer faults than a heap block filled 4 KiB at a time.
  capacity_ = file.Size();
  void* block = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    capacity_ = 0;
    return false;
  }
#ifdef MADV_HUGEPAGE
  ::madvise(block, capacity_, MADV_HUGEPAGE);
#endif
  data_ = static_cast<char*>(block);
  constexpr size_t kPiece = size_t{8} << 20;
  uint64_t offset = 0;
  while (offset < capacity_) {
    size_t want = static_cast<size_t>(capacity_ - offset < kPiece ? capacity_ - offset : kPiece);
    size_t got = file.ReadAt(offset, data_ + offset, want);
    offset += got;
    if (got < want) break;  // the file shrank or could not be read further
  }
  size_ = offset;
  return true;
}

}  // namespace veltrane::engine
