#include "compare/CompareCommand.h"

#include "compare/Walk.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"
#include "platform/Path.h"
#include "text/TextHelpers.h"

namespace veltrane::compare {

using platform::EndsWithSeparator;

std::string BuildOptionString(const CompareInputs& inputs) {
  std::string ignore;
  if (inputs.ignoreCase) ignore += 'u';
  if (inputs.ignoreSpace) ignore += 's';
  if (inputs.ignoreComment) ignore += 'c' + inputs.commentMarker;
  if (inputs.text) return 't' + ignore;
  if (inputs.binary) return "b";
  return ignore;
}

std::string ExclusionProblem(const std::string& pattern) {
  if (pattern.empty()) return "An empty exclusion pattern matches no name.";
  if (platform::HoldsSeparator(pattern))
    return "The exclusion pattern " + pattern +
           " holds a folder separator: an exclusion matches the names of files and folders, "
           "such as *.o or build.";
  return {};
}

int ReadSameLineCount(const std::string& text) {
  const int count = text::RoundToInt16(text::ReadLeadingNumber(text::TrimBlanks(text)));
  return count == 0 ? 7 : count;
}

std::string ResolveOutputPath(const std::string& outputBox, const std::string& outputFileName,
                              const std::string& droppedPath0) {
  if (!outputBox.empty()) return EndsWithSeparator(outputBox) ? outputBox + outputFileName : outputBox;
  if (droppedPath0.empty()) return outputFileName;
  // A dropped folder comes without its separator; a dropped file stands for
  // its folder.
  if (platform::FolderExists(droppedPath0)) return platform::JoinPath(droppedPath0, outputFileName);
  return std::string(platform::FolderPart(droppedPath0)) + outputFileName;
}

CompareOutcome RunCompare(const CompareInputs& typed, const CompareEnvironment& environment, RunState& state,
                          CommandHost& host, PairComparer& comparer) {
  // Where the system takes "/" as a separator too, places typed with it
  // still name folders, and reports show the system's own separator.
  CompareInputs inputs = typed;
  inputs.place1 = platform::NativeSeparators(typed.place1);
  inputs.place2 = platform::NativeSeparators(typed.place2);
  inputs.outputBox = platform::NativeSeparators(typed.outputBox);
  CompareOutcome outcome;
  host.ClearReportBox();
  const int sameLineCount = ReadSameLineCount(inputs.sameLineText);
  state.Reset();

  if (inputs.place1.empty() || inputs.place2.empty()) {
    host.Messages().Show("Select File", "");
    outcome.kind = CompareOutcome::Kind::SelectFile;
    return outcome;
  }

  outcome.outputPath = ResolveOutputPath(inputs.outputBox, environment.outputFileName, environment.droppedPath0);
  auto refuse = [&](CompareOutcome::Kind kind, std::string message) {
    outcome.kind = kind;
    outcome.message = std::move(message);
    host.Messages().Show(outcome.message, "");
    return outcome;
  };
  // A first place that is not a folder is one file: one walk, no pattern.
  std::string patterns = EndsWithSeparator(inputs.place1) ? inputs.fileTypes : std::string();
  // A pattern is matched against the names of one folder; with a separator
  // it could match none, and its pairs would name files that are not there.
  for (std::string rest = patterns, pattern = text::SplitFirstToken(rest, rest); !pattern.empty();
       pattern = text::SplitFirstToken(rest, rest))
    if (platform::HoldsSeparator(pattern))
      return refuse(CompareOutcome::Kind::PatternHoldsSeparator,
                    "The file type pattern " + pattern +
                        " holds a folder separator: a pattern matches the names of "
                        "files in a folder. Choose names only, such as *.txt.");
  for (const std::string& exclusion : inputs.exclusions)
    if (std::string problem = ExclusionProblem(exclusion); !problem.empty())
      return refuse(CompareOutcome::Kind::ExclusionInvalid, std::move(problem));
  if (std::string conflict = OutputConflict(inputs, outcome.outputPath); !conflict.empty())
    return refuse(CompareOutcome::Kind::OutputIsCompared, std::move(conflict));
  // The old output goes (appending to it would mix two runs in one file);
  // the new one is held for the whole run.
  platform::RunOutput output = platform::RunOutput::Prepare(outcome.outputPath);
  using OutputKind = platform::RunOutput::Kind;
  if (output.kind() == OutputKind::NotDeletable)
    return refuse(CompareOutcome::Kind::OutputNotDeletable,
                  "Cannot delete the output file " + outcome.outputPath + ": " + output.Problem().description);
  if (output.kind() == OutputKind::InUse)
    return refuse(CompareOutcome::Kind::OutputInUse,
                  "The output file " + outcome.outputPath + " is in use by another run; nothing was deleted.");
  BindEngineOutput(outcome.outputPath, output.Descriptor());

  host.SetInputsEnabled(false);
  const std::string options = BuildOptionString(inputs);
  state.SubFolderMode = inputs.subFolder;
  state.Setup = {inputs.place1, inputs.place2, options, sameLineCount, environment.extensions};
  const int faultsBefore = EngineOutputFaults();

  WalkContext context{state, environment.extensions, host, comparer, {inputs.exclusions, inputs.newFiles}};
  while (true) {
    const std::string pattern = text::SplitFirstToken(patterns, patterns);
    if (EndsWithSeparator(inputs.place1) && pattern.empty()) break;
    CompareFolder(context, inputs.place1, inputs.place2, pattern, outcome.outputPath, options, sameLineCount);
    host.ProcessEvents();
    if (pattern.empty() || state.StopRequested != 0) break;
  }

  if (EndsWithSeparator(inputs.place1)) outcome.firstFolderListing = platform::CheckFolderListable(inputs.place1);
  ReleaseEngineOutput(outcome.outputPath);
  host.PutSummaryOnTop(SummaryLine(state.PairCount));
  host.SetInputsEnabled(true);
  outcome.pairCount = state.PairCount;
  outcome.outputFaults = EngineOutputFaults() - faultsBefore;
  if (!output.StillInPlace()) {
    outcome.outputReplaced = true;
    outcome.message = OutputReplacedMessage(outcome.outputPath);
  }
  return outcome;
}

namespace {

// Whether the output path and a place named as one file are one entry: one
// file (also under two names), or one name in one folder (so also when
// neither exists yet, or one is a dangling link).
bool SameEntry(const std::string& output, const std::string& place) {
  const platform::FileIdentity outputFile = platform::IdentityOf(output, false);
  const platform::FileIdentity placeFile = platform::IdentityOf(place);
  if (outputFile.exists && outputFile == placeFile) return true;
  auto folderOf = [](const std::string& path) {
    const std::string folder(platform::FolderPart(path));
    return platform::IdentityOf(folder.empty() ? "." : folder);
  };
  const platform::FileIdentity folder = folderOf(output);
  return folder.exists && platform::FileNamePart(output) == platform::FileNamePart(place) && folder == folderOf(place);
}

}  // namespace

namespace {

// Why a file written at path (what names it: "The output file") would meet
// the places of the run.
std::string PlaceConflict(const CompareInputs& inputs, const std::string& path, const std::string& what) {
  const std::string advice = " Choose another " + what.substr(4) + ".";
  for (const std::string* place : {&inputs.place1, &inputs.place2})
    if (!EndsWithSeparator(*place) && SameEntry(path, *place))
      return what + " " + path + " is the compared file " + *place + "." + advice;
  if (EndsWithSeparator(inputs.place2)) {
    const std::string folder(platform::FolderPart(path));
    if (platform::FolderLiesWithin(folder, platform::IdentityOf(inputs.place2), inputs.subFolder))
      return what + " " + path + " lies in the second folder " + inputs.place2 + ", whose files are compared." + advice;
  }
  return {};
}

}  // namespace

std::string OutputConflict(const CompareInputs& inputs, const std::string& outputPath) {
  return PlaceConflict(inputs, outputPath, "The output file");
}

std::string ReportConflict(const CompareInputs& inputs, const std::string& outputPath, const std::string& reportPath) {
  if (SameEntry(reportPath, outputPath))
    return "The report file " + reportPath + " is the output file it is made of. Choose another report file.";
  return PlaceConflict(inputs, reportPath, "The report file");
}

std::string OutputReplacedMessage(const std::string& outputPath) {
  return "The output file " + outputPath +
         " was moved or replaced during the run: the details of this run are not in the file of that name.";
}

void StopCommand(RunState& state, bool compareEnabled, CommandHost& host) {
  if (state.StopRequested == 1 && compareEnabled) {
    host.ClearReportBox();
    state.StopRequested = 0;
  } else {
    state.StopRequested = 1;
  }
}

}  // namespace veltrane::compare
