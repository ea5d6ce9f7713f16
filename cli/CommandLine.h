#pragma once
// Options of veltrane-cli, each standing for a control of the main window,
// and the options of the console output (quiet, colour).
#include <string>
#include <vector>

#include "cli/ReportColour.h"
#include "compare/CompareCommand.h"

namespace veltrane::cli {

struct CommandLine {
  compare::CompareInputs inputs;
  bool outputGiven = false;
  bool quiet = false;  // nothing on stdout, no count line; errors still on stderr
  ColourWhen colour = ColourWhen::Auto;
  std::vector<std::string> exclusionFiles;  // --exclude-from, read by ReadExclusionFiles
  std::string htmlReport;                   // --html: the report of the output file, written after the run
  bool help = false;
  bool version = false;
  std::string error;  // non-empty when the arguments are wrong
};

// Parses argv[1..] in the way of getopt_long: short options may be grouped
// ("-ri"), a short option's value may follow it directly ("-oout.txt") or as
// the next argument, a long option may be abbreviated while the abbreviation
// is unambiguous, "--" ends the options and "-" is an operand. Options and
// operands may come in any order. The inputs start as the window's initial
// control values.
//
// Uses the process-wide getopt state, so it must not run on two threads at once.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Adds the patterns of line.exclusionFiles (one a line, CR LF or LF, empty
// lines passed over) to line.inputs.exclusions. Returns "" or what could not
// be read.
std::string ReadExclusionFiles(CommandLine& line);

// The --help text.
std::string HelpText();

// One line naming the usage, for wrong arguments.
std::string UsageLine();

}  // namespace veltrane::cli
