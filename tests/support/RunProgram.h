#pragma once
// Runs a program of ours as a child process, for end-to-end tests.
#include <string>
#include <vector>

namespace veltrane::testsupport {

struct ProgramResult {
  int exitStatus = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// Runs program with args in folder workingDir (the current folder when
// empty), with standard input from /dev/null. stdoutPath, when given,
// receives standard output instead of the pipe (e.g. "/dev/full").
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = "", const std::string& stdoutPath = "");

#if !defined(_WIN32)
// Reads the child's two outputs (outFd, errFd; -1 for none) into out and err
// until each is closed or fails to read (a terminal's master reads EIO once
// the last writer has closed), closes them, and waits for the child.
ProgramResult CollectUntilExit(int pid, int outFd, int errFd);
#endif

}  // namespace veltrane::testsupport
