#pragma once
// Options of veltrane-cli, each standing for a control of the main window.
#include <string>
#include <vector>

#include "compare/CompareCommand.h"

namespace veltrane::cli {

struct CommandLine {
  compare::CompareInputs inputs;
  bool outputGiven = false;
  bool help = false;
  bool version = false;
  std::string error;  // non-empty when the arguments are wrong
};

// Parses argv[1..]. The inputs start as the window's initial control values.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string HelpText();

// One line naming the usage, for wrong arguments.
std::string UsageLine();

}  // namespace veltrane::cli
