#pragma once
// The configuration file veltrane.cfg: five CR LF-ended lines
//   1  the comment line (ignored on reading, whatever it holds)
//   2  OutputDrive
//   3  OutputFileName
//   4  ViewerPath
//   5  the extension list as JoinTypeList builds it ("txt, csv")
// read field by field with ReadField, so values may also stand on one line
// separated by commas, and the extensions may run on over further lines (at
// most 33 are read). Up to four older generations lie beside the file:
// base + ".bak" (newest), ".bk1", ".bk2", ".bk3" (oldest), base being the
// file name up to its last ".".
//
// Both routines report every failure in a box titled "GetConfig/Veltrane"
// ("Error " + number + ": " + description, numbers in ConfigError.h) and
// return that number; 0 is success.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "settings/ConfigError.h"
#include "settings/InputFile.h"
#include "settings/Settings.h"

namespace veltrane::settings {

inline constexpr const char* kConfigFileName = "veltrane.cfg";
inline constexpr const char* kConfigCommentLine =
    "//1'st:Comment, 2nd:Path, 3rd:Output File, 4th:Viewer of Output File, 5th:Extension of Text File";

// Reads fileName into settings. The extension list is emptied first; on a
// failure the values read so far stay. A file with only the comment line, or
// fewer than three values behind it, is unreadable (EndOfFile). A missing
// file gives FileNotFound; a folder or other non-file of that name CannotRead.
std::int32_t GetConfig(const std::string& fileName, Settings& settings, platform::MessageBox& box);

// Writes settings to fileName and keeps the previous file as its newest
// backup. Settings with a StorageProblem are not written (CannotStore, the
// box gives the problem). The save never puts the settings at risk: the new
// file is written and flushed beside the live one (fileName + ".new") first,
// the backups are shifted one generation (.bk3 dropped), the live file gets
// a second name as .bak (a link, or a copy), and only then does the new file
// replace the live one in one step. At every moment fileName holds the old
// or the new settings in full. A failure leaves fileName as it was (only a
// failed flush of the folder, after the replace, leaves the new settings in
// place) and removes the new file.
std::int32_t PutConfig(const std::string& fileName, const Settings& settings, platform::MessageBox& box);

// The parse behind GetConfig, on an input already open: None or EndOfFile.
ConfigError ReadConfig(InputFile& file, Settings& settings);

// The file's bytes as PutConfig writes them. Lines 2 to 4 are written raw,
// except that a value which would not read back as itself (it holds a comma
// or a line end, or begins or ends with a blank) is put in double quotes
// when it holds none itself.
std::string FormatConfig(const Settings& settings);

// Why settings cannot be written so that GetConfig reads them back as they
// are, naming the setting by its label in the configuration dialog and the
// characters concerned; "" when they can. The file has no escape: a value
// holding a double quote cannot also hold a comma or a line break, begin
// with the quote, or begin or end with a blank; an extension cannot hold a
// comma or a line break, begin with a double quote, or begin or end with a
// blank. For example: File Viewer holds a double quote (") and a comma (,),
// which cannot be stored together
std::string StorageProblem(const Settings& settings);

// What the configuration dialog's Save takes over from its boxes: current
// with the three values trimmed and the list taken over from listText. When
// the result has a StorageProblem, refusal holds the text of the box that
// refuses the save ("Not saved: " + problem + "."), else "".
struct BoxesTakenOver {
  Settings settings;
  std::string refusal;
};
BoxesTakenOver TakeOverBoxes(const Settings& current, std::string_view drive, std::string_view fileName,
                             std::string_view viewer, std::string_view listText);

// The names of the backup generations of fileName.
struct BackupNames {
  std::string bak, bk1, bk2, bk3;
};
BackupNames BackupNamesOf(const std::string& fileName);

// The name of the new file written beside fileName during a save.
std::string NewFileNameOf(const std::string& fileName);

}  // namespace veltrane::settings
