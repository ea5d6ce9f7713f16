// One input file of a pair: opened safely, read in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ReadAhead.h"

namespace veltrane::engine {

// An open regular file. Opening never blocks: the type is checked before the
// file is opened and again on the open descriptor, so a FIFO, a device or a
// folder is refused without being read.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens path; on failure returns false and sets reason to a short text
  // ("No such file or directory", "not a regular file", ...).
  bool Open(const char* path, std::string& reason);

  // Takes a file a helper read ahead whole (ReadAhead.h) in place of
  // opening it: no descriptor, reads come from memory.
  void Adopt(std::unique_ptr<ReadAheadFile> file);

  uint64_t Size() const { return size_; }
  uint64_t Device() const { return device_; }
  uint64_t Inode() const { return inode_; }
  int Fd() const { return fd_; }

  // Reads up to length bytes at offset, retrying short reads. Returns the
  // count read: less than length only at the end of the file (it may have
  // shrunk since it was opened) or on a read error.
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const;

  // Small files are read once and served from memory afterwards: a folder
  // run compares thousands of them, and every read is a system call.
  static constexpr uint64_t kPreloadUpTo = uint64_t{1} << 20;
  void PreloadIfSmall();

 private:
  std::string preloaded_;
  bool isPreloaded_ = false;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

// The whole content of a file in one block of memory, read in large pieces.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  // Reads the file; false when memory cannot be had.
  bool Load(const InputFile& file);

  const char* Data() const { return data_; }
  uint64_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
};

}  // namespace veltrane::engine
