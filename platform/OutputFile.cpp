#include "platform/OutputFile.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/WindowsApi.h"
#endif

#include "platform/Path.h"

namespace veltrane::platform {

namespace {

#if !defined(_WIN32)
constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC
// Links in a chain followed before giving up, as the system does (ELOOP).
constexpr int kMaxLinks = 40;
// A run that finds the path changing under it looks again this many times.
constexpr int kAttempts = 8;

FileIdentity IdentityOfStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

bool IsSpecial(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode); }

// What a link at the output path leads to, for the choice between making a
// file and writing to what is there.
struct LinkEnd {
  bool asItIs = false;  // a FIFO, socket or device, or an open descriptor
  int descriptor = -1;  // the caller's own descriptor it names (/proc/self/fd/N), if any
};

// Follows the link at path hop by hop. Written to as it is: a chain that ends
// at a FIFO, socket or device, or passes a link in the process file system:
// /proc/self/fd/1 (behind /dev/stdout, /dev/fd/1) stands for descriptor 1
// of this very process, whatever file that is.
LinkEnd FollowLink(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) return {};
    if (!S_ISLNK(info.st_mode)) return {IsSpecial(info.st_mode), -1};
    const std::string folder(FolderPart(current));
    struct statfs system {};
    if (::statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 && system.f_type == kProcFileSystem) {
      const std::string_view name = FileNamePart(current);
      const bool number =
          !name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos;
      const FileIdentity ownDescriptors = IdentityOf("/proc/self/fd");
      if (number && ownDescriptors.exists && IdentityOf(folder) == ownDescriptors)
        return {true, std::stoi(std::string(name))};
      return {true, -1};
    }
    char target[4096];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    const std::string next(target, static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : folder + next;
  }
  return {};
}
#endif

}  // namespace

RunOutput::RunOutput(RunOutput&& other) noexcept { *this = std::move(other); }

RunOutput& RunOutput::operator=(RunOutput&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    kind_ = other.kind_;
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    identity_ = other.identity_;
    problem_ = std::move(other.problem_);
  }
  return *this;
}

RunOutput::~RunOutput() {
  if (fd_ >= 0) ::close(fd_);
}

RunOutput RunOutput::Prepare(const std::string& path) {
  RunOutput out;
  out.path_ = path;
  auto fail = [&out](Kind kind, int error) {
    out.kind_ = kind;
    out.problem_ = Status::FromErrno(error);
    return std::move(out);
  };
  if (path.empty()) return fail(Kind::Unavailable, ENOENT);
#if !defined(_WIN32)
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat entry {};
    int oldFd = -1;  // the old file, locked until the new one is made and locked
    if (::lstat(path.c_str(), &entry) == 0) {
      if (S_ISDIR(entry.st_mode)) return fail(Kind::Unavailable, EISDIR);
      const LinkEnd end = S_ISLNK(entry.st_mode) ? FollowLink(path) : LinkEnd{IsSpecial(entry.st_mode), -1};
      if (end.asItIs) {
        // One of the process's own descriptors is shared, not opened again:
        // a file behind standard output then gets the records and the
        // report one after the other, not over each other. Otherwise
        // O_NONBLOCK, so that a FIFO without a reader fails at once; then
        // writes block, so a reader that lags gets every byte.
        const int fd = end.descriptor >= 0
                           ? ::fcntl(end.descriptor, F_DUPFD_CLOEXEC, 0)
                           : ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(Kind::Unavailable, errno);
        struct stat opened {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &opened) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
          const int error = errno;
          ::close(fd);
          return fail(Kind::Unavailable, error);
        }
        out.kind_ = Kind::AsItIs;
        out.fd_ = fd;
        out.identity_ = IdentityOfStat(opened);
        return out;
      }
      if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return fail(Kind::Unavailable, EISDIR);
      } else if (S_ISREG(entry.st_mode)) {
        // A run holds its output locked: a held lock means another run.
        oldFd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (oldFd >= 0) {
          if (::flock(oldFd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(oldFd);
            if (error == EWOULDBLOCK) return fail(Kind::InUse, error);
            oldFd = -1;  // no locks on this file system: nothing to honour
          } else {
            struct stat locked {};
            if (::fstat(oldFd, &locked) != 0 || !(IdentityOfStat(locked) == IdentityOfStat(entry))) {
              ::close(oldFd);  // replaced meanwhile: look again
              continue;
            }
          }
        } else if (errno == ENOENT || errno == ELOOP) {
          continue;  // changed meanwhile: look again
        }
        // A file this user may not open is no run's of this user: it goes.
      }
      const int injected = InjectedFault(FileOp::Delete, path);
      if (injected != 0 || (::unlink(path.c_str()) != 0 && errno != ENOENT)) {
        const int error = injected != 0 ? injected : errno;
        if (oldFd >= 0) ::close(oldFd);
        return fail(Kind::NotDeletable, error);
      }
    } else if (errno != ENOENT) {
      return fail(Kind::Unavailable, errno);
    }
    // O_EXCL | O_NOFOLLOW: a file or link put at the path meanwhile is never
    // written through; the run looks again instead.
    const int injected = InjectedFault(FileOp::Write, path);
    const int fd =
        injected != 0
            ? -1
            : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    const int createError = injected != 0 ? injected : errno;
    if (fd < 0) {
      if (oldFd >= 0) ::close(oldFd);
      if (createError == EEXIST) continue;
      return fail(Kind::Unavailable, createError);
    }
    // Another run may open the new file before it is locked; the lock and
    // the check that the path still names it settle who has it.
    struct stat made {};
    struct stat named {};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    const bool ours =
        ::fstat(fd, &made) == 0 && ::lstat(path.c_str(), &named) == 0 && IdentityOfStat(made) == IdentityOfStat(named);
    if (oldFd >= 0) ::close(oldFd);
    if (!locked) {
      ::close(fd);
      return fail(Kind::InUse, EWOULDBLOCK);
    }
    if (!ours) {
      ::close(fd);
      continue;
    }
    out.kind_ = Kind::Created;
    out.fd_ = fd;
    out.identity_ = IdentityOfStat(made);
    return out;
  }
  return fail(Kind::InUse, EBUSY);  // the path kept changing under the run
