// The POSIX half of the file services: the system calls themselves, with
// descriptors opened O_CLOEXEC and never through a link where that matters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::platform {

namespace fs = std::filesystem;

namespace {

Status FromErrorCode(const std::error_code& ec) {
  if (!ec) return {};
  return {ec.value() ? ec.value() : EIO, ec.message()};
}

// write() until done, retrying short writes and interruptions.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
}  // namespace

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::status(path, ec));
}

bool MayBeRegularFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::status(path, ec));
}

bool SameFile(const std::string& path1, const std::string& path2) {
  std::error_code ec;
  return !path1.empty() && !path2.empty() && fs::equivalent(path1, path2, ec) && !ec;
}

FileIdentity IdentityOf(const std::string& path, bool followLinks) {
  struct stat info {};
  const int failed = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (path.empty() || failed != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

bool FolderLiesWithin(const std::string& folder, const FileIdentity& outer, bool anyDepth) {
  if (!outer.exists) return false;
  // O_PATH: a folder the user may not list can still be gone through.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  bool within = false;
  while (fd >= 0 && !within) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) break;
    within = static_cast<std::uint64_t>(info.st_dev) == outer.device &&
             static_cast<std::uint64_t>(info.st_ino) == outer.node;
    if (!anyDepth) break;
    const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat parentInfo {};
    const bool atRoot = parent < 0 || ::fstat(parent, &parentInfo) != 0 ||
                        (parentInfo.st_dev == info.st_dev && parentInfo.st_ino == info.st_ino);
    ::close(fd);
    fd = parent;
    if (atRoot) break;
  }
  if (fd >= 0) ::close(fd);
  return within;
}

Status DeleteFile(const std::string& path) {
  if (int e = InjectedFault(FileOp::Delete, path)) return Status::FromErrno(e);
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return Status::FromErrno(EISDIR);
  if (!fs::remove(path, ec) && !ec) return Status::FromErrno(ENOENT);
  return FromErrorCode(ec);
}

Status CopyFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Copy, to)) return Status::FromErrno(e);
  if (!FileExists(from)) return Status::FromErrno(ENOENT);
  // The copy is written as a new file beside the target and renamed over it.
  // Writing into the target in place would go through a symbolic link or a
  // hard link of that name and change a file elsewhere; the rename replaces
  // the name alone. The source is read through a descriptor checked to be a
  // regular file, so a FIFO put in its place cannot hang the copy.
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return Status::FromErrno(errno);
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return Status::FromErrno(ENOENT);
  }
  struct stat target {};
  if (::stat(to.c_str(), &target) == 0) {
    // A folder is no file to replace, and a file is not copied onto itself.
    const bool itself = target.st_dev == info.st_dev && target.st_ino == info.st_ino;
    if (S_ISDIR(target.st_mode) || itself) {
      ::close(in);
      return Status::FromErrno(itself ? EEXIST : EISDIR);
    }
  }
  std::string temporary = std::string(FolderPart(to)) + ".veltrane-copy-XXXXXX";
  const int out = ::mkstemp(temporary.data());
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Status::FromErrno(error);
  }
  int error = 0;
  char buffer[1 << 16];
  while (error == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    error = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(in);
  if (error == 0 && ::fchmod(out, info.st_mode & 0777) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return Status::FromErrno(error);
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Rename, from)) return Status::FromErrno(e);
  // link + unlink refuses an existing target atomically; file systems
  // without hard links fall back to a test and a rename.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) return Status::FromErrno(errno);
    return {};
  }
  const int error = errno;
  if (error != EPERM && error != ENOTSUP && error != EXDEV) return Status::FromErrno(error);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return Status::FromErrno(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno);
  return {};
}

Status ReplaceFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Replace, to)) return Status::FromErrno(e);
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno);
  return {};
}

Status LinkOrCopyFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Link, to)) return Status::FromErrno(e);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return Status::FromErrno(EEXIST);
  fs::create_hard_link(from, to, ec);
  if (!ec) return {};
  ec.clear();
  fs::copy_file(from, to, fs::copy_options::none, ec);
  return FromErrorCode(ec);
}

