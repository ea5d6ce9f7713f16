/*
 * Carries the window's control values into a compare run and turns its outcome into messages for
 * the user. PreparePlaces comes first: it completes the place boxes and returns the problems that
 * keep a run from starting. RunFromControls then converts the controls with RunInputs, runs the
 * comparison on the settings and run state held in module, and has RunMessages word the result.
 */
#include "forms/RunInputs.h"

#include "compare/PairComparer.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "text/TextHelpers.h"

namespace veltrane::forms {

compare::CompareInputs RunInputs(const Form1Controls& controls) {
  compare::CompareInputs inputs;
  inputs.place1 = controls.text1[0];
  inputs.place2 = controls.text1[1];
  inputs.outputBox = controls.text1[2];
  inputs.fileTypes = controls.combo1;
  inputs.ignoreCase = controls.check4[0];
  inputs.ignoreSpace = controls.check4[1];
  inputs.ignoreComment = controls.check4[2];
  inputs.commentMarker = controls.text3;
  inputs.subFolder = controls.check4[3];
  inputs.binary = controls.check4[4];
  inputs.text = controls.check4[5];
  inputs.sameLineText = controls.text4;
  inputs.newFiles = controls.check5;
  // Each call takes the first token off rest and leaves the remainder in it, so one string is both
  // input and output. The first empty token ends the loop, so an empty box adds no pattern.
  for (std::string rest = controls.text5, pattern = text::SplitFirstToken(rest, rest); !pattern.empty();
       pattern = text::SplitFirstToken(rest, rest))
    inputs.exclusions.push_back(pattern);
  return inputs;
}

std::vector<std::string> PreparePlaces(Form1Controls& controls) {
  static constexpr const char* kLabels[] = {"Compare File 1", "Compare File 2"};
  std::vector<std::string> problems;
  if (controls.text1[0].empty()) return problems;  // the run asks to select a file
  for (std::size_t i = 0; i < 2; ++i) {
    std::string& place = controls.text1[i];
    if (place.empty()) continue;
    // Has to come before the checks below: the separator added here is what sends a folder on to
    // the listing check.
    if (!platform::EndsWithSeparator(place) && platform::FolderExists(place)) place += platform::kSeparator;
    const std::string named = std::string(kLabels[i]) + " " + place + ": ";
    if (!platform::FileExists(place) && !platform::FolderExists(place)) {
      problems.push_back(named + "there is no such file or folder");
    } else if (platform::EndsWithSeparator(place)) {
      if (const platform::Status listed = platform::CheckFolderListable(place); !listed.ok())
        problems.push_back(named + "cannot list the folder: " + listed.description);
    }
  }
  return problems;
}

std::vector<std::string> RunMessages(const compare::CompareOutcome& outcome) {
  std::vector<std::string> messages;
  // Output faults are told only for a completed run, a replaced output file for every kind of
  // outcome.
  if (outcome.kind == compare::CompareOutcome::Kind::Completed && outcome.outputFaults > 0)
    messages.push_back("The details of " + std::to_string(outcome.outputFaults) +
                       " pairs could not be written to the output file " + outcome.outputPath + ".");
  if (outcome.outputReplaced) messages.push_back(outcome.message);
  return messages;
}

RunResult RunFromControls(const Form1Controls& controls, Module1& module, compare::CommandHost& host,
                          compare::PairWaiter& waiter) {
  const compare::CompareEnvironment environment{module.Settings.OutputFileName, module.Settings.Extensions,
                                                module.DroppedPaths[0]};
  compare::EngineComparer engine;
  // Declared after engine, so it is destroyed first, while the engine it was given still exists.
  compare::BackgroundComparer comparer(engine, waiter, module.RunState.StopRequested);
  RunResult result;
  result.outcome = compare::RunCompare(RunInputs(controls), environment, module.RunState, host, comparer);
  result.messages = RunMessages(result.outcome);
  return result;
}

}  // namespace veltrane::forms
