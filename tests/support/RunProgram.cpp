/*
 * Starts a child process, gathers what it writes to standard output and standard error, and
 * returns both with its exit status. On Windows the child writes into temporary files that are
 * read after it has ended. On POSIX it writes into two pipes, which CollectUntilExit drains
 * together while the child runs, so that a child filling one pipe is not blocked while the parent
 * waits on the other. CollectUntilExit takes any pid and pair of descriptors, and it owns those
 * descriptors from then on.
 */
#include "RunProgram.h"

#if defined(_WIN32)
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "platform/WindowsApi.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#endif

namespace veltrane::testsupport {

#if defined(_WIN32)
namespace {

// A temporary file the child writes through an inherited handle; it is
// read back after the child ends and deleted when closed.
HANDLE CaptureFile() {
  // The process id keeps names apart between test programs running at once, the counter within one
  // program; being atomic, it also serves calls from several threads.
  static std::atomic<unsigned> counter{0};
  wchar_t folder[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring name = std::wstring(folder) + L"veltrane-capture-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(counter++);
  // TRUE makes the handle inheritable; without it the child could not write through it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadBack(HANDLE file) {
  std::string bytes;
  // The child wrote through this same open file, so the shared file position stands after its last
  // byte. Without going back to the start nothing would be read.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, const std::string& stdoutPath) {
  // Windows passes one command line rather than an argument list, so each part is quoted before
  // joining; the program comes first, as argv[0].
  std::wstring commandLine = platform::windows::QuoteArgument(platform::windows::Widen(program));
  for (const auto& a : args) commandLine += L' ' + platform::windows::QuoteArgument(platform::windows::Widen(a));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE out = stdoutPath.empty() ? CaptureFile()
                                        : CreateFileW(platform::windows::SystemPath(stdoutPath).c_str(), GENERIC_WRITE,
                                                      FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE err = CaptureFile();
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot make the child's standard streams");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const std::wstring folder = platform::windows::Widen(workingDir);
  // Wine now and then fails to start a process on a loaded machine (about
  // once in a few thousand starts); a start that failed ran nothing, so it
  // is tried again a few times before the test fails.
  DWORD error = 0;
  // Waits 100, 200, 300 and 400 ms before the second to fifth attempts, so a program that cannot
  // start costs about one second before the exception.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) Sleep(100 * attempt);
    // The command line is passed through data() because CreateProcessW may write into it. Handle
    // inheritance must be TRUE for the three standard handles to reach the child.
    if (CreateProcessW(platform::windows::Widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, nullptr, workingDir.empty() ? nullptr : folder.c_str(), &startup,
                       &child)) {
      error = 0;
      break;
    }
    error = GetLastError();
  }
  if (error != 0) {
    for (const HANDLE handle : {in, out, err}) CloseHandle(handle);
    throw std::runtime_error("cannot start " + program + " (Windows error " + std::to_string(error) + ")");
  }
  // Waiting before reading cannot deadlock here: the captured output goes to files, which do not
  // fill up as a pipe does.
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(in);
  ProgramResult result;
  result.exitStatus = static_cast<int>(code);
  // A file named by the caller was opened for writing alone, so it is just closed and out stays
  // empty.
  if (stdoutPath.empty())
    result.out = ReadBack(out);
  else
    CloseHandle(out);
  result.err = ReadBack(err);
  return result;
}
#else

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, const std::string& stdoutPath) {
  int outPipe[2], errPipe[2];
  // Close-on-exec does not carry over to the copies dup2 makes, so the program keeps its standard
  // streams but not the pipe descriptors themselves.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  // The child leaves with _exit, so buffers copied from the test program are not flushed a second
  // time. Failures here reach the caller as an exit status, not an exception: 126 when the folder
  // cannot be entered, 127 when the program cannot be executed.
  if (pid == 0) {
    if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    if (!stdoutPath.empty()) {
      // With output sent here, nobody holds the pipe's write end once the parent closes its own,
      // so the parent reads end of file and out stays empty.
      const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
    } else {
      ::dup2(outPipe[1], 1);
    }
    ::dup2(errPipe[1], 2);
    // Only the three standard descriptors go to the program: one inherited
    // from the test's own runner would use up a descriptor limit it is given.
    ::close_range(3, ~0U, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's write ends must be closed by now: while one stays open, its pipe never reports
  // end of file and the collecting loop would not finish.
  return CollectUntilExit(pid, outPipe[0], errPipe[0]);
}

ProgramResult CollectUntilExit(int pid, int outFd, int errFd) {
  ProgramResult result;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Counts the outputs still to be read; poll ignores an entry whose descriptor is negative, so -1
  // needs no other handling.
  int open = (outFd >= 0) + (errFd >= 0);
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive while bytes are still waiting, so it leads to a read as well; the
      // output is finished when read returns 0 or an error.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        // Goes on to the other output; the next poll reports this one again.
        continue;
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Closes what is left when poll itself failed; after a normal end both entries are already -1.
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

#endif

}  // namespace veltrane::testsupport
