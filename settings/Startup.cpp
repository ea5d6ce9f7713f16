#include "settings/Startup.h"

#include "platform/FileSystem.h"
#include "settings/Config.h"

namespace veltrane::settings {

StartupSettings LoadStartupSettings(const std::string& configFileName, const std::string& defaultDrive,
                                    platform::MessageBox& box) {
  StartupSettings result;
  Settings& s = result.settings;
  result.configError = GetConfig(configFileName, s, box);
  if (result.configError != 0) {
    result.configUnreadable = true;
    result.configMissing = result.configError == static_cast<std::int32_t>(ConfigError::FileNotFound);
    // Whatever the reader stored before it failed is replaced.
    s.ViewerPath = kDefaultViewer;
    s.OutputDrive = defaultDrive;
    s.OutputFileName = kDefaultOutputFileName;
    s.Extensions.Assign({"txt", "csv"});
    return result;
  }
  if (s.ViewerPath.empty()) s.ViewerPath = kDefaultViewer;
  if (s.OutputDrive.empty()) s.OutputDrive = defaultDrive;
  if (s.OutputFileName.empty()) s.OutputFileName = s.OutputDrive + kDefaultOutputFileName;
  return result;
}

StartupSettings LoadStartupSettings(platform::MessageBox& box) {
  return LoadStartupSettings(kConfigFileName, DefaultOutputDrive(), box);
}

std::string DefaultOutputDrive() { return platform::DefaultDriveRoot(); }

}  // namespace veltrane::settings
