// The Windows half of the file services: UTF-8 paths inside, UTF-16 at the
// system call, handles opened with every sharing mode unless one is refused
// on purpose.
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/WindowsApi.h"

namespace veltrane::platform {

namespace {

using windows::LastStatus;
using windows::SystemPath;

// A handle closed when it goes out of scope.
class Handle {
 public:
  // Takes over the handle, which the destructor closes. Copying is deleted because two owners
  // would close the same handle twice.
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (Ok()) CloseHandle(handle_);
  }
  // Tests for the value CreateFileW returns on failure. A null handle would count as open, so wrap
  // only results of calls that fail the way CreateFileW does.
  bool Ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Opens path for no access at all: enough to read what it is, without
// disturbing a file another program holds open. Links are followed.
HANDLE OpenForQuery(const std::string& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it Query could not
  // tell a folder from a missing name.
  return CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// None also covers a name that exists but could not be opened; Other is something that opens but
// is no disk file, such as a device or a pipe.
enum class Kind { None, File, Folder, Other };

// What path is, with its identity (volume serial number and file index).
Kind Query(const std::string& path, BY_HANDLE_FILE_INFORMATION* identity = nullptr) {
  if (path.empty()) return Kind::None;
  Handle handle(OpenForQuery(path));
  if (!handle.Ok()) return Kind::None;
  BY_HANDLE_FILE_INFORMATION info{};
  // Devices and pipes have no file information, yet GetFileType still knows them, so they come out
  // as Other. The identity is not filled in on this path.
  if (!GetFileInformationByHandle(handle.Get(), &info)) return GetFileType(handle.Get()) ? Kind::Other : Kind::None;
  if (identity != nullptr) *identity = info;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Folder;
  return GetFileType(handle.Get()) == FILE_TYPE_DISK ? Kind::File : Kind::Other;
}

// Loops until everything is written; false leaves the reason to GetLastError, so callers must ask
// for LastStatus before another system call.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in a 32-bit DWORD, so a large buffer goes out in pieces of at most 1 GiB:
    // 2.5 GiB takes pieces of 1, 1 and 0.5 GiB. A write that makes no progress ends the loop
    // instead of repeating forever.
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A name beside target for a copy that is renamed over it when complete.
std::string TemporaryBeside(const std::string& target) {
  // Shared by all threads, so two calls within one clock tick still get different names.
  static std::atomic<unsigned> counter{0};
  // Process 4120 at tick 98765 gets ".veltrane-copy-4120-98765-0", and its next call ends in "-1".
  // Staying in the target's folder keeps the later rename on one volume, where no data has to be
  // moved.
  return std::string(FolderPart(target)) + ".veltrane-copy-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64()) + "-" + std::to_string(counter++);
}

}  // namespace

bool FileExists(const std::string& path) { return Query(path) == Kind::File; }

bool MayBeRegularFile(const std::string& path) {
  // No other system call may come between this query and GetLastError below, or the reason for a
  // None would be lost.
  const Kind kind = Query(path);
  if (kind != Kind::None) return kind == Kind::File;
  // Nothing there, or a link that leads nowhere or round in a loop.
  const DWORD error = GetLastError();
  // Any other failure, such as access denied, means something may well be there, so the answer is
  // true. A name Windows cannot accept counts as absent.
  return !path.empty() && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         error != ERROR_CANT_RESOLVE_FILENAME && error != ERROR_INVALID_NAME;
}

bool FolderExists(const std::string& path) { return Query(path) == Kind::Folder; }

bool SameFile(const std::string& path1, const std::string& path2) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return Query(path1, &a) != Kind::None && Query(path2, &b) != Kind::None &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

FileIdentity IdentityOf(const std::string& path, bool followLinks) {
  // The volume's serial number and the file's index on it.
  if (path.empty()) return {};
  // With FILE_FLAG_OPEN_REPARSE_POINT the link itself is opened, so its own identity comes back
  // rather than that of its target.
  Handle handle(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.Ok() || !GetFileInformationByHandle(handle.Get(), &info)) return {};
  // The two index halves form one 64-bit number: high 1 and low 5 give 4294967301.
  return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
}

bool FolderLiesWithin(const std::string& folder, const FileIdentity& outer, bool anyDepth) {
  if (!outer.exists) return false;
  // Up through the folder's real path (links resolved), one level at a time.
  Handle handle(CreateFileW(SystemPath(folder.empty() ? "." : folder).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.Ok()) return false;
  std::wstring real(32768, L'\0');
  // The call returns the length without the terminator, which trims the buffer. On failure it
  // returns 0, the path becomes empty and the loop below never runs, so the answer is false.
  real.resize(GetFinalPathNameByHandleW(handle.Get(), real.data(), static_cast<DWORD>(real.size()), 0));
  std::string current = windows::Narrow(real);
  while (!current.empty()) {
    // The starting folder is compared first, so a folder lies within itself.
    if (IdentityOf(current) == outer) return true;
    // Without anyDepth the walk ends here, and only the folder itself has been compared.
    if (!anyDepth) return false;
    while (!current.empty() && IsSeparator(current.back())) current.pop_back();
    const std::size_t cut = LastSeparatorPos(current);
    if (cut == 0) return false;
    const std::string parent = current.substr(0, cut);
    if (IdentityOf(parent) == IdentityOf(current)) return false;  // the root
    current = parent;
  }
  return false;
}

Status DeleteFile(const std::string& path) {
  // An injected fault returns before any system call, so the file is left as it was.
  if (int e = InjectedFault(FileOp::Delete, path)) return Status::FromErrno(e);
  // The entry itself, not what a link points to.
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastStatus();
  // A symbolic link or junction to a folder carries the directory attribute too, so it is refused
  // like a folder.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::FromErrno(EISDIR);
  if (!DeleteFileW(SystemPath(path).c_str())) return LastStatus();
  return {};
}

Status CopyFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Copy, to)) return Status::FromErrno(e);
  if (!FileExists(from)) return Status::FromErrno(ENOENT);
  // As on POSIX: a whole copy beside the target, renamed over it, so that a
  // hard link of the target's name never sees a half-written file.
  BY_HANDLE_FILE_INFORMATION source{}, target{};
  const Kind targetKind = Query(to, &target);
  if (targetKind == Kind::Folder) return Status::FromErrno(EISDIR);
  // Equal identities mean the same file, even when from and to are two hard links with different
  // names.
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
    // The status is taken before the cleanup, because DeleteFileW may change the last error.
    const Status failed = LastStatus();
    DeleteFileW(SystemPath(temporary).c_str());
    return failed;
  }
  return {};
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Rename, from)) return Status::FromErrno(e);
  // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0)) return LastStatus();
  return {};
}

