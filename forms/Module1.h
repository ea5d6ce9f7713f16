#pragma once
// The program's shared state: one instance, owned by Main, lent to the
// windows by reference. Touched only on the user-interface thread.
#include <array>
#include <string>

#include "compare/RunState.h"
#include "settings/Settings.h"

namespace veltrane::forms {

struct Module1 {
  settings::Settings Settings;
  compare::RunState RunState;
  // Paths as last dropped on the main window's path boxes (index = box);
  // the copy dialog's destination box writes entry 0 too.
  std::array<std::string, 4> DroppedPaths;
  std::string AppFolder;  // the folder of the running program
  int SecondSide = 0;     // the delete-same dialog offers the second paths when not 0
};

}  // namespace veltrane::forms
