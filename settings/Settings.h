#pragma once
// The four persisted settings, kept in veltrane.cfg.
#include <string>

#include "settings/TextExtensions.h"

namespace veltrane::settings {

struct Settings {
  std::string OutputDrive;     // line 2 ("Path"): where a default output file goes
  std::string OutputFileName;  // line 3: appended to an output folder
  std::string ViewerPath;      // line 4: opens the output file
  TextExtensions Extensions;   // line 5: compared as text
};

}  // namespace veltrane::settings
