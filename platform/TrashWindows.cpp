// The trash on Windows: the Recycle Bin, through the shell's file
// operation. See Trash.h.
#include <string>

#include "platform/FileBelowPlace.h"
#include "platform/Trash.h"
#include "platform/WindowsApi.h"
// After windows.h.
#include <shellapi.h>

namespace veltrane::platform {

namespace {

// The shell's file operation takes no "\\?\" paths.
std::wstring ShellPath(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

std::string HomeTrashFolder() { return {}; }

TrashResult FileBelowPlace::MoveToTrash(const FileIdentity& expected) {
  std::wstring path = ShellPath(windows::SystemPath(path_));
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH)) return TrashResult::FailedWith(windows::LastStatus());
  // Only fixed drives keep a Recycle Bin; elsewhere the shell would delete
  // the file for good without a word.
  if (GetDriveTypeW(volume) != DRIVE_FIXED)
    return TrashResult::NoTrashBecause("the drive " + windows::Narrow(volume) + " has no Recycle Bin");
  if (Status still = StillExpected(expected); !still.ok()) return TrashResult::FailedWith(still);
  path.push_back(L'\0');  // the list of names ends in an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = path.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  const int error = SHFileOperationW(&operation);
  if (error != 0) return TrashResult::FailedWith(windows::StatusFromError(static_cast<DWORD>(error)));
  if (operation.fAnyOperationsAborted) return TrashResult::FailedWith(Status::FromErrno(ECANCELED));
  return {TrashOutcome::Trashed, {}, {}};
}

}  // namespace veltrane::platform
