#pragma once
// A real comparison run for the follow-up tests: the real walk and engine on
// a temporary tree, the report box kept as the main window keeps it.
#include <string>

#include "RecordingHost.h"
#include "compare/CompareCommand.h"
#include "settings/TextExtensions.h"

namespace veltrane::compare {

struct FollowUpRun {
  explicit FollowUpRun(RunState& runState) : state(runState), host(runState) {}

  // Compares place1 with place2 ("*.*", subfolders when sub, the second
  // place's own files too when newFiles), the details going to output.
  CompareOutcome Run(const std::string& place1, const std::string& place2, const std::string& output, bool sub = false,
                     bool newFiles = false) {
    CompareInputs inputs;
    inputs.place1 = place1;
    inputs.place2 = place2;
    inputs.outputBox = output;
    inputs.fileTypes = "*.*";
    inputs.subFolder = sub;
    inputs.newFiles = newFiles;
    const CompareEnvironment environment{outputFileName, extensions, dropped};
    return RunCompare(inputs, environment, state, host, comparer);
  }

  RunState& state;
  RecordingHost host;
  EngineComparer comparer;
  settings::TextExtensions extensions;
  std::string outputFileName = "Def1.txt";
  std::string dropped;
};

}  // namespace veltrane::compare
