/*
 * Builds the error box text in stages: a fixed text for the number, a description adding the file
 * name and system reason, and the numbered line around a finished description.
 */
#include "settings/ConfigError.h"

namespace veltrane::settings {

const char* ConfigErrorText(ConfigError error) {
  switch (error) {
    case ConfigError::None:
      return "No error";
    case ConfigError::FileNotFound:
      return "File not found";
    case ConfigError::CannotRead:
      return "Cannot read file";
    case ConfigError::EndOfFile:
      return "File ends before its settings";
    case ConfigError::CannotWrite:
      return "Cannot write file";
    case ConfigError::CannotDelete:
      return "Cannot delete file";
    case ConfigError::CannotRename:
      return "Cannot rename file";
    case ConfigError::CannotBackUp:
      return "Cannot back up file";
    case ConfigError::CannotReplace:
      return "Cannot replace file";
    case ConfigError::CannotSync:
      return "Cannot flush folder to the disk";
    case ConfigError::CannotStore:
      return "Cannot store setting";
  }
  // Reached only by a value cast from a number outside the enumerators, since each of them returns
  // above.
  return "Unknown error";
}

std::string ConfigErrorDescription(ConfigError error, const std::string& fileName, const platform::Status& reason) {
  std::string text = ConfigErrorText(error);
  text += ": ";
  text += fileName;
  // An ok status adds nothing, so the text then ends at the file name.
  if (!reason.ok()) text += " (" + reason.description + ")";
  return text;
}

std::string ConfigErrorMessage(ConfigError error, const std::string& description) {
  // A scoped enum does not convert to a number by itself, hence the cast; CannotReplace gives
  // "Error 8: ".
  return "Error " + std::to_string(static_cast<std::int32_t>(error)) + ": " + description;
}

}  // namespace veltrane::settings
