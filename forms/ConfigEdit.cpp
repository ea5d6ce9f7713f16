#include "forms/ConfigEdit.h"

#include "settings/Config.h"
#include "settings/TypeList.h"

namespace veltrane::forms {

ConfigBoxes BoxesOf(const settings::Settings& settings) {
  return {" " + settings.OutputDrive, " " + settings.OutputFileName, " " + settings.ViewerPath, ListBoxText(settings)};
}

std::string ListBoxText(const settings::Settings& settings) {
  return " " + settings::JoinTypeList(settings.Extensions);
}

std::string ExtensionFromAddBox(const std::string& addBoxText) {
  const std::string padded = addBoxText + " ";
  const std::size_t dot = addBoxText.find('.');
  return dot == std::string::npos ? padded : padded.substr(dot + 1);
}

namespace {

// The extension of the Add/Remove box; nothing (after the message) when the
// box is empty.
std::optional<std::string> TakeExtension(const std::string& addBoxText, platform::MessageBox& messages) {
  if (addBoxText.empty()) {
    messages.Show("File Type is not specifyed!", kSetConfigTitle);
    return std::nullopt;
  }
  return ExtensionFromAddBox(addBoxText);
}

}  // namespace

std::optional<std::string> AddExtension(Module1& module, const std::string& addBoxText, const std::string& listBoxText,
                                        platform::MessageBox& messages) {
  const std::optional<std::string> extension = TakeExtension(addBoxText, messages);
  if (!extension) return std::nullopt;
  const int stored = settings::PutType(*extension, listBoxText, module.Settings.Extensions, messages);
  // A refused duplicate leaves the list box as the user left it.
  if (stored == 0) return std::nullopt;
  return ListBoxText(module.Settings);
}

std::optional<std::string> RemoveExtension(Module1& module, const std::string& addBoxText,
                                           const std::string& listBoxText, platform::MessageBox& messages) {
  const std::optional<std::string> extension = TakeExtension(addBoxText, messages);
  if (!extension) return std::nullopt;
  settings::KillType(*extension, listBoxText, module.Settings.Extensions, messages);
  return ListBoxText(module.Settings);
}

bool SaveConfig(Module1& module, const ConfigBoxes& boxes, platform::MessageBox& messages) {
  if (!messages.Confirm("Save to File", kSaveTitle)) return false;
  settings::BoxesTakenOver taken =
      settings::TakeOverBoxes(module.Settings, boxes.drive, boxes.outputFile, boxes.viewer, boxes.list);
  // What the file cannot keep is refused before anything changes, so the
  // user can mend the box.
  if (!taken.refusal.empty()) {
    messages.Show(taken.refusal, kSaveTitle);
    return false;
  }
  settings::Settings& s = module.Settings;
  s = std::move(taken.settings);
  // An empty extension only takes the edited list over; a too long list has
  // shown its message and is written all the same.
  settings::PutType("", boxes.list, s.Extensions, messages);
  // A failed write has shown its box; the dialog closes all the same.
  settings::PutConfig(settings::kConfigFileName, s, messages);
  return true;
}

}  // namespace veltrane::forms
