#pragma once
// Which program shows the output file, and with which arguments: for the
// main window's double-click on the Output File box and for "Show Details".
// The program is started without a shell, so every argument stays one
// argument; none can be taken for an option.
#include <functional>
#include <string>
#include <vector>

#include "compare/CompareCommand.h"
#include "forms/Module1.h"
#include "platform/Status.h"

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
// before the file, any other program the file as an operand. The viewer of
// this system is told runFolder, the folder the run was started from, when
// it is given (--base): the records' relative paths are read from there.
ViewerCommand OutputFileViewer(const std::string& configured, const std::string& outputFile,
                               const std::string& runFolder = {});

// The viewer at the record of one pair. Only the viewer of this system
// goes to a pair: the configured viewer when it is that one, else the one
// installed in programFolder; without it, the configured viewer shows the
// output file (OutputFileViewer). A configured viewer that is not there is
// never replaced by another program: the problem names it.
ViewerCommand PairViewer(const std::string& configured, const std::string& programFolder, const std::string& outputFile,
                         const std::string& path1, const std::string& path2, const std::string& runFolder = {},
                         const std::string& runOptions = {});

// The output file the main window's Output File box names now, as a run
// resolves it: a folder gets the configured file name, an empty box the
// folder last dropped on "Compare File 1".
std::string OutputFileNamed(const Module1& module, const std::string& outputBoxText);

// The double-click on the Output File box: the viewer of the file it names.
// This and DetailsViewer hand the viewer the current folder, which a run of
// the window resolves relative paths against.
ViewerCommand OutputBoxViewer(const Module1& module, const std::string& outputBoxText);

// "Show Details" on a report line: the viewer at that pair's record, in
// the output file of the run that made the report (lastRunOutput), or
// before any run the one the box names.
// runOptions: the ignore letters of the run that made the report ("u",
// "s"), for what the viewer counts as a changed word (--options).
ViewerCommand DetailsViewer(const Module1& module, const std::string& lastRunOutput, const std::string& outputBoxText,
                            const std::string& programFolder, const std::string& path1, const std::string& path2,
                            const std::string& runOptions = {});

// The ignore letters of a run of these inputs, as the viewer's --options
// takes them: "u" ignore case, "s" ignore blanks.
std::string WordOptionsOf(const compare::CompareInputs& inputs);

// Starts a program detached, without a shell (platform::StartDetached).
using ProgramStarter =
    std::function<platform::Status(const std::string& program, const std::vector<std::string>& args)>;

// Starts command with start, once the output file holds every pair reported
// so far. Returns "" when it started, else the message for the user: the
// command's problem (then nothing is started), or why the start failed.
std::string StartViewer(const ViewerCommand& command, const ProgramStarter& start);

}  // namespace veltrane::forms
