#pragma once
// Helpers for the reliability tests: running the command line (also as an
// unprivileged user), special directory entries, deep trees, and snapshots
// of a whole tree to tell what a run or an action changed, and runs
// through the core.
#include <map>
#include <string>
#include <vector>

#include "PosixOnWindows.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"

namespace veltrane::reliability {

// Runs veltrane-cli in folder workingDir.
testsupport::ProgramResult RunCli(const std::vector<std::string>& args, const std::string& workingDir);

// True when the tests run as root and can run veltrane-cli as the
// unprivileged user 65534 with setpriv (permission bits bind that user,
// unlike root).
bool CanRunUnprivileged();

// Runs veltrane-cli as user and group 65534 with no supplementary groups.
testsupport::ProgramResult RunCliUnprivileged(const std::vector<std::string>& args, const std::string& workingDir);

// Starts veltrane-cli in folder workingDir without waiting for it, its
// standard output and error going to the files given. Returns its pid.
int StartCli(const std::vector<std::string>& args, const std::string& workingDir, const std::string& outPath,
             const std::string& errPath);

// Waits for the process and returns its exit status (128 + signal number
// when a signal ended it).
int WaitForExit(int pid);

// Waits (up to a minute) until the file has content or the process ended;
// true when the file has content.
bool WaitForContent(const std::string& path, int pid);

// chmod, throwing on failure.
void SetMode(const std::string& path, unsigned mode);

// Special entries; each throws on failure.
void MakeFifo(const std::string& path);
void MakeSocket(const std::string& path);
void MakeSymlink(const std::string& target, const std::string& path);

// Creates folder/name/name/... depth levels deep, also past PATH_MAX (it
// walks down with openat), with a file of the given content at the bottom
// when fileName is not empty. Returns the relative path of the deepest
// folder, with a trailing separator.
std::string MakeDeepTree(const std::string& folder, const std::string& name, int depth,
                         const std::string& fileName = "", const std::string& content = "");

// Removes a tree of any depth (also past PATH_MAX).
void RemoveTree(const std::string& path);

// One entry of a tree as lstat and readlink see it.
struct EntryState {
  char type = '?';      // 'f' file, 'd' folder, 'l' link, 'p' FIFO, 's' socket, 'c'/'b' device
  unsigned mode = 0;    // permission bits
  std::string content;  // a file's bytes, a link's target
  unsigned long long inode = 0;
  bool operator==(const EntryState&) const = default;
};
using TreeState = std::map<std::string, EntryState>;  // relative path -> state

// Every entry below root (links are recorded, not followed).
TreeState Snapshot(const std::string& root);

// A readable account of how two snapshots differ ("" when they are equal).
std::string Differences(const TreeState& before, const TreeState& after);

using testsupport::Lines;

// The window's inputs for a run of a/ against b/ into out.txt, every file
// type, subfolders as asked.
compare::CompareInputs FolderInputs(bool subFolders);

// Runs the core's Compare with inputs in the working folder (Def1.txt the
// default output name, *.txt files as text) through a host that shows
// nothing, and gives the report newest first, one line per entry, as the
// command line prints it.
std::string RunThroughCore(const compare::CompareInputs& inputs, compare::PairComparer& comparer);

}  // namespace veltrane::reliability
