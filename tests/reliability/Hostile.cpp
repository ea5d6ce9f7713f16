/*
 * Builds awkward file trees, runs the command line or the comparison core on them, and tells from
 * two snapshots what changed on disk. A test usually makes its entries, takes a snapshot, runs
 * something, takes a second snapshot and passes both to the function that lists differences, where
 * empty text means equal trees. A program can also run in the background: its pid then links the
 * start, the wait for output and the final wait, which must come last because it gives up the
 * process. Windows and POSIX have separate bodies behind the same declarations, and setup steps
 * that fail mostly throw.
 */
#include "Hostile.h"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <thread>

#include "platform/WindowsApi.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "RecordingMessageBox.h"

namespace veltrane::reliability {

namespace {

// A window stand-in that keeps nothing but the report in the run state.
class QuietHost : public compare::CommandHost {
 public:
  void ShowProgress(std::string_view) override {}
  void ShowReport() override {}
  void ProcessEvents() override {}
  void ClearReportBox() override {}
  void PutSummaryOnTop(const std::string&) override {}
  void SetInputsEnabled(bool) override {}
  // This hands out a reference, so the recording box is a member and lives as long as the host.
  platform::MessageBox& Messages() override { return messages; }
  testsupport::RecordingMessageBox<> messages;
};

constexpr const char* kSetpriv = "/usr/bin/setpriv";

// errno is read in here, so call this directly after the failing call, before another call can
// overwrite it. A failed chmod gives text such as "chmod a/x: Permission denied".
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Builds the arguments for setpriv: its own options first, then the program to run, then that
// program's arguments. The supplementary groups are cleared so that group rights of the calling
// user do not carry over.
std::vector<std::string> Unprivileged(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--reuid=65534", "--regid=65534", "--clear-groups", VELTRANE_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

#if defined(_WIN32)
namespace fs = std::filesystem;

// A UTF-8 path as the file system takes it, absolute and with no length
// limit ("\\?\" form).
fs::path LongPath(const std::string& path) {
  // The prefix switches off the system's path clean-up, so the path must be absolute and use
  // backslashes before it is added: "t/a" seen from C:\w becomes \\?\C:\w\t\a.
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::u8path(path), ec);
  absolute.make_preferred();
  return fs::path(L"\\\\?\\" + absolute.wstring());
}

std::string Utf8(const fs::path& path) {
  // u8string gives char8_t text, which does not convert to std::string, so the bytes are copied
  // one by one.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Adds everything below folder to state, with keys relative to the root because prefix grows by
// one name per level. The inode stays 0 here, so a file replaced by an equal one does not count as
// changed.
void SnapshotFolder(const fs::path& folder, const std::string& prefix, TreeState& state) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8(it->path().filename());
    // symlink_status looks at the link itself, so a link to a folder is recorded and not walked
    // into.
    const fs::file_status status = it->symlink_status(ec);
    EntryState entry;
    entry.mode = static_cast<unsigned>(status.permissions()) & 0777;
    const std::string path = prefix + name;
    if (fs::is_symlink(status)) {
      entry.type = 'l';
      entry.content = Utf8(fs::read_symlink(it->path(), ec));
    } else if (fs::is_directory(status)) {
      entry.type = 'd';
      SnapshotFolder(it->path(), path + "\\", state);
    } else if (fs::is_regular_file(status)) {
      entry.type = 'f';
      std::ifstream in(it->path(), std::ios::binary);
      entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    state[path] = entry;
  }
}
#else
// Takes over folderFd: closedir closes it at the end, or the failure branch does, so the caller
// must not close it. Working from descriptors and single names keeps long paths out of the system
// calls, whatever the depth.
void SnapshotFolder(int folderFd, const std::string& prefix, TreeState& state) {
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    ::close(folderFd);
    return;
  }
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // An entry that cannot be examined, for instance because it vanished after readdir, is left
    // out of the snapshot.
    if (::fstatat(folderFd, d->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    EntryState entry;
    entry.mode = info.st_mode & 07777;
    // With the inode recorded, a file replaced by another with the same bytes and mode still
    // counts as changed.
    entry.inode = info.st_ino;
    const std::string path = prefix + name;
    if (S_ISDIR(info.st_mode)) {
      entry.type = 'd';
      entry.inode = 0;  // folders are compared by what they hold
      const int sub = ::openat(folderFd, d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // A folder that cannot be opened still gets its own entry, but nothing below it is recorded.
      if (sub >= 0) SnapshotFolder(sub, path + "/", state);
    } else if (S_ISREG(info.st_mode)) {
      entry.type = 'f';
      const int fd = ::openat(folderFd, d->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) entry.content.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
      }
    } else if (S_ISLNK(info.st_mode)) {
      entry.type = 'l';
      char target[8192];
      const ssize_t n = ::readlinkat(folderFd, d->d_name, target, sizeof target);
      if (n > 0) entry.content.assign(target, static_cast<std::size_t>(n));
    } else if (S_ISFIFO(info.st_mode)) {
      // FIFOs, sockets and devices are recorded by type alone. Opening a FIFO for reading would
      // block until a writer came.
      entry.type = 'p';
    } else if (S_ISSOCK(info.st_mode)) {
      entry.type = 's';
    } else if (S_ISCHR(info.st_mode)) {
      entry.type = 'c';
    } else if (S_ISBLK(info.st_mode)) {
      entry.type = 'b';
    }
    state[path] = entry;
  }
  ::closedir(dir);
}

#endif

std::string Shown(const std::string& path) {
  std::string out;
  // The bytes are taken as unsigned so that those from 0x80 up do not turn negative and pass for
  // control characters. "line\nbreak" is shown as "line\x0abreak", which keeps each difference on
  // one line.
  for (unsigned char c : path) {
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

testsupport::ProgramResult RunCli(const std::vector<std::string>& args, const std::string& workingDir) {
  return testsupport::RunProgram(VELTRANE_CLI_PATH, args, workingDir);
}

#if defined(_WIN32)
// With false here, tests can skip what needs a second user. RunCliUnprivileged below runs with the
// caller's own rights, so ask this first.
bool CanRunUnprivileged() { return false; }

testsupport::ProgramResult RunCliUnprivileged(const std::vector<std::string>& args, const std::string& workingDir) {
  return RunCli(args, workingDir);
}

void SetMode(const std::string& path, unsigned mode) {
  // _chmod knows only the owner's read and write bits, hence the mask: 0444 becomes 0400, which
  // makes the file read-only.
  if (::_chmod(path.c_str(), static_cast<int>(mode & 0600)) != 0) Fail("chmod " + path);
}

void MakeFifo(const std::string& path) { throw std::runtime_error("no FIFO on Windows: " + path); }

void MakeSocket(const std::string& path) { throw std::runtime_error("no socket entries on Windows: " + path); }

void MakeSymlink(const std::string& target, const std::string& path) {
  if (testsupport::MakeSymbolicLink(target.c_str(), path.c_str()) != 0) Fail("symlink " + path);
}

// With name "d" and depth 3 the result is "d\d\d\". A depth of 0 gives empty text and puts the
// file directly in folder. Levels that already exist are reused.
std::string MakeDeepTree(const std::string& folder, const std::string& name, int depth, const std::string& fileName,
                         const std::string& content) {
  std::error_code ec;
  fs::path where = LongPath(folder);
  fs::create_directory(where, ec);
  std::string relative;
  for (int level = 0; level < depth; ++level) {
    where /= fs::u8path(name);
    fs::create_directory(where, ec);
    if (ec) throw std::runtime_error("mkdir: " + ec.message());
    relative += name + "\\";
  }
  if (!fileName.empty()) {
    std::ofstream out(where / fs::u8path(fileName), std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("create " + fileName);
  }
  return relative;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(LongPath(path), ec);
}

// A root that cannot be opened gives an empty state, the same as an empty folder.
TreeState Snapshot(const std::string& root) {
  TreeState state;
  SnapshotFolder(LongPath(root), "", state);
  return state;
}

namespace {
// Holds the open process handle of each started program by its pid. While the handle is open
// Windows does not reuse the pid, and the exit code stays readable. No lock guards the map.
std::map<int, HANDLE>& StartedCli() {
  static std::map<int, HANDLE> started;
  return started;
}
}  // namespace

int StartCli(const std::vector<std::string>& args, const std::string& workingDir, const std::string& outPath,
             const std::string& errPath) {
  // The command line is one string on Windows, so each part is quoted to keep arguments with
  // blanks whole. The program's own path comes first, as its argument zero.
  std::wstring commandLine = platform::windows::QuoteArgument(platform::windows::Widen(VELTRANE_CLI_PATH));
  for (const auto& a : args) commandLine += L' ' + platform::windows::QuoteArgument(platform::windows::Widen(a));
  // The three handles must be inheritable, or the child could not use them as its standard
  // streams.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  // The sharing flags let others read, rename or delete the output file while the child still
  // writes to it.
  const HANDLE out =
      CreateFileW(platform::windows::SystemPath(outPath).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE err =
      CreateFileW(platform::windows::SystemPath(errPath).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag Windows ignores the three handles set below.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const std::wstring folder = platform::windows::Widen(workingDir);
  // CreateProcessW may write into the command line, so it gets the string's own buffer. TRUE lets
  // the child inherit the handles.
  const bool started = CreateProcessW(platform::windows::Widen(VELTRANE_CLI_PATH).c_str(), commandLine.data(), nullptr,
                                      nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &child);
  // The child has its own copies by now, so these are closed whether or not it started.
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!started) Fail("CreateProcess");
  CloseHandle(child.hThread);
  const int pid = static_cast<int>(child.dwProcessId);
  StartedCli()[pid] = child.hProcess;
  return pid;
}

int WaitForExit(int pid) {
  const auto it = StartedCli().find(pid);
  // A pid that was not started here, or was already waited for, gives -1, because the entry is
  // erased below.
  if (it == StartedCli().end()) return -1;
  WaitForSingleObject(it->second, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(it->second, &code);
  CloseHandle(it->second);
  StartedCli().erase(it);
  return static_cast<int>(code);
}

bool WaitForContent(const std::string& path, int pid) {
  const auto it = StartedCli().find(pid);
  if (it == StartedCli().end()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    // On an error file_size returns the largest possible number, which is above 0, so ec has to be
    // checked as well.
    if (fs::file_size(fs::u8path(path), ec) > 0 && !ec) return true;
    // A timeout of zero only asks whether the process has ended and does not wait.
    if (WaitForSingleObject(it->second, 0) == WAIT_OBJECT_0) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

#else
int StartCli(const std::vector<std::string>& args, const std::string& workingDir, const std::string& outPath,
             const std::string& errPath) {
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // The child changes folder before it opens the output files, so relative names would count
    // from workingDir. WaitForContent looks from the caller's folder, so absolute paths suit both.
    // The child leaves by _exit and never returns into the test program: 126 means no such folder
    // could be entered, 127 that the program could not be executed.
    if (::chdir(workingDir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(VELTRANE_CLI_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(VELTRANE_CLI_PATH, argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitForExit(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // An exit with 2 gives 2, and an end by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitForContent(const std::string& path, int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat info {};
  while (std::chrono::steady_clock::now() < deadline) {
    if (::stat(path.c_str(), &info) == 0 && info.st_size > 0) return true;
    // Cleared on each round: with WNOHANG, a child that is still running leaves si_pid at 0, which
    // is how the two cases are told apart.
    siginfo_t ended{};
    // WNOWAIT leaves the ended child to be collected, so WaitForExit can still get its status
    // afterwards.
    if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

bool CanRunUnprivileged() {
  // The trial run happens once per process, and later calls reuse its answer. Changing user needs
  // root, so that is checked before anything is started.
  static const bool can = [] {
    if (::geteuid() != 0 || ::access(kSetpriv, X_OK) != 0) return false;
    // The binary and its library must be reachable for that user too.
    return testsupport::RunProgram(kSetpriv, Unprivileged({"--version"}), "/").exitStatus == 0;
  }();
  return can;
}

testsupport::ProgramResult RunCliUnprivileged(const std::vector<std::string>& args, const std::string& workingDir) {
  return testsupport::RunProgram(kSetpriv, Unprivileged(args), workingDir);
}

void SetMode(const std::string& path, unsigned mode) {
  if (::chmod(path.c_str(), mode) != 0) Fail("chmod " + path);
}

void MakeFifo(const std::string& path) {
  // The umask still takes bits away from 0666.
  if (::mkfifo(path.c_str(), 0666) != 0) Fail("mkfifo " + path);
}

// The last step is a rename, so path must be on the same file system as /tmp; otherwise the rename
// fails and this throws.
void MakeSocket(const std::string& path) {
  // A socket address holds about 100 bytes: bind a short name, then move it.
  char shortName[] = "/tmp/vsockXXXXXX";
  // mkstemp finds a free name by creating a file there. That file is removed again because bind
  // refuses a name that exists.
  const int placeholder = ::mkstemp(shortName);
  if (placeholder < 0) Fail("mkstemp");
  ::close(placeholder);
  ::unlink(shortName);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) Fail("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is left over, so the name stays null-terminated.
  std::strncpy(address.sun_path, shortName, sizeof address.sun_path - 1);
  // bind creates the directory entry, which stays after the descriptor is closed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  ::close(fd);
  if (::rename(shortName, path.c_str()) != 0) Fail("rename socket to " + path);
}

void MakeSymlink(const std::string& target, const std::string& path) {
  // The target is stored as text and not checked, so it may be missing. A relative one counts from
  // the folder that holds the link.
  if (::symlink(target.c_str(), path.c_str()) != 0) Fail("symlink " + path);
}

std::string MakeDeepTree(const std::string& folder, const std::string& name, int depth, const std::string& fileName,
                         const std::string& content) {
  ::mkdir(folder.c_str(), 0755);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("open " + folder);
  std::string relative;
  for (int level = 0; level < depth; ++level) {
    // A level that already exists is accepted, so a second call can go down the same tree and add
    // another file.
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdirat");
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (next < 0) Fail("openat");
    // Only the current folder is kept open, so depth does not use up descriptors.
    fd = next;
    relative += name + "/";
  }
  if (!fileName.empty()) {
    const int file = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) Fail("create " + fileName);
    // A short write counts as a failure too, so the file is never silently cut.
    if (::write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size())) Fail("write");
    ::close(file);
  }
  ::close(fd);
  return relative;
}

void RemoveTree(const std::string& path) {
  // GNU rm walks with openat, so no depth is too deep for it.
  testsupport::RunProgram("/bin/rm", {"-rf", "--", path});
}

// A link given as root is followed, unlike links below it. A root that cannot be opened gives an
// empty state.
TreeState Snapshot(const std::string& root) {
  TreeState state;
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) SnapshotFolder(fd, "", state);
  return state;
}

#endif

// Lists gone and changed entries in path order, then the new ones. From {a, b} to {b with other
// bytes, c} it gives "gone: a", "changed: b", "new: c", and a renamed file shows up as both gone
// and new.
std::string Differences(const TreeState& before, const TreeState& after) {
  std::string out;
  for (const auto& [path, entry] : before) {
    const auto it = after.find(path);
    if (it == after.end())
      out += "gone: " + Shown(path) + "\n";
    else if (!(it->second == entry))
      out += "changed: " + Shown(path) + "\n";
  }
  for (const auto& [path, entry] : after)
    if (!before.count(path)) out += "new: " + Shown(path) + "\n";
  return out;
}

compare::CompareInputs FolderInputs(bool subFolders) {
  compare::CompareInputs inputs;
  // The places are relative, so the process must already be in the folder that holds a/ and b/.
  inputs.place1 = "a/";
  inputs.place2 = "b/";
  inputs.outputBox = "out.txt";
  inputs.fileTypes = "*.*";
  inputs.subFolder = subFolders;
  return inputs;
}

// Messages recorded by the host are dropped with it, so only the report reaches the caller.
std::string RunThroughCore(const compare::CompareInputs& inputs, compare::PairComparer& comparer) {
  const std::string outputName = "Def1.txt", noDrop;
  settings::TextExtensions extensions;
  extensions.Assign({"txt"});
  const compare::CompareEnvironment environment{outputName, extensions, noDrop};
  compare::RunState state;
  QuietHost host;
  compare::RunCompare(inputs, environment, state, host, comparer);
  std::string report;
  // Newest counts back from the latest line, so a report that received A and then B comes out as
  // B, A.
  for (std::size_t i = 0; i < state.Report.LineCount(); ++i) report += state.Report.Newest(i).text + "\n";
  return report;
}

}  // namespace veltrane::reliability