Status CreateFolder(const std::string& path) {
  if (int e = InjectedFault(FileOp::CreateFolder, path)) return Status::FromErrno(e);
  std::error_code ec;
  if (!fs::create_directory(path, ec) && !ec) return Status::FromErrno(EEXIST);
  return FromErrorCode(ec);
}

Status ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (int e = InjectedFault(FileOp::Read, path)) return Status::FromErrno(e);
  // O_NONBLOCK so that a FIFO in the file's place never blocks the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return Status::FromErrno(error);
  }
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Status::FromErrno(error);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return {};
}

Status WriteWholeFile(const std::string& path, std::string_view bytes, bool durable) {
  if (int e = InjectedFault(FileOp::Write, path)) return Status::FromErrno(e);
  const std::string_view name = FileNamePart(path);
  if (name.empty()) return Status::FromErrno(EISDIR);
  // A name nobody can guess, created exclusively and never through a link;
  // the permission bits are 0666 less the umask, as for any new file.
  std::string temporary;
  int fd = -1;
  std::random_device random;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = std::string(FolderPart(path)) + "." + std::string(name) + "." + std::to_string(random()) + ".new";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Status::FromErrno(errno);
  }
  if (fd < 0) return Status::FromErrno(EEXIST);
  int error = WriteAll(fd, bytes);
  if (error == 0 && durable && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return Status::FromErrno(error);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

Status ReplacingFile::Open(const std::string& path) {
  Abandon();
  if (int e = InjectedFault(FileOp::Write, path)) return Status::FromErrno(e);
  const std::string_view name = FileNamePart(path);
  if (name.empty() || FolderExists(path)) return Status::FromErrno(EISDIR);
  std::random_device random;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = std::string(FolderPart(path)) + "." + std::string(name) + "." + std::to_string(random()) + ".new";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) {
      const int error = errno;
      temporary_.clear();
      return Status::FromErrno(error);
    }
  }
  if (fd_ < 0) {
    temporary_.clear();
    return Status::FromErrno(EEXIST);
  }
  path_ = path;
  return {};
}

Status ReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) return Status::FromErrno(EBADF);
  if (int e = InjectedFault(FileOp::Write, path_)) return Status::FromErrno(e);
  return Status::FromErrno(WriteAll(fd_, bytes));
}

Status ReplacingFile::Commit() {
  if (fd_ < 0) return Status::FromErrno(EBADF);
  int error = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary_.c_str());
  temporary_.clear();
  return Status::FromErrno(error);
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Status SyncFolder(const std::string& folder) {
  if (int e = InjectedFault(FileOp::Sync, folder)) return Status::FromErrno(e);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems refuse fsync on folders; the data itself is safe.
  return Status::FromErrno(error == EINVAL || error == EBADF ? 0 : error);
}

std::string CurrentFolder() {
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  // A folder that was removed under us has no path: "" rather than "/".
  return ec ? std::string() : WithSeparator(folder.string());
}

std::string ExecutableFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return CurrentFolder();
  return WithSeparator(self.parent_path().string());
}

namespace {
// "veltrane" in a folder of the user's: $xdgVariable when that is an absolute
// path, else homeFallback in the home folder.
Status ProgramFolderOfUser(const char* xdgVariable, const char* homeFallback, std::string& folder) {
  folder.clear();
  std::string base;
  const char* xdg = std::getenv(xdgVariable);
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/')
    base = xdg;
  else if (home != nullptr && home[0] == '/')
    base = WithSeparator(home) + homeFallback;
  else
    return Status::FromErrno(ENOENT);
  if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return Status::FromErrno(errno);
  const std::string path = WithSeparator(base) + "veltrane";
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Status::FromErrno(errno);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return Status::FromErrno(ENOTDIR);
  if (info.st_uid != ::geteuid()) return Status::FromErrno(EACCES);
  folder = path + kSeparator;
  return {};
}

}  // namespace

Status CacheFolder(std::string& folder) { return ProgramFolderOfUser("XDG_CACHE_HOME", ".cache", folder); }

Status ConfigFolder(std::string& folder) { return ProgramFolderOfUser("XDG_CONFIG_HOME", ".config", folder); }

}  // namespace veltrane::platform
