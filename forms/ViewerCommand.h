#pragma once
// Which program shows the output file, and with which arguments: for the
// main window's double-click on the Output File box and for "Show Details".
// The program is started without a shell, so every argument stays one
// argument; none can be taken for an option.
#include <string>
#include <vector>

namespace veltrane::forms {

struct ViewerCommand {
  std::string program;  // "" when no viewer can be started
  std::vector<std::string> args;
  std::string problem;  // then: why, naming the viewer
};

// path as an operand that no program takes for an option: a relative path
// that begins with "-" gets "./" (".\" on Windows) in front.
std::string AsOperand(const std::string& path);

// The viewer of the output file: the configured one (the setting
// ViewerPath), which must name a program that is there, or the fallback
// viewer when none is configured. The viewer of this system gets "--"
// before the file, any other program the file as an operand.
ViewerCommand OutputFileViewer(const std::string& configured, const std::string& outputFile);

// The viewer at the record of one pair. Only the viewer of this system
// goes to a pair: the configured viewer when it is that one, else the one
// installed in programFolder; without it, the configured viewer shows the
// output file (OutputFileViewer). A configured viewer that is not there is
// never replaced by another program: the problem names it.
ViewerCommand PairViewer(const std::string& configured, const std::string& programFolder, const std::string& outputFile,
                         const std::string& path1, const std::string& path2);

}  // namespace veltrane::forms
