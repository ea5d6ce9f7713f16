#include "platform/ReadOnlyFile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>

#include "platform/WindowsApi.h"
#endif

namespace veltrane::platform {

ReadOnlyFile::~ReadOnlyFile() { Close(); }

// The members' default values are in place by now, so the Close inside the assignment finds
// nothing to close.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept { *this = std::move(other); }

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  // Without this test a move onto itself would close the very handle it is meant to keep.
  if (this == &other) return *this;
  Close();
#if defined(_WIN32)
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
  identity_ = std::exchange(other.identity_, {});
  return *this;
}

Status ReadOnlyFile::Open(const std::string& path) {
  Close();
#if defined(_WIN32)
  // The path is UTF-8, as everywhere in the core: opened in UTF-16, never
  // through the ANSI code page.
  HANDLE handle = CreateFileW(windows::SystemPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {static_cast<int>(GetLastError()), "the file cannot be opened"};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {ERROR_INVALID_FUNCTION, "not a regular file"};
  }
  handle_ = handle;
  identity_ = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
               true};
  return {};
#else
  // Non-blocking, so that a FIFO without writer does not hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Status::FromErrno(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) return Status::FromErrno(EISDIR);
    return {EINVAL, "Not a regular file"};
  }
  fd_ = fd;
  identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
  return {};
#endif
}

bool ReadOnlyFile::IsOpen() const {
#if defined(_WIN32)
  return handle_ != nullptr;
#else
  return fd_ >= 0;
#endif
}

// Can be called repeatedly: the handle is reset to its empty value, so it is not closed twice.
void ReadOnlyFile::Close() {
#if defined(_WIN32)
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
#else
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
#endif
  identity_ = {};
}

// Needs an open file. After an error, got still tells how many bytes were read before it. For size
// 100, a read of 60 is followed by one for 40 at offset + 60.
Status ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const {
  got = 0;
  char* out = static_cast<char*>(buffer);
#if defined(_WIN32)
  while (got < size) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + got;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    // ReadFile counts in 32 bits, so one call asks for 1 GiB at most; 3 GiB take at least three
    // calls.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), out + got, want, &read, &at)) {
      const DWORD error = GetLastError();
      // A read that starts at or past the end can fail with this code, which counts as the end and
      // not as an error.
      if (error == ERROR_HANDLE_EOF) return {};
      return {static_cast<int>(error), "the file cannot be read"};
    }
    if (read == 0) return {};
    got += read;
  }
  return {};
#else
  while (got < size) {
    const ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno);
    }
    if (n == 0) return {};
    got += static_cast<std::size_t>(n);
  }
  return {};
#endif
}

Status ReadOnlyFile::Size(std::uint64_t& size) const {
  size = 0;
#if defined(_WIN32)
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &length))
    return {static_cast<int>(GetLastError()), "the file's size cannot be read"};
  size = static_cast<std::uint64_t>(length.QuadPart);
  return {};
#else
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Status::FromErrno(errno);
  size = static_cast<std::uint64_t>(info.st_size);
  return {};
#endif
}

}  // namespace veltrane::platform
