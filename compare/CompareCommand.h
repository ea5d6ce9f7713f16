#pragma once
// The Compare and Stop commands: a whole run from the inputs the window (or
// the command line) holds.
#include <cstdint>
#include <string>
#include <vector>

#include "compare/PairComparer.h"
#include "compare/RunHost.h"
#include "compare/RunState.h"
#include "platform/Status.h"
#include "settings/TextExtensions.h"

namespace veltrane::compare {

// The controls that a run reads, as texts and check marks.
struct CompareInputs {
  std::string place1;          // "Compare File 1"
  std::string place2;          // "Compare File 2"
  std::string outputBox;       // "Output File"
  std::string fileTypes;       // "File Type": patterns separated by blanks
  bool ignoreCase = false;     // adds "u"
  bool ignoreSpace = false;    // adds "s"
  bool ignoreComment = false;  // adds "c" and the marker
  std::string commentMarker = "/";
  bool subFolder = false;
  bool binary = false;  // "Binary Comp": forced binary, "b"
  bool text = false;    // "Text Comp": forced text, "t" (wins over binary)
  std::string sameLineText = "7";
  // Also the files of the second place without a namesake in the first
  // (and, with subFolder, the folders only there), each as a "File1 Open
  // Err." line; the records of one-sided pairs then hold the whole file.
  bool newFiles = false;
  // Names left out of the walk, on both sides: a file or folder whose name
  // matches one of these patterns ("*" and "?", as "File Type" matches) is
  // not compared, and a folder left out is not walked.
  std::vector<std::string> exclusions;
};

// What the run needs from the settings and the shared state.
struct CompareEnvironment {
  const std::string& outputFileName;           // Settings.OutputFileName
  const settings::TextExtensions& extensions;  // Settings.TextExtensions
  const std::string& droppedPath0;             // DroppedPaths entry 0
};

struct CompareOutcome {
  enum class Kind {
    Completed,              // the run went through (maybe stopped early)
    SelectFile,             // a place was empty: "Select File" was shown
    OutputNotDeletable,     // the old output file could not be deleted; no run
    OutputIsCompared,       // the output path is a compared file or lies in the second folder; no run
    OutputInUse,            // another run holds the output file; nothing deleted, no run
    PatternHoldsSeparator,  // a "File Type" pattern names a path, not names; no run
    ExclusionInvalid,       // an exclusion pattern is empty or holds a separator; no run
  };
  Kind kind = Kind::Completed;
  long long pairCount = 0;
  std::string outputPath;
  int outputFaults = 0;         // accounts the engine could not write in this run
  bool outputReplaced = false;  // the output file was moved or replaced during the run
  // For a first folder: whether it could be listed, asked while the run
  // still holds its files open (a descriptor limit then bites as in the walk).
  platform::Status firstFolderListing;
  std::string message;  // for a run refused or an output replaced: what and why
};

// "t" + ignore letters, or "b", or the ignore letters alone.
std::string BuildOptionString(const CompareInputs& inputs);

// The "Same Line" text read as a number, rounded half to even and clamped to
// 16 bits; 0 becomes 7.
int ReadSameLineCount(const std::string& text);

// Why an exclusion pattern cannot serve, or "" when it can: it must be a
// name pattern, not empty and without a folder separator, so that it never
// reaches outside the places.
std::string ExclusionProblem(const std::string& pattern);

// The output path from the "Output File" box: the box text, with
// OutputFileName appended when it ends with the separator. An empty box uses
// the folder of DroppedPaths entry 0 (the folder itself, or a file's folder)
// followed by OutputFileName, or OutputFileName alone when nothing was
// dropped.
std::string ResolveOutputPath(const std::string& outputBox, const std::string& outputFileName,
                              const std::string& droppedPath0);

// Why the output path cannot serve a run with these places, or "" when it
// can: it is one of the places named as one file, or lies in the second
// folder (at any depth with subfolders), whose files would be deleted or
// compared while written. Decided by the files' identities, not by spelling.
std::string OutputConflict(const CompareInputs& inputs, const std::string& outputPath);

// Why a report of the run's output file (written after the run) cannot be
// written at reportPath, or "" when it can: the same rule as for the output
// path, and it must not be the output file itself.
std::string ReportConflict(const CompareInputs& inputs, const std::string& outputPath, const std::string& reportPath);

// The message shown when the output file was moved or replaced during a run.
std::string OutputReplacedMessage(const std::string& outputPath);

// The Compare command, start to end.
CompareOutcome RunCompare(const CompareInputs& inputs, const CompareEnvironment& environment, RunState& state,
                          CommandHost& host, PairComparer& comparer);

// The Stop command. compareEnabled tells whether the Compare button is
// enabled, that is whether no run is going on.
void StopCommand(RunState& state, bool compareEnabled, CommandHost& host);

}  // namespace veltrane::compare
