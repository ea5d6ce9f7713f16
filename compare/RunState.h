#pragma once
// The state of the current or last comparison run. One instance per program,
// reset at the start of every run, read by the follow-up dialogs afterwards.
#include "compare/RunReport.h"

namespace veltrane::compare {

struct RunState {
  RunReport Report;            // ReportText: result and "No Files " lines, no summary
  long long PairCount = 0;     // pairs handed to the engine in this run
  bool SubFolderMode = false;  // descend into subfolders
  int StopRequested = 0;       // 1 once Stop is pressed

  void Reset() {
    Report.Clear();
    PairCount = 0;
    StopRequested = 0;
  }
};

}  // namespace veltrane::compare
