#pragma once
// The program veltrane-view: its command line and its event loop.
#include <string>
#include <vector>

namespace veltrane::viewer {

struct ViewerArguments {
  std::string file;
  bool pair = false;
  std::string path1, path2;
  std::string options;  // the run's option letters: what counts as a changed word
  std::string base;     // the folder the run was started from: its relative paths are read from there
  // For measurements: end after the first paint of a record, or once the
  // file is read and the record scanned; print how long that took.
  enum class ExitAfter { Never, FirstPaint, Loaded } exitAfter = ExitAfter::Never;
  std::string grab;  // with Loaded: the window's picture goes to this PNG file
  // With Loaded: then filters the list by this name text, and prints how
  // long that took and the longest wait for events meanwhile.
  std::string measureFilter;
  bool help = false, version = false;
  std::string error;  // what is wrong with the command line
};

// args without the program's name, as bytes (paths are taken byte for byte).
ViewerArguments ParseViewerArguments(const std::vector<std::string>& args);

// The whole program.
int ViewerMain(int argc, char** argv);

}  // namespace veltrane::viewer
