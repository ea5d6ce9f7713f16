#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <atomic>

#include "platform/WindowsApi.h"
#endif

#include "platform/Path.h"

namespace veltrane::platform {

namespace fs = std::filesystem;

// Error 0 gives a success Status, so callers can pass on an error variable without testing it
// first.
Status Status::FromErrno(int error) {
  if (error == 0) return {};
  return {error, std::generic_category().message(error)};
}

namespace {

// A function-local static is constructed on first use, so the hook exists even if it is reached
// while other globals are still being initialised.
FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

// The hook's result is an errno value to report in place of doing the work; 0, also the answer
// when no hook is set, lets the operation go ahead.
int Injected(FileOp op, const std::string& path) { return Hook() ? Hook()(op, path) : 0; }

// The POSIX branches alone call this, hence maybe_unused for the Windows build.
[[maybe_unused]] Status FromErrorCode(const std::error_code& ec) {
  if (!ec) return {};
  return {ec.value() ? ec.value() : EIO, ec.message()};
}

#if defined(_WIN32)
using windows::LastStatus;
using windows::SystemPath;

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (Ok()) CloseHandle(handle_);
  }
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, not with null, so that is the value
  // tested here and before closing.
  bool Ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Opens path for no access at all: enough to read what it is, without
// disturbing a file another program holds open. Links are followed.
HANDLE OpenForQuery(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it, folders would
  // look like missing entries.
  return CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

enum class Kind { None, File, Folder, Other };

// What path is, with its identity (volume serial number and file index).
Kind Query(const std::string& path, BY_HANDLE_FILE_INFORMATION* identity = nullptr) {
  if (path.empty()) return Kind::None;
  Handle handle(OpenForQuery(path));
  if (!handle.Ok()) return Kind::None;
  BY_HANDLE_FILE_INFORMATION info{};
  // A device can have a type and yet give no file information; it counts as Other. In that case
  // identity is left untouched.
  if (!GetFileInformationByHandle(handle.Get(), &info)) return GetFileType(handle.Get()) ? Kind::Other : Kind::None;
  if (identity != nullptr) *identity = info;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Folder;
  return GetFileType(handle.Get()) == FILE_TYPE_DISK ? Kind::File : Kind::Other;
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
    // is offered as 1, 1 and 0.5.
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A write that succeeds with 0 bytes counts as a failure, or the loop could run forever.
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A name beside target for a copy that is renamed over it when complete.
std::string TemporaryBeside(const std::string& target) {
  // The process number separates programs, and the counter separates two calls within the same
  // clock tick. Staying in the target's folder keeps the later rename on one volume.
  static std::atomic<unsigned> counter{0};
  return std::string(FolderPart(target)) + ".veltrane-copy-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64()) + "-" + std::to_string(counter++);
}
#else
// write() until done, retrying short writes and interruptions.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Returned by value, so callers can close and unlink afterwards without losing the reason.
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
#endif

}  // namespace

// An empty hook switches injection off. The assignment is not synchronised, so set the hook while
// no other thread is doing file work.
void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

// Gives code outside this file, such as FileBelowPlace::Delete, access to the same hook.
int InjectedFault(FileOp op, const std::string& path) { return Injected(op, path); }

bool FileExists(const std::string& path) {
#if defined(_WIN32)
  return Query(path) == Kind::File;
#else
  std::error_code ec;
  // The overload with ec does not throw; when status fails, its file type is not a regular one and
  // the answer is false. Links are followed.
  return !path.empty() && fs::is_regular_file(fs::status(path, ec));
#endif
}

// Leans towards yes, unlike FileExists: when a lookup fails for a reason that does not rule a file
// out, such as a denied permission, the answer is true.
bool MayBeRegularFile(const std::string& path) {
#if !defined(_WIN32)
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  // These three errors show that the path leads to no file: nothing there, a part that is no
  // folder, or a loop of links.
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
#else
  const Kind kind = Query(path);
  if (kind != Kind::None) return kind == Kind::File;
  // Nothing there, or a link that leads nowhere or round in a loop.
  const DWORD error = GetLastError();
  return !path.empty() && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         error != ERROR_CANT_RESOLVE_FILENAME && error != ERROR_INVALID_NAME;
#endif
}

bool FolderExists(const std::string& path) {
#if defined(_WIN32)
  return Query(path) == Kind::Folder;
#else
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::status(path, ec));
#endif
}

// Compares the files and not the spelling, so two hard links of one file are the same. If either
// path is empty or cannot be looked up, the answer is false.
bool SameFile(const std::string& path1, const std::string& path2) {
#if defined(_WIN32)
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return Query(path1, &a) != Kind::None && Query(path2, &b) != Kind::None &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
#else
  std::error_code ec;
  return !path1.empty() && !path2.empty() && fs::equivalent(path1, path2, ec) && !ec;
#endif
}

// With followLinks false, a link yields its own identity and not its target's. A failed lookup
// gives a default identity, which callers recognise by exists being false.
FileIdentity IdentityOf(const std::string& path, bool followLinks) {
#if !defined(_WIN32)
  struct stat info {};
  const int failed = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (path.empty() || failed != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
#else
  // The volume's serial number and the file's index on it.
  if (path.empty()) return {};
  Handle handle(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.Ok() || !GetFileInformationByHandle(handle.Get(), &info)) return {};
  // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
  // undefined. High 1 and low 2 give 4294967298.
  return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
#endif
}

// Climbs from folder towards the root and compares identities on the way; with anyDepth false,
// folder alone is compared. For outer "/p" and folder "/p/a/b" it tests b, a and then p, where it
// succeeds. An outer that does not exist contains nothing.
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
    // Asking for ".." relative to the descriptor gives the real parent, whatever links were in the
    // path as spelled.
    const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat parentInfo {};
    // At the root ".." leads back to the same folder, so equal identities mean the top is reached.
    // A parent that cannot be opened or examined ends the climb too.
    const bool atRoot = parent < 0 || ::fstat(parent, &parentInfo) != 0 ||
                        (parentInfo.st_dev == info.st_dev && parentInfo.st_ino == info.st_ino);
    ::close(fd);
    // Assigned before the root test, so that the one descriptor still open is the one closed after
    // the loop.
    fd = parent;
    if (atRoot) break;
  }
  if (fd >= 0) ::close(fd);
  return within;
#else
  // Up through the folder's real path (links resolved), one level at a time.
  Handle handle(CreateFileW(SystemPath(folder.empty() ? "." : folder).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.Ok()) return false;
  std::wstring real(32768, L'\0');
  // The call returns the length written, and resize cuts the buffer to it. On failure that is 0,
  // the path is empty and the answer is false.
  real.resize(GetFinalPathNameByHandleW(handle.Get(), real.data(), static_cast<DWORD>(real.size()), 0));
  std::string current = windows::Narrow(real);
  while (!current.empty()) {
    if (IdentityOf(current) == outer) return true;
    if (!anyDepth) return false;
    while (!current.empty() && IsSeparator(current.back())) current.pop_back();
    const std::size_t cut = LastSeparatorPos(current);
    if (cut == 0) return false;
    const std::string parent = current.substr(0, cut);
    if (IdentityOf(parent) == IdentityOf(current)) return false;  // the root
    current = parent;
  }
  return false;
#endif
}

Status DeleteFile(const std::string& path) {
  if (int e = Injected(FileOp::Delete, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  // The entry itself, not what a link points to.
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastStatus();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::FromErrno(EISDIR);
  if (!DeleteFileW(SystemPath(path).c_str())) return LastStatus();
  return {};
#else
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder passes and is removed as an entry.
  // Real folders must be refused here, because fs::remove would delete an empty one.
  if (fs::is_directory(fs::symlink_status(path, ec))) return Status::FromErrno(EISDIR);
  // remove returns false without an error when nothing was there; that is reported as ENOENT.
  if (!fs::remove(path, ec) && !ec) return Status::FromErrno(ENOENT);
  return FromErrorCode(ec);
#endif
}

// The hook is asked about the target, not the source. An existing target is replaced, and a source
// that is not a regular file gives ENOENT.
Status CopyFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Copy, to)) return Status::FromErrno(e);
  if (!FileExists(from)) return Status::FromErrno(ENOENT);
#if defined(_WIN32)
  // As on POSIX: a whole copy beside the target, renamed over it, so that a
  // hard link of the target's name never sees a half-written file.
  BY_HANDLE_FILE_INFORMATION source{}, target{};
  const Kind targetKind = Query(to, &target);
  if (targetKind == Kind::Folder) return Status::FromErrno(EISDIR);
  if (targetKind != Kind::None && Query(from, &source) == Kind::File &&
      source.dwVolumeSerialNumber == target.dwVolumeSerialNumber && source.nFileIndexHigh == target.nFileIndexHigh &&
      source.nFileIndexLow == target.nFileIndexLow)
    return Status::FromErrno(EEXIST);
  const std::string temporary = TemporaryBeside(to);
  // TRUE makes the copy fail if the temporary name is already taken, so no existing file is
  // overwritten.
  if (!CopyFileW(SystemPath(from).c_str(), SystemPath(temporary).c_str(), TRUE)) return LastStatus();
  if (!MoveFileExW(SystemPath(temporary).c_str(), SystemPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Taken before DeleteFileW, which may set a new last error.
    const Status failed = LastStatus();
    DeleteFileW(SystemPath(temporary).c_str());
    return failed;
  }
  return {};
#else
  // The copy is written as a new file beside the target and renamed over it.
  // Writing into the target in place would go through a symbolic link or a
  // hard link of that name and change a file elsewhere; the rename replaces
  // the name alone. The source is read through a descriptor checked to be a
  // regular file, so a FIFO put in its place cannot hang the copy.
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return Status::FromErrno(errno);
  struct stat info {};
  // The descriptor is examined, not the path, so the check applies to the very file that is read
  // below.
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return Status::FromErrno(ENOENT);
  }
  struct stat target {};
  // A failed stat does not stop the copy: normally the target does not exist yet, and other
  // trouble shows up in mkstemp or rename.
  if (::stat(to.c_str(), &target) == 0) {
    // A folder is no file to replace, and a file is not copied onto itself.
    const bool itself = target.st_dev == info.st_dev && target.st_ino == info.st_ino;
    if (S_ISDIR(target.st_mode) || itself) {
      ::close(in);
      return Status::FromErrno(itself ? EEXIST : EISDIR);
    }
  }
  // mkstemp replaces the XXXXXX in this string, which later names the file to rename or remove.
  // The target's folder is used because rename cannot cross file systems.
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
    // An interrupted read is repeated. Any other negative result sets error, and 0 means the end
    // of the source.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    error = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(in);
  // mkstemp creates the file for its owner alone, so the source's permission bits are set here.
  // The mask drops setuid, setgid and sticky: 04755 becomes 0755.
  if (error == 0 && ::fchmod(out, info.st_mode & 0777) != 0) error = errno;
  // close can report a write that failed late, so its result counts, but it does not replace an
  // earlier error.
  if (::close(out) != 0 && error == 0) error = errno;
  // The rename happens only when every step before it worked; after any failure the temporary file
  // is removed and the target keeps its content.
  if (error == 0 && ::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return Status::FromErrno(error);
#endif
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Rename, from)) return Status::FromErrno(e);
#if defined(_WIN32)
  // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0)) return LastStatus();
  return {};
