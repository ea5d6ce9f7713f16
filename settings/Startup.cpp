/*
 * Produces the settings a program starts with by reading the configuration and filling gaps with
 * defaults. A failed read replaces all four settings, while a successful one fills only empty
 * values and leaves the extension list alone.
 */
#include "settings/Startup.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "settings/Config.h"

namespace veltrane::settings {

std::string DefaultViewer(const std::string& programFolder) {
  const std::string beside = programFolder + platform::ProgramFileName(kViewerProgram);
  // With an empty folder, beside would be a bare name looked up in the current folder, so that
  // case goes to the default.
  return !programFolder.empty() && platform::FileExists(beside) ? beside : std::string(kDefaultViewer);
}

StartupSettings LoadStartupSettings(const std::string& configFileName, const std::string& defaultDrive,
                                    platform::MessageBox& box, const std::string& defaultViewer) {
  StartupSettings result;
  Settings& s = result.settings;
  result.configError = GetConfig(configFileName, s, box);
  if (result.configError != 0) {
    result.configUnreadable = true;
    result.configMissing = result.configError == static_cast<std::int32_t>(ConfigError::FileNotFound);
    // Whatever the reader stored before it failed is replaced.
    s.ViewerPath = defaultViewer;
    s.OutputDrive = defaultDrive;
    s.OutputFileName = kDefaultOutputFileName;
    s.Extensions.Assign({"txt", "csv"});
    return result;
  }
  if (s.ViewerPath.empty()) s.ViewerPath = defaultViewer;
  if (s.OutputDrive.empty()) s.OutputDrive = defaultDrive;
  // Must follow the drive default, which it builds on: drive "/home/u/" gives "/home/u/Def1.txt".
  // After a failed read the name stays bare instead.
  if (s.OutputFileName.empty()) s.OutputFileName = s.OutputDrive + kDefaultOutputFileName;
  return result;
}

StartupSettings LoadStartupSettings(platform::MessageBox& box) {
  return LoadStartupSettings(kConfigFileName, DefaultOutputDrive(), box, DefaultViewer(platform::ExecutableFolder()));
}

std::string DefaultOutputDrive() { return platform::DefaultDriveRoot(); }

}  // namespace veltrane::settings
