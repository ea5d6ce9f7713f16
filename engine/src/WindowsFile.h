// The engine's file calls on Windows: UTF-8 paths in, UTF-16 system calls,
// no length limit, and a file's identity from the volume and file index.
// Included by the engine's own system layer only (the file calls and the
// threads' waits: it brings <windows.h>).
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

namespace veltrane::engine::windows {

// path as a wide "\\?\" path ("/" read as "\"); a device name such as NUL
// keeps its "\\.\" form.
std::wstring SystemPath(const char* path);

// What an open handle names.
struct FileFacts {
  bool isRegular = false;  // a file on a disk: no folder, device or pipe
  bool isFolder = false;
  uint64_t device = 0;  // the volume's serial number
  uint64_t inode = 0;   // the file index, unique on that volume
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // last write, in nanoseconds (kept in 100 ns steps)
  int64_t changedNs = 0;   // last change of data or attributes
};
bool QueryFacts(HANDLE handle, FileFacts& facts);

// Opens path for reading, shared with every other reader and writer; folders
// open too (so that they can be told apart). INVALID_HANDLE_VALUE on failure.
HANDLE OpenForReading(const char* path);

// The system's reason for error, in the words the POSIX build uses.
std::string ErrorText(DWORD error);

// Reads up to length bytes at offset (a pread twin): the count read (0 at
// the end), or -1 with errno set.
long long ReadAtOffset(HANDLE handle, char* buffer, size_t length, uint64_t offset);

// Reads up to length bytes at offset, retrying short reads; the count read.
size_t ReadAt(HANDLE handle, uint64_t offset, char* buffer, size_t length);

}  // namespace veltrane::engine::windows
#endif
