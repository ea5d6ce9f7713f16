#pragma once
// Directory listing with wildcards, standing in for the platform's
// find-first / find-next enumeration.
//
// A search path is a folder part followed by a name pattern ("src/*.txt").
// Entries come sorted by name in byte order, so every run is reproducible.
// A pattern without "*" or "?" is a literal path and yields at most that one
// entry.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Status.h"

namespace veltrane::platform {

struct DirectoryEntry {
  std::string name;            // the entry's own name, no folder part
  bool isFolder = false;       // a real folder (links to folders are not followed)
  bool isRegularFile = false;  // a regular file, also behind a symbolic link
  // Anything else (FIFO, socket, device, dangling link, link to a folder) is
  // neither: it is listed but must never be opened or descended into.
};

class DirectorySearch {
 public:
  // Starts the search. Returns null when the folder cannot be listed or
  // nothing matches; problem, when given, then says which: the system's
  // reason the folder could not be listed, or success.
  static std::unique_ptr<DirectorySearch> Start(const std::string& searchPath, Status* problem = nullptr);
  // Starts a search for the one entry path names, wildcard characters and
  // all: "a/*.txt" finds a file of that very name or nothing.
  static std::unique_ptr<DirectorySearch> StartLiteral(const std::string& path);

  // The next entry; false when there is none.
  bool Next(DirectoryEntry& entry);

  // Entries are numbered from 0 in listing order; Position() is the number
  // of the entry the next call of Next returns.
  std::size_t Position() const { return next_; }
  std::size_t Count() const { return entries_.size(); }
  // Entry number index, or null past the end. Entries already returned by
  // Next are gone; a caller that walks the entries by number instead of
  // Next may walk them as often as it likes.
  const DirectoryEntry* At(std::size_t index) const {
    return index >= next_ && index < entries_.size() ? &entries_[index] : nullptr;
  }

  // The identity of the folder listed, as it was when the listing was made.
  const FileIdentity& Folder() const { return folder_; }

 private:
  FileIdentity folder_;
  std::vector<DirectoryEntry> entries_;
  std::size_t next_ = 0;
};

// Whether the folder can be opened for listing: success, or the system's
// reason (no such folder, permission denied, a path too long).
Status CheckFolderListable(const std::string& folder);

// "*" matches any run of characters, "?" exactly one byte; names are compared
// as the file system compares them: case-sensitively on Linux, ignoring the
// case of ASCII letters on Windows. A pattern ending in ".*" also matches a name without a
// dot, so "*.*" matches every name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// A name as the file system tells names apart: itself on Linux, its ASCII
// letters in lower case on Windows. Two names are one entry's exactly when
// their keys are equal.
std::string FileNameKey(std::string_view name);

inline bool HasWildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

}  // namespace veltrane::platform
