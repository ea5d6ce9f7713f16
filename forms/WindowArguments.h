#pragma once
// The window program's command line: the places to fill in, and whether to
// start the run at once.
#include <string>
#include <vector>

namespace veltrane::forms {

struct WindowArguments {
  // At most two: "Compare File 1", then "Compare File 2". An existing folder
  // named without its separator gets it, as a drop gives it.
  std::vector<std::string> places;
  bool compare = false;  // --compare: press Compare once the window is up
  bool help = false;     // --help: print kWindowUsage and end
  std::string problem;   // a wrong command line: what is wrong; nothing else is set
};

inline constexpr const char* kWindowUsage =
    "Usage: veltrane [--compare] [PLACE1 [PLACE2]]\n"
    "Opens the window with the places named filled in; --compare starts the run at once.\n"
    "The command line without a window is veltrane-cli.\n";

// Reads the arguments after the program's name (the windowing toolkit's own
// already taken out). "--" ends the options: what follows is a place even
// when it begins with "-".
WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments);

}  // namespace veltrane::forms
