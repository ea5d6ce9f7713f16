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

}  // namespace veltrane::testsupport
