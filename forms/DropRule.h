#pragma once
// What a drop of files onto a path box does. Every box that takes drops
// uses the first dropped path; the others are ignored.
#include <cstddef>
#include <string>

#include "forms/Module1.h"

namespace veltrane::forms {

// What a path box shows for a dropped path: the path as dropped when it
// names an existing file, else the path taken for a folder, with the
// separator appended (a folder run wants one).
std::string PathBoxAfterDrop(const std::string& dropped);

// A drop onto the main window's path box index (0 to 2), or onto the copy
// dialog's destination box (index 0): the path is kept, as dropped, in
// DroppedPaths[index], and the box shows PathBoxAfterDrop.
std::string DropOnPathBox(Module1& module, std::size_t index, const std::string& dropped);

// What a Text1 box of the configuration dialog shows after a drop: "" when
// the path names no existing file; else " " + the path, for the Add/Remove
// box (index 0) only its name after the last separator. No setting changes.
std::string ConfigBoxAfterDrop(int index, const std::string& dropped);

}  // namespace veltrane::forms
