#pragma once
// Runs a program of ours with its standard output on a pseudo-terminal, for
// tests of what it does only on a terminal (colour, progress).
#include <string>
#include <vector>

#include "RunProgram.h"

namespace veltrane::testsupport {

struct TerminalRun {
  std::string workingDir;                // the current folder when empty
  bool stderrOnTerminal = false;         // otherwise stderr goes to a pipe
  std::vector<std::string> environment;  // "NAME=VALUE" sets, "NAME" unsets
};

// False where no pseudo-terminal can be opened (a container without
// /dev/pts); tests that need one skip there.
bool TerminalsAvailable();

// The terminal is in raw mode, so out holds the bytes exactly as written
// (no CR added before LF). With stderrOnTerminal, out holds both streams as
// they came and err stays empty. Standard input is /dev/null.
ProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const TerminalRun& run = {});

}  // namespace veltrane::testsupport
