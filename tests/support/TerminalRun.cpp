/*
 * Runs a child whose standard output is the slave side of a pseudo-terminal, while the parent
 * reads the master side through CollectUntilExit. Standard error goes either to the same terminal
 * or to a pipe of its own. On Windows TerminalsAvailable answers false and RunOnTerminal throws,
 * so callers ask the first before using the second.
 */
#include "TerminalRun.h"

#if defined(_WIN32)
#include <stdexcept>

namespace veltrane::testsupport {

// Windows consoles are no pseudo-terminals that a test could read back.
bool TerminalsAvailable() { return false; }

ProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>&, const TerminalRun&) {
  throw std::runtime_error("no pseudo-terminal for " + program);
}

}  // namespace veltrane::testsupport
#else

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace veltrane::testsupport {

namespace {

// The parent's environment with the changes applied, built before fork so
// the child only has to exec.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  // Changes apply in order, so a later one for the same name wins. Matching includes the "=":
  // "AB=1" replaces "AB=0" but leaves "ABC=0" alone. A change without "=" removes the entry and
  // adds nothing.
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& entry) { return entry.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

}  // namespace

bool TerminalsAvailable() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  ::close(master);
  ::close(slave);
  return true;
}

ProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args, const TerminalRun& run) {
  // The mode is handed to openpty, so it is in force before the child can write its first byte.
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  std::vector<std::string> env = ChildEnvironment(run.environment);
  // These pointers lead into the strings of env, which must neither change nor go away before the
  // exec.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (!run.workingDir.empty() && ::chdir(run.workingDir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(slave, 1);
    ::dup2(run.stderrOnTerminal ? slave : errPipe[1], 2);
    ::close_range(3, ~0U, 0);  // the standard three only, as RunProgram
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(errPipe[1]);

  // The parent's slave must be closed first, or the master would never report the end. When
  // standard error is on the terminal, the pipe has no writer left and reads as ended at once.
  return CollectUntilExit(pid, master, errPipe[0]);
}

}  // namespace veltrane::testsupport
#endif
