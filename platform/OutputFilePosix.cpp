// The POSIX half of the run's output file: made with O_EXCL, locked with
// flock, a link followed hop by hop to see whether it leads to a FIFO,
// socket, device or one of the process's own descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "platform/OutputFile.h"
#include "platform/Path.h"

namespace veltrane::platform {

namespace {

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

// What one look at the output path came to.
struct Look {
  enum class Outcome {
    Opened,     // fd is the run's output, of kind
    Failed,     // nothing to write to: kind and error say why
    LookAgain,  // the path changed under the run
    GoOn        // the old file is held (or not to be held): it may go
  };
  Outcome outcome = Outcome::GoOn;
  RunOutput::Kind kind = RunOutput::Kind::Unavailable;
  int error = 0;
  int fd = -1;
  FileIdentity identity;
};

Look Failed(RunOutput::Kind kind, int error) { return {Look::Outcome::Failed, kind, error, -1, {}}; }
Look LookAgain() { return {Look::Outcome::LookAgain, RunOutput::Kind::Unavailable, 0, -1, {}}; }

// Opens what is at path (a FIFO, socket or device, also behind links) to be
// written to as it is. One of the process's own descriptors is shared, not
// opened again: a file behind standard output then gets the records and the
// report one after the other, not over each other. Otherwise O_NONBLOCK, so
// that a FIFO without a reader fails at once; then writes block, so a reader
// that lags gets every byte.
Look OpenAsItIs(const std::string& path, const LinkEnd& end) {
  const int fd = end.descriptor >= 0 ? ::fcntl(end.descriptor, F_DUPFD_CLOEXEC, 0)
                                     : ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failed(RunOutput::Kind::Unavailable, errno);
  struct stat opened {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &opened) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return Failed(RunOutput::Kind::Unavailable, error);
  }
  return {Look::Outcome::Opened, RunOutput::Kind::AsItIs, 0, fd, IdentityOfStat(opened)};
}

// A run holds its output locked: a held lock means another run. Locks the
// regular file entry found at path into oldFd, which stays -1 where there is
// nothing to honour (no locks on this file system, or a file this user may
// not open, which is no run's of this user).
Look HoldOldFile(const std::string& path, const struct stat& entry, int& oldFd) {
  oldFd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (oldFd < 0) {
    if (errno == ENOENT || errno == ELOOP) return LookAgain();  // changed meanwhile
    return {};
  }
  if (::flock(oldFd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(oldFd);
    oldFd = -1;
    if (error == EWOULDBLOCK) return Failed(RunOutput::Kind::InUse, error);
    return {};
  }
  struct stat locked {};
  if (::fstat(oldFd, &locked) != 0 || !(IdentityOfStat(locked) == IdentityOfStat(entry))) {
    ::close(oldFd);  // replaced meanwhile
    oldFd = -1;
    return LookAgain();
  }
  return {};
}

// Makes the new file at path and locks it, then lets the old one (oldFd,
// closed here) go. O_EXCL | O_NOFOLLOW: a file or link put at the path
// meanwhile is never written through; the run looks again instead.
Look MakeNewFile(const std::string& path, int oldFd) {
  const int injected = InjectedFault(FileOp::Write, path);
  const int fd =
      injected != 0
          ? -1
          : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  const int createError = injected != 0 ? injected : errno;
  if (fd < 0) {
    if (oldFd >= 0) ::close(oldFd);
    if (createError == EEXIST) return LookAgain();
    return Failed(RunOutput::Kind::Unavailable, createError);
  }
  // Another run may open the new file before it is locked; the lock and the
  // check that the path still names it settle who has it.
  struct stat made {};
  struct stat named {};
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
  const bool ours =
      ::fstat(fd, &made) == 0 && ::lstat(path.c_str(), &named) == 0 && IdentityOfStat(made) == IdentityOfStat(named);
  if (oldFd >= 0) ::close(oldFd);
  if (!locked) {
    ::close(fd);
    return Failed(RunOutput::Kind::InUse, EWOULDBLOCK);
  }
  if (!ours) {
    ::close(fd);
    return LookAgain();
  }
  return {Look::Outcome::Opened, RunOutput::Kind::Created, 0, fd, IdentityOfStat(made)};
}

// One look at path: what is there decides between writing to it as it is
// and deleting it (a regular file only when no other run holds it) to make
// the run's own file in its place.
Look LookAt(const std::string& path) {
  struct stat entry {};
  int oldFd = -1;  // the old file, locked until the new one is made and locked
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno != ENOENT) return Failed(RunOutput::Kind::Unavailable, errno);
    return MakeNewFile(path, oldFd);
  }
  if (S_ISDIR(entry.st_mode)) return Failed(RunOutput::Kind::Unavailable, EISDIR);
  const LinkEnd end = S_ISLNK(entry.st_mode) ? FollowLink(path) : LinkEnd{IsSpecial(entry.st_mode), -1};
  if (end.asItIs) return OpenAsItIs(path, end);
  if (S_ISLNK(entry.st_mode)) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
      return Failed(RunOutput::Kind::Unavailable, EISDIR);
  } else if (S_ISREG(entry.st_mode)) {
    const Look held = HoldOldFile(path, entry, oldFd);
    if (held.outcome != Look::Outcome::GoOn) return held;
  }
  const int injected = InjectedFault(FileOp::Delete, path);
  if (injected != 0 || (::unlink(path.c_str()) != 0 && errno != ENOENT)) {
    const int error = injected != 0 ? injected : errno;
    if (oldFd >= 0) ::close(oldFd);
    return Failed(RunOutput::Kind::NotDeletable, error);
  }
  return MakeNewFile(path, oldFd);
}

}  // namespace

RunOutput RunOutput::Prepare(const std::string& path) {
  RunOutput out;
  out.path_ = path;
  if (path.empty()) return Failed(path, Kind::Unavailable, ENOENT);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Look look = LookAt(path);
    if (look.outcome == Look::Outcome::LookAgain) continue;
    if (look.outcome == Look::Outcome::Failed) return Failed(path, look.kind, look.error);
    out.kind_ = look.kind;
    out.fd_ = look.fd;
    out.identity_ = look.identity;
    return out;
  }
  return Failed(path, Kind::InUse, EBUSY);  // the path kept changing under the run
}

bool RunOutput::StillInPlace() const {
  if (fd_ < 0) return true;  // nothing was written there
  struct stat named {};
  // A made file must still be a regular file of that name; a FIFO or device
  // may be named through links (/dev/stdout), so those are followed.
  const int found = kind_ == Kind::Created ? ::lstat(path_.c_str(), &named) : ::stat(path_.c_str(), &named);
  if (found != 0) return false;
  if (kind_ == Kind::Created && !S_ISREG(named.st_mode)) return false;
  return IdentityOfStat(named) == identity_;
}

}  // namespace veltrane::platform
