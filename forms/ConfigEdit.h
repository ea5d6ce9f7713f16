#pragma once
// The configuration dialog's edit of the settings: its boxes filled from
// them, Add and Remove on the extension list, and Save.
#include <optional>
#include <string>

#include "forms/Module1.h"
#include "platform/MessageBox.h"

namespace veltrane::forms {

inline constexpr const char* kSetConfigTitle = " Set Config/Veltrane";
inline constexpr const char* kSaveTitle = " Save/Veltrane";

// The dialog's four setting boxes, as texts.
struct ConfigBoxes {
  std::string drive;       // Text2(1) "Output Drive"
  std::string outputFile;  // Text2(2) "Output File"
  std::string viewer;      // Text1(1) "File Viewer"
  std::string list;        // Text2(0) "Text File Extension"
};

// The boxes as the dialog opens: each setting after one blank.
ConfigBoxes BoxesOf(const settings::Settings& settings);

// The list box's text for the list as it stands: one blank, then the list.
std::string ListBoxText(const settings::Settings& settings);

// The text Add and Remove hand to the list operations: the Add/Remove box's
// text t plus one blank, from behind its first "." (all of it without one).
std::string ExtensionFromAddBox(const std::string& addBoxText);

// Add and Remove with the Add/Remove box's and the list box's texts. An
// empty Add/Remove box is refused with a message and changes nothing. The
// result is the list box's new text, or nothing when the box keeps what the
// user left in it (an empty Add/Remove box, a refused duplicate Add).
std::optional<std::string> AddExtension(Module1& module, const std::string& addBoxText, const std::string& listBoxText,
                                        platform::MessageBox& messages);
std::optional<std::string> RemoveExtension(Module1& module, const std::string& addBoxText,
                                           const std::string& listBoxText, platform::MessageBox& messages);

// Save: asks first; on OK takes every box over into the settings and writes
// veltrane.cfg in the current folder. True when the dialog closes: saved,
// or the write failed (its box has been shown). False when the user
// cancelled, or a box holds what the file cannot keep (said, and nothing
// changed), so the dialog stays open.
bool SaveConfig(Module1& module, const ConfigBoxes& boxes, platform::MessageBox& messages);

}  // namespace veltrane::forms