Status ReplaceFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Replace, to)) return Status::FromErrno(e);
  // MOVEFILE_COPY_ALLOWED is not given, so a file cannot be moved to another volume this way; the
  // call fails instead of turning into a copy.
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return LastStatus();
  return {};
}

Status LinkOrCopyFile(const std::string& from, const std::string& to) {
  if (int e = InjectedFault(FileOp::Link, to)) return Status::FromErrno(e);
  // The new name comes first and the existing file second, the reverse of this function's own
  // parameters.
  if (CreateHardLinkW(SystemPath(to).c_str(), SystemPath(from).c_str(), nullptr)) return {};
  if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) return Status::FromErrno(EEXIST);
  // Reached where a hard link cannot be made, for instance across volumes. TRUE still refuses a
  // target that has appeared since.
  if (!CopyFileW(SystemPath(from).c_str(), SystemPath(to).c_str(), TRUE)) return LastStatus();
  return {};
}

Status CreateFolder(const std::string& path) {
  if (int e = InjectedFault(FileOp::CreateFolder, path)) return Status::FromErrno(e);
  if (!CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return LastStatus();
  return {};
}

Status ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (int e = InjectedFault(FileOp::Read, path)) return Status::FromErrno(e);
  // Delete sharing is left out, so the file cannot be deleted or renamed while it is read. Backup
  // semantics let a folder open as well, so that it can be reported as EISDIR below.
  Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Ok()) return LastStatus();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info) || GetFileType(file.Get()) != FILE_TYPE_DISK)
    return Status::FromErrno(EINVAL);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Status::FromErrno(EISDIR);
  // The size only saves reallocations. The loop reads until ReadFile delivers nothing, so a file
  // that grows meanwhile is still read to its end.
  bytes.reserve(static_cast<std::size_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow));
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    // On failure bytes keeps what was read so far, so callers must check the status before using
    // it.
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) return LastStatus();
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return {};
}

