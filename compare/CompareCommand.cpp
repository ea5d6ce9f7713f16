#include "compare/CompareCommand.h"

#include "compare/Walk.h"
#include "platform/FileSystem.h"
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

CompareOutcome RunCompare(const CompareInputs& inputs, const CompareEnvironment& environment, RunState& state,
                          CommandHost& host, PairComparer& comparer) {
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
  if (platform::FileExists(outcome.outputPath)) {
    // Appending to the old details would mix two runs in one file.
    const platform::Status deleted = platform::DeleteFile(outcome.outputPath);
    if (!deleted.ok()) {
      outcome.kind = CompareOutcome::Kind::OutputNotDeletable;
      outcome.message = "Cannot delete the output file " + outcome.outputPath + ": " + deleted.description;
      host.Messages().Show(outcome.message, "");
      return outcome;
    }
  }

  // A first place that is not a folder is one file: one walk, no pattern.
  std::string patterns = EndsWithSeparator(inputs.place1) ? inputs.fileTypes : std::string();

  host.SetInputsEnabled(false);
  const std::string options = BuildOptionString(inputs);
  state.SubFolderMode = inputs.subFolder;
  const int faultsBefore = EngineOutputFaults();

  WalkContext context{state, environment.extensions, host, comparer};
  while (true) {
    const std::string pattern = text::SplitFirstToken(patterns, patterns);
    if (EndsWithSeparator(inputs.place1) && pattern.empty()) break;
    CompareFolder(context, inputs.place1, inputs.place2, pattern, outcome.outputPath, options, sameLineCount);
    host.ProcessEvents();
    if (pattern.empty() || state.StopRequested != 0) break;
  }

  host.PutSummaryOnTop(SummaryLine(state.PairCount));
  host.SetInputsEnabled(true);
  outcome.pairCount = state.PairCount;
  outcome.outputFaults = EngineOutputFaults() - faultsBefore;
  return outcome;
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
