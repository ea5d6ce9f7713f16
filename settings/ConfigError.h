#pragma once
// Error numbers of the configuration routines (GetConfig, PutConfig).
//
// 0 is success; every failure has one of the fixed numbers below. The error
// box reads "Error " + number + ": " + description, where the description is
// the fixed text of the number, the file concerned and, for a failed file
// service, the system's reason in parentheses:
//   "Error 1: File not found: veltrane.cfg (No such file or directory)"
//   "Error 3: File ends before its settings: veltrane.cfg"
//   "Error 6: Cannot rename file: veltrane.bk2 (Permission denied)"
// CannotStore gives, instead of a file, what cannot be stored:
//   "Error 10: Cannot store setting: File Viewer holds a double quote (") and
//    a comma (,), which cannot be stored together"
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace veltrane::settings {

enum class ConfigError : std::int32_t {
  None = 0,
  FileNotFound = 1,   // no entry of that name
  CannotRead = 2,     // a folder or other non-file of that name, or a read error
  EndOfFile = 3,      // the file ends before line 1 or before its three values
  CannotWrite = 4,    // the new file cannot be created or written to the disk
  CannotDelete = 5,   // the oldest backup cannot be deleted
  CannotRename = 6,   // a backup cannot be moved one generation older
  CannotBackUp = 7,   // the live file cannot be linked or copied to its backup
  CannotReplace = 8,  // the new file cannot be moved into the live file's place
  CannotSync = 9,     // the folder's entries cannot be flushed to the disk
  CannotStore = 10,   // a setting would not read back as itself (StorageProblem)
};

// The fixed text of an error number ("File not found").
const char* ConfigErrorText(ConfigError error);

// description = fixed text + ": " + fileName [+ " (" + system reason + ")"].
std::string ConfigErrorDescription(ConfigError error, const std::string& fileName, const platform::Status& reason = {});

// "Error " + number + ": " + description.
std::string ConfigErrorMessage(ConfigError error, const std::string& description);

// Title of every configuration error box, the writer's as well.
inline constexpr const char* kConfigErrorTitle = "GetConfig/Veltrane";

}  // namespace veltrane::settings