#else
  // link + unlink refuses an existing target atomically; file systems
  // without hard links fall back to a test and a rename.
  if (::link(from.c_str(), to.c_str()) == 0) {
    // If this unlink fails, the error is returned while the file has both names.
    if (::unlink(from.c_str()) != 0) return Status::FromErrno(errno);
    return {};
  }
  const int error = errno;
  // These errors mean that a hard link cannot be made here. Others, EEXIST for a taken target
  // among them, are final and go to the caller.
  if (error != EPERM && error != ENOTSUP && error != EXDEV) return Status::FromErrno(error);
  std::error_code ec;
  // symlink_status makes a dangling link count as an existing target.
  if (fs::exists(fs::symlink_status(to, ec))) return Status::FromErrno(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno);
  return {};
#endif
}

// Unlike RenameFile, this overwrites an existing target. Both paths must be on one file system or
// volume, as nothing is copied here.
Status ReplaceFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Replace, to)) return Status::FromErrno(e);
#if defined(_WIN32)
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return LastStatus();
  return {};
#else
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno);
  return {};
#endif
}

// The result is either a second name for the same file or an independent copy, and the Status does
// not tell which. Writing into one name in place may therefore change the other; replacing it by
// rename does not.
Status LinkOrCopyFile(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::Link, to)) return Status::FromErrno(e);
#if defined(_WIN32)
  if (CreateHardLinkW(SystemPath(to).c_str(), SystemPath(from).c_str(), nullptr)) return {};
  // A taken target is reported at once; other link failures, such as a volume without hard links,
  // lead to the copy.
  if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) return Status::FromErrno(EEXIST);
  if (!CopyFileW(SystemPath(from).c_str(), SystemPath(to).c_str(), TRUE)) return LastStatus();
  return {};
