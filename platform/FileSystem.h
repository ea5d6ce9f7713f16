#pragma once
// File services of the platform layer. Paths are taken literally: wildcard
// characters have no special meaning here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace veltrane::platform {

// True for an existing regular file (after following links); false for a
// folder, a device, a FIFO, a socket, a dangling link or nothing.
bool FileExists(const std::string& path);

// True unless the path surely names no regular file: nothing is there, a
// link leads nowhere or round in a loop, or it is a folder, FIFO, socket or
// device. So true for a file that exists, and for a path that cannot be
// examined at all (no right to search a folder on the way, a name too
// long), for a file that failed to open or read.
bool MayBeRegularFile(const std::string& path);

// True for an existing folder (after following links).
bool FolderExists(const std::string& path);

// True when both paths name one existing file or folder (links followed).
bool SameFile(const std::string& path1, const std::string& path2);

// What tells one file or folder from every other: its device and its file
// number. exists is false when nothing could be examined at the path.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  bool exists = false;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what path names: the file a link leads to, or with
// followLinks false the entry itself (a link stays a link).
FileIdentity IdentityOf(const std::string& path, bool followLinks = true);

// True when the existing folder is the folder `outer`, or, with anyDepth,
// lies in it at any depth. Goes up through the folders' real parents, so
// neither the spelling ("./", "..") nor a link on the way misleads it.
bool FolderLiesWithin(const std::string& folder, const FileIdentity& outer, bool anyDepth);

// Delete a file for good. Refuses folders.
Status DeleteFile(const std::string& path);

// Copy a regular file, replacing the target.
Status CopyFile(const std::string& from, const std::string& to);

// Rename a file; fails (EEXIST) when the target exists.
Status RenameFile(const std::string& from, const std::string& to);

// Rename a file over the target in one step, replacing it when it exists.
Status ReplaceFile(const std::string& from, const std::string& to);

// Give the file a second name (a hard link), or copy it where the file
// system has no links. Fails when the target exists.
Status LinkOrCopyFile(const std::string& from, const std::string& to);

// Create one folder level.
Status CreateFolder(const std::string& path);

// Read a whole file into bytes.
Status ReadWholeFile(const std::string& path, std::string& bytes);

// Writes bytes as a new file beside path and renames it over path, so that
// a link, a FIFO or a device of that name is replaced as a name, never
// written through or opened, and path holds the old or the new bytes in
// full at every moment. Fails on a folder of that name. With durable, the
// data is flushed to the disk before the rename.
Status WriteWholeFile(const std::string& path, std::string_view bytes, bool durable = false);

// A file written in pieces as WriteWholeFile writes it whole: into a new
// file beside path (never through a link, a FIFO or a device of that name),
// renamed over path by Commit. Until then path keeps what it held; a file
// given up (not committed, or a write that failed) is removed.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the new file beside path. Fails on a folder of that name, a
  // folder that is missing or not writable.
  Status Open(const std::string& path);
  Status Write(std::string_view bytes);
  // Closes the new file and renames it over path.
  Status Commit();
  // Removes the new file; path is left as it was.
  void Abandon();

 private:
  std::string path_, temporary_;
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Flush a folder's entries (renames, links) to the disk. No-op where the
// platform has no such call.
Status SyncFolder(const std::string& folder);

// The process's current working folder, with a trailing separator; ""
// when it has no path (it was removed).
std::string CurrentFolder();

// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

// The program's own folder for scratch files, with a trailing separator:
// "veltrane" in $XDG_CACHE_HOME when that is an absolute path, else in
// ~/.cache; on Windows in the local application data folder. Made (0700,
// and ~/.cache with it when missing) on first use. Fails when it cannot be
// made, or when what stands there is no folder of this user's own: a link
// there is refused, never followed.
Status CacheFolder(std::string& folder);

// The program's own folder for what it remembers of the user's choices, with
// a trailing separator: "veltrane" in $XDG_CONFIG_HOME when that is an
// absolute path, else in ~/.config; on Windows in the local application
// data folder (%LOCALAPPDATA%), beside the scratch files. Made and checked as
// CacheFolder's.
Status ConfigFolder(std::string& folder);

// The user's home folder with a trailing separator ($HOME, %USERPROFILE% on
// Windows); the current folder (CurrentFolder) when that is unset or empty.
std::string HomeFolder();

// Where output goes by default: the root of the drive that holds the user's
// profile ("C:\") on Windows, the home folder (with a trailing separator)
// where there are no drives.
std::string DefaultDriveRoot();

// A seam for tests: the hook is asked before every file service above that
// changes or reads the disk; a non-zero answer makes that service fail with
// that error number without touching the disk.
enum class FileOp { Delete, Copy, Rename, Replace, Link, CreateFolder, Read, Write, Sync };
using FaultHook = std::function<int(FileOp op, const std::string& path)>;
void SetFaultHook(FaultHook hook);
// The hook's answer (0 without a hook), for the platform's other services.
int InjectedFault(FileOp op, const std::string& path);

}  // namespace veltrane::platform
