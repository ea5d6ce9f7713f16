#pragma once
// The settings a program starts with: veltrane.cfg from the current folder,
// with defaults filled in. Shared by the window program's Main and by the
// command line; neither writes the file.
#include <cstdint>
#include <string>

#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "settings/Settings.h"

namespace veltrane::settings {

// Viewer used when none is set.
inline constexpr const char* kDefaultViewer = platform::kDefaultViewer;
inline constexpr const char* kDefaultOutputFileName = "Def1.txt";
// The viewer of output files that comes with the window program.
inline constexpr const char* kViewerProgram = "veltrane-view";

// The viewer a start without a configured one uses: kViewerProgram in
// programFolder (the window program's own folder) when it is there, else
// kDefaultViewer.
std::string DefaultViewer(const std::string& programFolder);

struct StartupSettings {
  Settings settings;
  std::int32_t configError = 0;   // GetConfig's result; 0 when the file was read
  bool configUnreadable = false;  // configError != 0: the window opens the configuration dialog
  bool configMissing = false;     // there was no file of that name at all
};

// Reads configFileName with GetConfig (its error box goes to box), then:
// - when it cannot be read, all four settings are the defaults: ViewerPath
//   defaultViewer, OutputDrive defaultDrive, OutputFileName "Def1.txt"
//   (bare), TextExtensions "txt", "csv";
// - when it was read, empty values are filled in this order: ViewerPath
//   defaultViewer, OutputDrive defaultDrive, OutputFileName OutputDrive +
//   "Def1.txt"; an empty extension list stays empty. A viewer the file
//   names is kept.
StartupSettings LoadStartupSettings(const std::string& configFileName, const std::string& defaultDrive,
                                    platform::MessageBox& box, const std::string& defaultViewer = kDefaultViewer);

// The same for "veltrane.cfg" in the current folder, with the platform's
// drive default (DefaultOutputDrive) and DefaultViewer of the running
// program's folder.
StartupSettings LoadStartupSettings(platform::MessageBox& box);

// Where default output files go: the user's home folder with its trailing
// separator; on Windows the executable's drive ("C:\").
std::string DefaultOutputDrive();

}  // namespace veltrane::settings