#else
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return Status::FromErrno(EEXIST);
  fs::create_hard_link(from, to, ec);
  if (!ec) return {};
  ec.clear();
  // With copy_options::none an existing target is an error, so the fallback overwrites nothing
  // either.
  fs::copy_file(from, to, fs::copy_options::none, ec);
  return FromErrorCode(ec);
#endif
}

Status CreateFolder(const std::string& path) {
  if (int e = Injected(FileOp::CreateFolder, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  if (!CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return LastStatus();
  return {};
#else
  std::error_code ec;
  // create_directory returns false without an error when the folder already exists; that becomes
  // EEXIST. One level is created, so the parent must exist.
  if (!fs::create_directory(path, ec) && !ec) return Status::FromErrno(EEXIST);
  return FromErrorCode(ec);
#endif
}

// bytes is emptied before the hook is asked, so old content does not survive a failure. A read
// that fails midway leaves the part read so far, so use bytes only on success.
Status ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (int e = Injected(FileOp::Read, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Ok()) return LastStatus();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info) || GetFileType(file.Get()) != FILE_TYPE_DISK)
    return Status::FromErrno(EINVAL);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Status::FromErrno(EISDIR);
  // The size is used to reserve memory; the loop reads until the end, so a file that grows or
  // shrinks meanwhile is still handled.
  bytes.reserve(static_cast<std::size_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow));
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) return LastStatus();
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return {};
#else
  // O_NONBLOCK so that a FIFO in the file's place never blocks the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // info starts zeroed, so if fstat itself failed this is not taken for a folder and gives
    // EINVAL.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return Status::FromErrno(error);
  }
  // Only a reservation, as on Windows: the end of the data is found by read returning 0.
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

