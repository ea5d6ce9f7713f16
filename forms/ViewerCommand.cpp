/*
 * Chooses the program and arguments that show the output file, then starts it. OutputFileViewer
 * opens the file as a whole; PairViewer goes to one pair and falls back on OutputFileViewer when
 * it finds no viewer that can do so. OutputBoxViewer and DetailsViewer feed these two from the
 * settings, the current folder and the output path. A refusal travels as a ViewerCommand with only
 * problem set, which StartViewer returns as its message.
 */
#include "forms/ViewerCommand.h"

#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "settings/Startup.h"

namespace veltrane::forms {

namespace {

// Compares the name part alone, so the viewer counts as this system's own in whatever folder it
// lies, and then gets the option arguments.
bool IsOwnViewer(const std::string& program) {
  return platform::FileNamePart(program) == platform::ProgramFileName(settings::kViewerProgram);
}

// Why the configured viewer cannot be started, or "" when it can be tried.
std::string MissingViewer(const std::string& configured) {
  // An empty setting is no problem here: the callers choose another program for it.
  if (configured.empty() || platform::ProgramExists(configured)) return {};
  return "Cannot start the viewer " + configured + ": there is no such program";
}

ViewerCommand Refused(std::string problem) {
  ViewerCommand command;
  command.problem = std::move(problem);
  return command;
}

}  // namespace

std::string AsOperand(const std::string& path) {
  // Only the first character matters: "-a.txt" becomes "./-a.txt" where the separator is "/",
  // while "b-a.txt" stays as it is. The test for empty comes first, and an empty path is returned
  // unchanged.
  if (path.empty() || path[0] != '-') return path;
  return std::string(".") + platform::kSeparator + path;
}

ViewerCommand OutputFileViewer(const std::string& configured, const std::string& outputFile,
                               const std::string& runFolder) {
  if (outputFile.empty()) return Refused("No output file is named.");
  if (std::string missing = MissingViewer(configured); !missing.empty()) return Refused(std::move(missing));
  // The fallback is started as it is: when it cannot start, that says so.
  ViewerCommand command;
  command.program = configured.empty() ? std::string(settings::kDefaultViewer) : configured;
  if (IsOwnViewer(command.program)) {
    if (!runFolder.empty()) command.args = {"--base", runFolder};
    // Appended after --base, because whatever follows "--" is no longer read as an option.
    command.args.insert(command.args.end(), {"--", outputFile});
  } else
    command.args = {AsOperand(outputFile)};
  return command;
}

ViewerCommand PairViewer(const std::string& configured, const std::string& programFolder, const std::string& outputFile,
                         const std::string& path1, const std::string& path2, const std::string& runFolder,
                         const std::string& runOptions) {
  if (outputFile.empty()) return Refused("No output file is named.");
  if (std::string missing = MissingViewer(configured); !missing.empty()) return Refused(std::move(missing));
  std::string program = configured;
  if (!IsOwnViewer(program)) {
    // The folder and the name are joined as they are, so programFolder has to end with a
    // separator.
    const std::string installed = programFolder + platform::ProgramFileName(settings::kViewerProgram);
    // An empty programFolder would leave a bare file name, looked up in the current folder, so it
    // counts as not installed.
    if (programFolder.empty() || !platform::FileExists(installed))
      return OutputFileViewer(configured, outputFile, runFolder);
    program = installed;
  }
  // The pair's paths are taken by --pair whatever they begin with.
  ViewerCommand command;
  command.program = program;
  command.args = {"--pair", path1, path2};
  if (!runFolder.empty()) command.args.insert(command.args.end(), {"--base", runFolder});
  if (!runOptions.empty()) command.args.insert(command.args.end(), {"--options", runOptions});
  command.args.insert(command.args.end(), {"--", outputFile});
  return command;
}

std::string OutputFileNamed(const Module1& module, const std::string& outputBoxText) {
  return compare::ResolveOutputPath(platform::NativeSeparators(outputBoxText), module.Settings.OutputFileName,
                                    module.DroppedPaths[0]);
}

ViewerCommand OutputBoxViewer(const Module1& module, const std::string& outputBoxText) {
  return OutputFileViewer(module.Settings.ViewerPath, OutputFileNamed(module, outputBoxText),
                          platform::CurrentFolder());
}

ViewerCommand DetailsViewer(const Module1& module, const std::string& lastRunOutput, const std::string& outputBoxText,
                            const std::string& programFolder, const std::string& path1, const std::string& path2,
                            const std::string& runOptions) {
  // The last run's file goes first because the box may have been edited since that run, and the
  // pair's record is in the file the run wrote.
  const std::string output = !lastRunOutput.empty() ? lastRunOutput : OutputFileNamed(module, outputBoxText);
  return PairViewer(module.Settings.ViewerPath, programFolder, output, path1, path2, platform::CurrentFolder(),
                    runOptions);
}

std::string WordOptionsOf(const compare::CompareInputs& inputs) {
  std::string letters;
  // The order is fixed: with both set the result is "us", with neither it is empty and PairViewer
  // leaves out --options.
  if (inputs.ignoreCase) letters += 'u';
  if (inputs.ignoreSpace) letters += 's';
  return letters;
}

std::string StartViewer(const ViewerCommand& command, const ProgramStarter& start) {
  if (!command.problem.empty()) return command.problem;
  compare::WriteGatheredRecords();  // a viewer opened during a run sees every pair reported so far
  const platform::Status started = start(command.program, command.args);
  if (started.ok()) return {};
  return "Cannot start the viewer " + command.program + ": " + started.description;
}

}  // namespace veltrane::forms
