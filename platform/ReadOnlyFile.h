#pragma once
// A file read at given offsets, never mapped: a file that another process
// cuts short while it is read gives short reads, not a signal. Used by the
// readers of the output file, which may still be growing while they read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Status.h"

namespace veltrane::platform {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens an existing regular file for reading (links followed). A folder,
  // FIFO, device or socket is refused without being read, so opening never
  // waits for a writer.
  Status Open(const std::string& path);
  bool IsOpen() const;
  void Close();

  // Reads up to size bytes at offset into buffer; got is less than size only
  // at the end of the file. Interrupted and partial reads are retried.
  Status ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const;
  // The file's size now.
  Status Size(std::uint64_t& size) const;
  // The open file's identity: a path that names another file than before (a
  // new run recreated it) has another one.
  FileIdentity Identity() const { return identity_; }

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  FileIdentity identity_;
};

}  // namespace veltrane::platform