#else
  // A device name (NUL, CON, COM1...) is no file to keep details in.
  const std::wstring wide = windows::SystemPath(path);
  if (wide.rfind(L"\\\\.\\", 0) == 0) return fail(Kind::Unavailable, EINVAL);
  // A run holds its file open with no sharing of writes: deleting it then
  // fails with a sharing violation, which means another run.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return fail(Kind::Unavailable, EISDIR);
    const int injected = InjectedFault(FileOp::Delete, path);
    if (injected != 0) return fail(Kind::NotDeletable, injected);
    // A link to a folder is removed as a folder entry, a link to a file as a file.
    const bool removed =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    if (!removed && GetLastError() != ERROR_FILE_NOT_FOUND) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION) return fail(Kind::InUse, EBUSY);
      out.kind_ = Kind::NotDeletable;
      out.problem_ = windows::StatusFromError(error);
      return out;
    }
  }
  const int injected = InjectedFault(FileOp::Write, path);
  if (injected != 0) return fail(Kind::Unavailable, injected);
  // CREATE_NEW: a file or link put at the path meanwhile is never written
  // through. Write access beside append: the engine cuts a record that
  // could not be written whole back off the end (every write still goes to
  // the end, as _O_APPEND seeks there first).
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | SYNCHRONIZE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_EXISTS) return fail(Kind::InUse, EBUSY);
    out.kind_ = Kind::Unavailable;
    out.problem_ = windows::StatusFromError(error);
    return out;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return fail(Kind::Unavailable, EMFILE);
  }
  out.kind_ = Kind::Created;
  out.fd_ = fd;
  out.identity_ = IdentityOf(path, false);
  return out;
#endif
}

bool RunOutput::StillInPlace() const {
  if (fd_ < 0) return true;  // nothing was written there
#if !defined(_WIN32)
  struct stat named {};
  // A made file must still be a regular file of that name; a FIFO or device
  // may be named through links (/dev/stdout), so those are followed.
  const int found = kind_ == Kind::Created ? ::lstat(path_.c_str(), &named) : ::stat(path_.c_str(), &named);
  if (found != 0) return false;
  if (kind_ == Kind::Created && !S_ISREG(named.st_mode)) return false;
  return IdentityOfStat(named) == identity_;
#else
  return IdentityOf(path_, false) == identity_;
#endif
}

}  // namespace veltrane::platform