// path ends up with either the whole new content or what it had before. Since the name is
// replaced, a link at path gives way to a regular file and its target stays unchanged.
Status WriteWholeFile(const std::string& path, std::string_view bytes, bool durable) {
  if (int e = Injected(FileOp::Write, path)) return Status::FromErrno(e);
#if defined(_WIN32)
  // As on POSIX: a new file beside path, renamed over the name when whole.
  if (FileNamePart(path).empty()) return Status::FromErrno(EISDIR);
  const std::string temporary = TemporaryBeside(path);
  Status status;
  {
    Handle file(CreateFileW(SystemPath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return LastStatus();
    // With durable set, a failed flush counts like a failed write, and the file is not moved into
    // place.
    if (!WriteAll(file.Get(), bytes) || (durable && !FlushFileBuffers(file.Get()))) status = LastStatus();
  }
  // The scope above has closed the file by now. It was opened without FILE_SHARE_DELETE, so moving
  // it while still open would be refused.
  if (status.ok() && !MoveFileExW(SystemPath(temporary).c_str(), SystemPath(path).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    status = LastStatus();
  if (!status.ok()) DeleteFileW(SystemPath(temporary).c_str());
  return status;
#else
  const std::string_view name = FileNamePart(path);
  if (name.empty()) return Status::FromErrno(EISDIR);
  // A name nobody can guess, created exclusively and never through a link;
  // the permission bits are 0666 less the umask, as for any new file.
  std::string temporary;
  int fd = -1;
  std::random_device random;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // For "d/a.txt" and the random number 42 this gives "d/.a.txt.42.new", in the same folder as
    // the target so that the rename works.
    temporary = std::string(FolderPart(path)) + "." + std::string(name) + "." + std::to_string(random()) + ".new";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // A name already taken leads to another attempt, up to 100 in all; a different error would
    // come back each time and is returned at once.
    if (fd < 0 && errno != EEXIST) return Status::FromErrno(errno);
  }
  if (fd < 0) return Status::FromErrno(EEXIST);
  int error = WriteAll(fd, bytes);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content. Making the rename itself durable is the job of SyncFolder.
  if (error == 0 && durable && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return Status::FromErrno(error);
#endif
}

// Flushes a folder's entries, so that a rename or a new name in it survives a crash. On Windows
// nothing is done beyond asking the hook.
Status SyncFolder(const std::string& folder) {
  if (int e = Injected(FileOp::Sync, folder)) return Status::FromErrno(e);
#if defined(_WIN32)
  (void)folder;
  return {};
#else
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  // errno is read before close can change it.
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems refuse fsync on folders; the data itself is safe.
  return Status::FromErrno(error == EINVAL || error == EBADF ? 0 : error);
#endif
}

namespace {
// Adds the separator when it is missing: "/tmp" becomes "/tmp/", while "/" stays as it is.
std::string WithSeparator(std::string path) {
  if (!EndsWithSeparator(path)) path += kSeparator;
  return path;
}
}  // namespace

std::string CurrentFolder() {
#if defined(_WIN32)
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return WithSeparator(windows::Narrow(folder));
#else
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  // A folder that was removed under us has no path: "" rather than "/".
  return ec ? std::string() : WithSeparator(folder.string());
#endif
}

std::string ExecutableFolder() {
#if defined(_WIN32)
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return std::string(FolderPart(windows::Narrow(self)));
#else
  std::error_code ec;
  // This link is provided by Linux; where it cannot be read, the current folder is the answer
  // instead.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return CurrentFolder();
  return WithSeparator(self.parent_path().string());
#endif
}

namespace {
// The program's folder "veltrane" in a folder of the user's: $xdgVariable
// when that is an absolute path, else homeFallback in the home folder; on
// Windows in %windowsVariable%.
Status ProgramFolderOfUser(const char* xdgVariable, const char* homeFallback, const wchar_t* windowsVariable,
                           std::string& folder) {
  folder.clear();
#if defined(_WIN32)
  (void)xdgVariable;
  (void)homeFallback;
  const wchar_t* local = _wgetenv(windowsVariable);
  if (local == nullptr || *local == L'\0') return Status::FromErrno(ENOENT);
  const std::string path = WithSeparator(windows::Narrow(local)) + "veltrane";
  if (!CreateDirectoryW(SystemPath(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return LastStatus();
  // A link or junction in its place is refused, never followed.
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastStatus();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return Status::FromErrno(ENOTDIR);
  folder = path + kSeparator;
  return {};
#else
  (void)windowsVariable;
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
#endif
}

}  // namespace

Status CacheFolder(std::string& folder) {
  return ProgramFolderOfUser("XDG_CACHE_HOME", ".cache", L"LOCALAPPDATA", folder);
}

Status ConfigFolder(std::string& folder) {
  return ProgramFolderOfUser("XDG_CONFIG_HOME", ".config", L"APPDATA", folder);
}

std::string HomeFolder() {
#if defined(_WIN32)
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  const std::string home = profile != nullptr ? windows::Narrow(profile) : std::string();
#else
  const char* variable = std::getenv("HOME");
  const std::string home = variable != nullptr ? variable : "";
#endif
  // Without a home, the folder the user started the program in; never the
  // program's own folder, which is no place for the user's files.
  if (home.empty()) return CurrentFolder();
  return WithSeparator(home);
}

std::string DefaultDriveRoot() {
#if defined(_WIN32)
  // The drive of the user's profile, as "C:\".
  const std::string home = HomeFolder();
  if (home.size() >= 2 && home[1] == ':') return home.substr(0, 2) + "\\";
  return "C:\\";
#else
  // POSIX has no drives, so the home folder serves as the starting point.
  return HomeFolder();
#endif
}

}  // namespace veltrane::platform
