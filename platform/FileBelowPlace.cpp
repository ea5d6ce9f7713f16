#include "platform/FileBelowPlace.h"

#include <cerrno>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include "platform/WindowsApi.h"
#endif

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::platform {

namespace {

#if !defined(_WIN32)
// Folders are opened only to be walked through and to hold their entries:
// O_PATH needs no read right on them, only the right to pass.
#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Without O_PATH the folder itself must be readable, because O_RDONLY asks for that right too.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Builds the same device and inode pair as IdentityOf in FileSystem.cpp, so identities from both
// can be compared.
FileIdentity IdentityOfStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

// The effective group is tested on its own because POSIX leaves open whether getgroups lists it.
bool InOwnGroups(gid_t group) {
  if (group == ::getegid()) return true;
  // A size of 0 asks for the number of groups alone; nothing is written through the null pointer.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // If this call fails, got is -1, the loop does not run and the answer is false.
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}
#endif

// The names below a place, cut at the separator; false when one is empty,
// "." or "..": a recorded path never holds such a name.
bool SplitNames(std::string_view relative, std::vector<std::string>& names) {
  // With "/" as separator, "a/b.txt" gives "a" (start 0, end 1) and then "b.txt" (start 2, no
  // further separator). "a//b", "a/" and an empty string each produce an empty name and fail.
  // Success therefore means at least one name, which Open relies on when it calls names.back().
  std::size_t start = 0;
  while (true) {
    const std::size_t end = relative.find(kSeparator, start);
    const std::string_view name =
        relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (name.empty() || name == "." || name == "..") return false;
    names.emplace_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

Status NothingAt(const std::string& path) {
#if defined(_WIN32)
  if (GetFileAttributesW(windows::SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
    return Status::FromErrno(EEXIST);
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status{} : windows::StatusFromError(error);
#else
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return Status::FromErrno(EEXIST);
  // FromErrno turns 0 into success, so the two errors that prove the entry absent become the good
  // answer.
  return Status::FromErrno(errno == ENOENT || errno == ENOTDIR ? 0 : errno);
#endif
}

bool LiesWithin(const std::string& path, const std::string& folder) {
  const FileIdentity target = IdentityOf(folder);
  if (!target.exists) return false;
  // The nearest part of path that exists, and of that the folder.
  std::string start = path;
  // FolderPart keeps the trailing separator, so it must be stripped before the next cut or the
  // path would stop getting shorter. With only "/p" existing, "/p/new/x" becomes "/p/new/", then
  // "/p/", where the loop stops. The size test keeps a lone root separator.
  while (!start.empty() && !IdentityOf(start).exists) {
    while (EndsWithSeparator(start) && start.size() > 1) start.pop_back();
    start = std::string(FolderPart(start));
  }
  // What exists may be a file, and the climb has to begin at a folder. An empty start stands for
  // the current folder, as FolderLiesWithin takes it.
  if (!start.empty() && !FolderExists(start)) start = std::string(FolderPart(start));
  return FolderLiesWithin(start, target, /*anyDepth=*/true);
}

FileBelowPlace::~FileBelowPlace() {
#if !defined(_WIN32)
  if (folder_ >= 0) ::close(folder_);
#endif
}

Status FileBelowPlace::Open(const std::string& place, const std::string& path) {
  path_ = path;
  linkOnTheWay_ = false;
  std::string start;  // the folder opened as named
  std::vector<std::string> names;
  if (path == place) {
    start = std::string(FolderPart(path));
    if (!SplitNames(FileNamePart(path), names)) return Status::FromErrno(EINVAL);
  } else {
    // The place must end with a separator, otherwise "/p" would also count as a prefix of "/pq/x".
    // For place "/p/" and path "/p/a/b.txt" the names are "a" and "b.txt".
    const bool below =
        EndsWithSeparator(place) && path.size() > place.size() && path.compare(0, place.size(), place) == 0;
    if (!below || !SplitNames(std::string_view(path).substr(place.size()), names)) return Status::FromErrno(EINVAL);
    start = place;
  }
  name_ = names.back();
#if defined(_WIN32)
  // Without folder-relative calls the path is used as it stands, after a
  // look at each folder on the way: a reparse point there is not gone through.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    start = (start.empty() || EndsWithSeparator(start) ? start : start + kSeparator) + names[i];
    const DWORD attributes = GetFileAttributesW(windows::SystemPath(start).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return windows::LastStatus();
    linkOnTheWay_ = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (linkOnTheWay_ || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Status::FromErrno(ENOTDIR);
  }
  return {};
#else
  // Open may be called again on the same object, so a folder held from an earlier call is released
  // first.
  if (folder_ >= 0) ::close(folder_);
  folder_ = ::open(start.empty() ? "." : start.c_str(), kFolderFlags);
  if (folder_ < 0) return Status::FromErrno(errno);
  // The last name is the file's own and is left out of the walk; it is not opened here.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const int next = ::openat(folder_, names[i].c_str(), kFolderFlags | O_NOFOLLOW);
    if (next < 0) {
      // Saved now, because the fstatat and close below may overwrite errno.
      const int error = errno;
      struct stat info {};
      // Depending on the flags, the system reports a link as ENOTDIR or ELOOP, so the entry is
      // looked at directly and a link is then reported as ENOTDIR in both cases.
      linkOnTheWay_ = ::fstatat(folder_, names[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
      ::close(folder_);
      // Keeps the destructor from closing the descriptor twice and makes later queries report a
      // missing entry.
      folder_ = -1;
      return Status::FromErrno(linkOnTheWay_ ? ENOTDIR : error);
    }
    ::close(folder_);
    folder_ = next;
  }
  return {};
#endif
}

FileBelowPlace::Kind FileBelowPlace::EntryKind() const {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(windows::SystemPath(path_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileExists(path_) ? Kind::LinkToRegularFile : Kind::Other;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Other;
  return Kind::RegularFile;
#else
  struct stat info {};
  if (folder_ < 0 || ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
  if (S_ISREG(info.st_mode)) return Kind::RegularFile;
  // The second fstatat follows the link and overwrites info, so the last test sees the target's
  // mode. The order of the three conditions matters.
  if (S_ISLNK(info.st_mode) && ::fstatat(folder_, name_.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode))
    return Kind::LinkToRegularFile;
  return Kind::Other;
#endif
}

// Use identity only after true: on failure the POSIX branch leaves it unchanged, while the Windows
// branch overwrites it.
bool FileBelowPlace::Identity(FileIdentity& identity) const {
#if defined(_WIN32)
  identity = IdentityOf(path_);
  return identity.exists;
#else
  struct stat info {};
  if (folder_ < 0 || ::fstatat(folder_, name_.c_str(), &info, 0) != 0) return false;
  identity = IdentityOfStat(info);
  return true;
#endif
}

bool FileBelowPlace::WriteProtected() const {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(windows::SystemPath(path_).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
#else
  struct stat info {};
  if (folder_ < 0 || ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return false;
  // The class that applies, as for an ordinary user: root's override does
  // not make a protected file fair game.
  mode_t write = S_IWOTH;
  // One class alone decides, as in the kernel's own check. The owner of a file with mode 0464 has
  // no write bit, so the file counts as protected even if the owner's group may write.
  if (info.st_uid == ::geteuid())
    write = S_IWUSR;
  else if (InOwnGroups(info.st_gid))
    write = S_IWGRP;
  return (info.st_mode & write) == 0;
#endif
}

Status FileBelowPlace::StillExpected(const FileIdentity& expected) const {
  if (int e = InjectedFault(FileOp::Delete, path_)) return Status::FromErrno(e);
  const Kind kind = EntryKind();
  if (kind == Kind::Missing) return Status::FromErrno(ENOENT);
  if (kind == Kind::Other) return Status::FromErrno(EINVAL);
  FileIdentity now;
  if (!Identity(now)) return Status::FromErrno(ENOENT);
  if (!(now == expected)) return Status::FromErrno(kErrorReplaced);
  return {};
}

Status FileBelowPlace::Delete(const FileIdentity& expected) {
  if (Status still = StillExpected(expected); !still.ok()) return still;
#if defined(_WIN32)
  // A link goes as a link: DeleteFileW removes the entry itself.
  if (!DeleteFileW(windows::SystemPath(path_).c_str())) return windows::LastStatus();
  return {};
#else
  if (::unlinkat(folder_, name_.c_str(), 0) != 0) return Status::FromErrno(errno);
  return {};
#endif
}

}  // namespace veltrane::platform
