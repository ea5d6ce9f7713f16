// What both systems share of the file services: errors as values, the fault
// hook of the tests, the user's home. The system calls live in
// FileSystemPosix.cpp and FileSystemWindows.cpp.
#include "platform/FileSystem.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include "platform/WindowsApi.h"
#endif

#include "platform/Path.h"

namespace veltrane::platform {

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

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

int InjectedFault(FileOp op, const std::string& path) { return Injected(op, path); }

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
  return HomeFolder();
#endif
}

}  // namespace veltrane::platform
