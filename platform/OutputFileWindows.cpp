// The Windows half of the run's output file: made with CREATE_NEW and held
// without sharing of writes, so that another run's delete fails.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/OutputFile.h"
#include "platform/WindowsApi.h"

namespace veltrane::platform {

RunOutput RunOutput::Prepare(const std::string& path) {
  RunOutput out;
  out.path_ = path;
  if (path.empty()) return Failed(path, Kind::Unavailable, ENOENT);
  // A device name (NUL, CON, COM1...) is no file to keep details in.
  const std::wstring wide = windows::SystemPath(path);
  if (wide.rfind(L"\\\\.\\", 0) == 0) return Failed(path, Kind::Unavailable, EINVAL);
  // A run holds its file open with no sharing of writes: deleting it then
  // fails with a sharing violation, which means another run.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return Failed(path, Kind::Unavailable, EISDIR);
    const int injected = InjectedFault(FileOp::Delete, path);
    if (injected != 0) return Failed(path, Kind::NotDeletable, injected);
    // A link to a folder is removed as a folder entry, a link to a file as a file.
    const bool removed =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    if (!removed && GetLastError() != ERROR_FILE_NOT_FOUND) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION) return Failed(path, Kind::InUse, EBUSY);
      out.kind_ = Kind::NotDeletable;
      out.problem_ = windows::StatusFromError(error);
      return out;
    }
  }
  const int injected = InjectedFault(FileOp::Write, path);
  if (injected != 0) return Failed(path, Kind::Unavailable, injected);
  // CREATE_NEW: a file or link put at the path meanwhile is never written
  // through. Write access beside append: the engine cuts a record that
  // could not be written whole back off the end (every write still goes to
  // the end, as _O_APPEND seeks there first).
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | SYNCHRONIZE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_EXISTS) return Failed(path, Kind::InUse, EBUSY);
    out.kind_ = Kind::Unavailable;
    out.problem_ = windows::StatusFromError(error);
    return out;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return Failed(path, Kind::Unavailable, EMFILE);
  }
  out.kind_ = Kind::Created;
  out.fd_ = fd;
  out.identity_ = IdentityOf(path, false);
  return out;
}

bool RunOutput::StillInPlace() const {
  if (fd_ < 0) return true;  // nothing was written there
  return IdentityOf(path_, false) == identity_;
}

}  // namespace veltrane::platform
