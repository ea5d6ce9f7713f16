#pragma once
// The main window's Compare: the run's inputs from the controls' values, the
// run on a thread of its own for the pairs, and what the user is told after.
#include <array>
#include <string>
#include <vector>

#include "compare/BackgroundComparer.h"
#include "compare/CompareCommand.h"
#include "compare/RunHost.h"
#include "forms/Module1.h"

namespace veltrane::forms {

// The main window's controls as a run reads them.
struct Form1Controls {
  std::array<std::string, 3> text1;  // Text1(0) "Compare File 1", Text1(1), Text1(2) "Output File"
  std::string combo1;                // "File Type"
  std::array<bool, 6> check4{};      // Ignore Case, Ignore Space, Ignore Comment, Sub Folder, Binary, Text
  std::string text3 = "/";           // the comment marker
  std::string text4 = "7";           // "Same Line"
  bool check5 = false;               // "New Files": also the files only in the second place
  std::string text5;                 // "Exclude": names left out, patterns separated by blanks
};

compare::CompareInputs RunInputs(const Form1Controls& controls);

// The places as the user named them, made ready before a run: an existing
// folder named without its separator gets it (as a drop gives it, and as the
// command line takes it), in controls.text1, so the box shows it. A place
// that is not there, or a folder that cannot be listed, is named in a
// message, for the box titled kCompareTitle, and the run is not started; an
// empty first box is left to the run, which asks for a file.
std::vector<std::string> PreparePlaces(Form1Controls& controls);

struct RunResult {
  compare::CompareOutcome outcome;
  // For the boxes titled kCompareTitle, in order.
  std::vector<std::string> messages;
};

inline constexpr const char* kCompareTitle = " Compare/Veltrane";

// The messages of a run's outcome: the details the engine could not write,
// then an output file replaced during the run.
std::vector<std::string> RunMessages(const compare::CompareOutcome& outcome);

// One run from the controls, with the settings and the shared state of
// module. The pairs are compared off the caller's thread, which waits for
// each on waiter (its events go on; Stop ends a long pair).
RunResult RunFromControls(const Form1Controls& controls, Module1& module, compare::CommandHost& host,
                          compare::PairWaiter& waiter);

}  // namespace veltrane::forms