Status WriteWholeFile(const std::string& path, std::string_view bytes, bool durable) {
  if (int e = InjectedFault(FileOp::Write, path)) return Status::FromErrno(e);
  // As on POSIX: a new file beside path, renamed over the name when whole.
  if (FileNamePart(path).empty()) return Status::FromErrno(EISDIR);
  const std::string temporary = TemporaryBeside(path);
  Status status;
  {
    // The inner scope closes this handle before the move: it does not share delete access, so
    // renaming the file while it is open would fail.
    Handle file(CreateFileW(SystemPath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return LastStatus();
    // The flush comes before the rename, so a durable write never gives the name to data still
    // waiting in the cache. The error is read before the handle closes.
    if (!WriteAll(file.Get(), bytes) || (durable && !FlushFileBuffers(file.Get()))) status = LastStatus();
  }
  if (status.ok() && !MoveFileExW(SystemPath(temporary).c_str(), SystemPath(path).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    status = LastStatus();
  // Whichever step failed, only the temporary file goes; path keeps its old content.
  if (!status.ok()) DeleteFileW(SystemPath(temporary).c_str());
  return status;
}

ReplacingFile::~ReplacingFile() { Abandon(); }

// Starts a new output and drops any uncommitted one. Nothing appears under path until Commit.
Status ReplacingFile::Open(const std::string& path) {
  Abandon();
  if (int e = InjectedFault(FileOp::Write, path)) return Status::FromErrno(e);
  if (FileNamePart(path).empty() || FolderExists(path)) return Status::FromErrno(EISDIR);
  temporary_ = TemporaryBeside(path);
  HANDLE file = CreateFileW(SystemPath(temporary_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Cleared so that Abandon does not delete a file this object did not create.
    temporary_.clear();
    return LastStatus();
  }
  // Stored only after success, so handle_ is either an open file or nullptr, which the other
  // methods take to mean closed.
  handle_ = file;
  path_ = path;
  return {};
}

// A failure is not remembered and the file stays open, so the caller must then Abandon rather than
// Commit.
Status ReplacingFile::Write(std::string_view bytes) {
  if (handle_ == nullptr) return Status::FromErrno(EBADF);
  if (int e = InjectedFault(FileOp::Write, path_)) return Status::FromErrno(e);
  return WriteAll(static_cast<HANDLE>(handle_), bytes) ? Status{} : LastStatus();
}

// Closes first, since the open handle would block the rename. Nothing is flushed to disk here.
// Success or failure, the object ends up closed, and a second Commit returns EBADF.
Status ReplacingFile::Commit() {
  if (handle_ == nullptr) return Status::FromErrno(EBADF);
  Status status = CloseHandle(static_cast<HANDLE>(handle_)) ? Status{} : LastStatus();
  handle_ = nullptr;
  if (status.ok() && !MoveFileExW(SystemPath(temporary_).c_str(), SystemPath(path_).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    status = LastStatus();
  if (!status.ok()) DeleteFileW(SystemPath(temporary_).c_str());
  temporary_.clear();
  return status;
}

// Can be called repeatedly. The handle is closed before the delete because it does not share
// delete access.
void ReplacingFile::Abandon() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(SystemPath(temporary_).c_str());
  temporary_.clear();
}

// Does nothing to the folder on Windows; only an injected fault makes it fail.
Status SyncFolder(const std::string& folder) {
  if (int e = InjectedFault(FileOp::Sync, folder)) return Status::FromErrno(e);
  (void)folder;
  return {};
}

std::string CurrentFolder() {
  // Asked with no buffer, the call returns the size including the terminator; the second call
  // returns the length without it. For "C:\work" that is 8, then 7.
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return WithSeparator(windows::Narrow(folder));
}

std::string ExecutableFolder() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return std::string(FolderPart(windows::Narrow(self)));
}

namespace {
// "veltrane" in the folder %variable% names.
Status ProgramFolderOfUser(const wchar_t* variable, std::string& folder) {
  // Stays empty unless every check below passes.
  folder.clear();
  const wchar_t* local = _wgetenv(variable);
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
}

}  // namespace

// Resolves to the same folder as ConfigFolder here, so cache and settings files must not share
// names.
Status CacheFolder(std::string& folder) { return ProgramFolderOfUser(L"LOCALAPPDATA", folder); }

// Local, not roaming: what the window remembers (its places and drives, its
// size on this screen) is of this machine.
Status ConfigFolder(std::string& folder) { return ProgramFolderOfUser(L"LOCALAPPDATA", folder); }

}  // namespace veltrane::platform
