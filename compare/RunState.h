#pragma once
// The state of the current or last comparison run. One instance per program,
// reset at the start of every run, read by the follow-up dialogs afterwards.
#include <string>
#include <vector>

#include "compare/RunReport.h"
#include "settings/TextExtensions.h"

namespace veltrane::compare {

// How the run compared: its places as named and what chose the engine's
// mode and options, so that a follow-up action can find the places again
// and compare a pair once more exactly as the run did.
struct RunSetup {
  std::string place1;  // "Compare File 1" as the run read it
  std::string place2;  // "Compare File 2"
  std::string optionText;
  int sameLineCount = 7;
  settings::TextExtensions extensions;
};

// A subfolder that could not be listed, and the system's reason.
struct UnlistedFolder {
  std::string folder;  // as in its "No Files " line
  std::string reason;
};

struct RunState {
  RunReport Report;                             // ReportText: result and "No Files " lines, no summary
  long long PairCount = 0;                      // pairs handed to the engine in this run
  bool SubFolderMode = false;                   // descend into subfolders
  int StopRequested = 0;                        // 1 once Stop is pressed
  RunSetup Setup;                               // of the current or last run
  std::vector<UnlistedFolder> UnlistedFolders;  // in the order of the walk

  void Reset() {
    Report.Clear();
    PairCount = 0;
    StopRequested = 0;
    Setup = {};
    UnlistedFolders.clear();
  }
};

}  // namespace veltrane::compare
