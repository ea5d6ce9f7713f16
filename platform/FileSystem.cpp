#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include "platform/Path.h"

namespace veltrane::platform {

namespace fs = std::filesystem;

Status Status::FromErrno(int error) {
  if (error == 0) return {};
  return {error, std::generic_category().message(error)};
}

namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

int Injected(FileOp op, const std::string& path) { return Hook() ? Hook()(op, path) : 0; }

Status FromErrorCode(const std::error_code& ec) {
  if (!ec) return {};
  return {ec.value() ? ec.value() : EIO, ec.message()};
}

#if !defined(_WIN32)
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
#endif

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

int InjectedFault(FileOp op, const std::string& path) { return Injected(op, path); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::status(path, ec));
}

bool MayBeRegularFile(const std::string& path) {
#if !defined(_WIN32)
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
#else
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return false;
  return ec || fs::is_regular_file(status);
#endif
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
#if !defined(_WIN32)
  struct stat info {};
  const int failed = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (path.empty() || failed != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
#else
  // File numbers come with the Windows port; until then nothing is known.
  (void)path;
  (void)followLinks;
  return {};
#endif
}

bool FolderLiesWithin(const std::string& folder, const FileIdentity& outer, bool anyDepth) {
  if (!outer.exists) return false;
#if !defined(_WIN32)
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
#else
  (void)folder;
  (void)anyDepth;
  return false;
#endif
}

Status DeleteFile(const std::string& path) {
  if (int e = Injected(FileOp::Delete, path)) return Status::FromErrno(e);
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return Status::FromErrno(EISDIR);
  if (!fs::remove(path, ec) && !ec) return Status::FromErrno(ENOENT);
  return FromErrorCode(ec);
}

Status CopyFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Copy, to)) return Status::FromErrno(e);
  if (!FileExists(from)) return Status::FromErrno(ENOENT);
#if defined(_WIN32)
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return FromErrorCode(ec);
#else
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
#endif
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Rename, from)) return Status::FromErrno(e);
#if defined(_WIN32)
  if (!MoveFileA(from.c_str(), to.c_str())) return {static_cast<int>(GetLastError()), "rename failed"};
  return {};
#else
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
#endif
}

Status ReplaceFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Replace, to)) return Status::FromErrno(e);
#if defined(_WIN32)
  if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {static_cast<int>(GetLastError()), "replace failed"};
  return {};
#else
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno);
  return {};
#endif
}

Status LinkOrCopyFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Link, to)) return Status::FromErrno(e);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return Status::FromErrno(EEXIST);
  fs::create_hard_link(from, to, ec);
  if (!ec) return {};
  ec.clear();
  fs::copy_file(from, to, fs::copy_options::none, ec);
  return FromErrorCode(ec);
}

Status CreateFolder(const std::string& path) {
  if (int e = Injected(FileOp::CreateFolder, path)) return Status::FromErrno(e);
  std::error_code ec;
  if (!fs::create_directory(path, ec) && !ec) return Status::FromErrno(EEXIST);
  return FromErrorCode(ec);
}

Status ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (int e = Injected(FileOp::Read, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(path, ec))) return Status::FromErrno(ENOENT);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Status::FromErrno(errno);
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(f);
  std::fclose(f);
  return failed ? Status::FromErrno(EIO) : Status{};
#else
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
#endif
}

Status WriteWholeFile(const std::string& path, std::string_view bytes, bool durable) {
  if (int e = Injected(FileOp::Write, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Status::FromErrno(errno);
  bool failed = std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size();
  failed |= std::fflush(f) != 0;
  if (durable) failed |= _commit(_fileno(f)) != 0;
  failed |= std::fclose(f) != 0;
  return failed ? Status::FromErrno(EIO) : Status{};
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Status::FromErrno(errno);
  int error = WriteAll(fd, bytes);
  if (error == 0 && durable && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return Status::FromErrno(error);
#endif
}

Status SyncFolder(const std::string& folder) {
  if (int e = Injected(FileOp::Sync, folder)) return Status::FromErrno(e);
#if defined(_WIN32)
  (void)folder;
  return {};
#else
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems refuse fsync on folders; the data itself is safe.
  return Status::FromErrno(error == EINVAL || error == EBADF ? 0 : error);
#endif
}

namespace {
std::string WithSeparator(std::string path) {
  if (!EndsWithSeparator(path)) path += kSeparator;
  return path;
}
}  // namespace

std::string CurrentFolder() {
  std::error_code ec;
  return WithSeparator(fs::current_path(ec).string());
}

std::string ExecutableFolder() {
#if defined(_WIN32)
  char buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return std::string(FolderPart(std::string_view(buffer, n)));
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return CurrentFolder();
  return WithSeparator(self.parent_path().string());
#endif
}

std::string HomeFolder() {
#if defined(_WIN32)
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  if (home == nullptr || *home == '\0') return ExecutableFolder();
  return WithSeparator(home);
}

}  // namespace veltrane::platform
