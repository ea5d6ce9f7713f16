/*
 * Looks up and launches other programs, and prepares this process's own arguments and output
 * streams, with separate Windows and POSIX branches. The functions share no state and can be
 * called in any order. StartDetached does not use ProgramExists: the system call that launches the
 * program does its own search, so the lookup's answer can be out of date by the time of the start.
 * Failures to start come back as a Status.
 */
#include "platform/Process.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Path.h"

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#else
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/WindowsApi.h"
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace veltrane::platform {

bool ProgramExists(const std::string& program) {
  if (program.empty()) return false;
  // A name with a separator is a path and is tested as it stands, without a look at PATH.
  if (program.find(kSeparator) != std::string::npos) return FileExists(program);
#if defined(_WIN32)
  if (program.find('/') != std::string::npos) return FileExists(program);
  wchar_t found[MAX_PATH];
  return SearchPathW(nullptr, windows::Widen(program).c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
#else
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    // Without a colon, substr takes all that is left, so the last folder is tested before the loop
    // gives up. "/a::/b" yields "/a", "" and "/b"; the empty entry means the current folder, hence
    // ".".
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = JoinPath(dir.empty() ? "." : dir, program);
    // A file without execute permission does not end the search, as a later folder may hold one
    // that can run.
    if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
#endif
}

std::string ProgramFileName(const std::string& base) {
#if defined(_WIN32)
  return base + ".exe";
#else
  return base;
#endif
}

Status StartDetached(const std::string& program, const std::vector<std::string>& args) {
#if defined(_WIN32)
  std::wstring commandLine = windows::QuoteArgument(windows::Widen(program));
  for (const auto& arg : args) commandLine += L' ' + windows::QuoteArgument(windows::Widen(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // With no application name given, the system takes the program from the first quoted part of the
  // command line. It may write into that text, so the buffer has to be a modifiable one.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &info))
    return windows::LastStatus();
  // Closing both handles gives up our references only; the new process runs on.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return {};
#else
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // The list must end in a null pointer. Its entries borrow the texts of program and args, which
  // live until this call returns.
  argv.push_back(nullptr);

  // An intermediate child spawns the program in a session of its own and
  // exits at once, so the program is never our zombie and outlives us; the
  // spawn's own result travels back as the child's exit status.
  const pid_t child = ::fork();
  if (child < 0) return Status::FromErrno(errno);
  if (child == 0) {
    ::setsid();
    pid_t grandchild = 0;
    // posix_spawnp returns its error number and does not set errno. An exit status keeps 8 bits,
    // so a larger number is held at 255 lest 256 arrive as 0, a success.
    const int error = ::posix_spawnp(&grandchild, program.c_str(), nullptr, nullptr, argv.data(), environ);
    ::_exit(error > 255 ? 255 : error);
  }
  int status = 0;
  // This waits for the intermediate child alone, and a signal that interrupts the wait starts it
  // again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Status::FromErrno(errno);
  }
  if (!WIFEXITED(status)) return Status::FromErrno(ECHILD);
  return Status::FromErrno(WEXITSTATUS(status));
#endif
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#if defined(_WIN32)
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (int i = 1; i < count; ++i) args.push_back(windows::Narrow(wide[i]));
  LocalFree(wide);
  return args;
#else
  // With argc 0 both ends of the range are argv, which gives an empty list.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

void UseBinaryStandardStreams() {
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace veltrane::platform
