#pragma once
// Large files that cost nothing: sparse, all NUL bytes but a tail. Header
// only, for the engine's tests too, which link nothing of the project.
#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>

namespace veltrane::testsupport {

// Creates a sparse file of `size` bytes with `tail` written at its end.
// Returns false when the file system cannot hold it sparsely.
inline bool MakeSparseFile(const std::string& path, int64_t size, const std::string& tail) {
#if defined(_WIN32)
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  bool ok = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  OVERLAPPED at{};
  const uint64_t tailAt = static_cast<uint64_t>(size) - tail.size();
  at.Offset = static_cast<DWORD>(tailAt);
  at.OffsetHigh = static_cast<DWORD>(tailAt >> 32);
  DWORD written = 0;
  ok = ok && WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, &at) && written == tail.size();
  CloseHandle(file);
  return ok;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok =
      ::ftruncate(fd, size) == 0 && ::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
                                        static_cast<ssize_t>(tail.size());
  struct stat info {};
  ok = ok && ::fstat(fd, &info) == 0 && info.st_blocks * 512 < (off_t{64} << 20);
  ::close(fd);
  return ok;
#endif
}

}  // namespace veltrane::testsupport
