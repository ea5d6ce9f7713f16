/*
 * Carries out file access through the wide Windows calls. A UTF-8 path is made absolute and
 * prefixed before it is opened; the facts and read functions then work on the open handle, which
 * the caller has to close. Reads name their own offset, so they need no seek beforehand.
 */
#include "WindowsFile.h"

#include <cerrno>
#include <cstring>

namespace veltrane::engine::windows {

// "C:/a/../b.txt" becomes "\\?\C:\b.txt", and "//server/share/f" becomes "\\?\UNC\server\share\f".
// If the full path can't be had, the converted path is returned without a prefix.
std::wstring SystemPath(const char* path) {
  const int size = static_cast<int>(std::strlen(path));
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path, size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, size, wide.data(), static_cast<int>(wide.size()));
  // Must come before the prefix is added: Windows doesn't turn "/" into "\" in a "\\?\" path.
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // needed counts the terminating null, while length on success does not. A length that isn't
  // smaller means the path outgrew the buffer between the two calls.
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  // Tested before the plain "\\" case, which a device path would match too.
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {
int64_t Nanoseconds(LARGE_INTEGER time) { return static_cast<int64_t>(time.QuadPart) * 100; }
}  // namespace

bool QueryFacts(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  // Both queries finish before facts is touched, so a failure leaves it unchanged.
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    return false;
  facts.isFolder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  facts.isRegular = !facts.isFolder && GetFileType(handle) == FILE_TYPE_DISK;
  facts.device = info.dwVolumeSerialNumber;
  // Widened before the shift, since a 32-bit value can't be shifted by 32: high 1 and low 2 give
  // 0x100000002.
  facts.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  facts.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  facts.modifiedNs = Nanoseconds(basic.LastWriteTime);
  facts.changedNs = Nanoseconds(basic.ChangeTime);
  return true;
}

// Without FILE_FLAG_BACKUP_SEMANTICS a folder would fail to open. FILE_SHARE_DELETE lets others
// rename or delete the file meanwhile.
HANDLE OpenForReading(const char* path) {
  return CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string ErrorText(DWORD error) {
  // Codes not listed below read as a general input/output error.
  int number = EIO;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      number = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
      number = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      number = EBUSY;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      number = ENOMEM;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      number = ENAMETOOLONG;
      break;
    default:
      break;
  }
  return std::strerror(number);
}

long long ReadAtOffset(HANDLE handle, char* buffer, size_t length, uint64_t offset) {
  // ReadFile takes a 32-bit count, so one call reads at most 1 GiB and a larger request comes back
  // short.
  const DWORD piece = length > (size_t{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(length);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (ReadFile(handle, buffer, piece, &got, &at)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  errno = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : EIO;
  return -1;
}

size_t ReadAt(HANDLE handle, uint64_t offset, char* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    const size_t left = length - done;
    const DWORD piece = left > (size_t{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(left);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD got = 0;
    // An error and the end of the file both stop the loop, so a short count doesn't tell which it
    // was.
    if (!ReadFile(handle, buffer + done, piece, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace veltrane::engine::windows
