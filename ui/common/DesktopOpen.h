#pragma once
// Opening a file or a folder with the program the desktop chooses for it
// (xdg-open's choice on Linux, the shell's on Windows).
#include <functional>
#include <string>

namespace veltrane::ui {

// Hands path to the desktop; false when it did not take it (nothing is
// set up to open such files). Returns at once: the program runs apart.
bool OpenWithDesktop(const std::string& path);

// What opens a path: OpenWithDesktop, or a stand-in that notes the paths.
using PathOpener = std::function<bool(const std::string& path)>;

}  // namespace veltrane::ui
