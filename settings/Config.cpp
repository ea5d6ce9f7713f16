#include "settings/Config.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "settings/TypeList.h"
#include "text/TextHelpers.h"

namespace veltrane::settings {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::int32_t Fail(platform::MessageBox& box, ConfigError error, const std::string& fileName,
                  const platform::Status& reason = {}) {
  box.Show(ConfigErrorMessage(error, ConfigErrorDescription(error, fileName, reason)), kConfigErrorTitle);
  return static_cast<std::int32_t>(error);
}

// Mirrors the rules of ReadField and must change with them: unquoted, "a,b" would come back as two
// fields and push every later value one place on. A quote matters only at the front, since a"b is
// read back unchanged.
bool ReadsBackAsItself(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '"') return false;
  return value.find_first_of(",\r\n") == std::string_view::npos;
}

// Why a value of lines 2 to 4 cannot be written so that it reads back as
// itself, or "". Raw, a value that begins with a quote reads as a quoted
// field, and one with a comma or a line end is cut there; in quotes, it may
// hold no quote, since the field ends at the next one.
std::string ValueProblem(std::string_view label, std::string_view value) {
  if (ReadsBackAsItself(value) || value.find('"') == std::string_view::npos) return "";
  const std::string name(label);
  if (value.front() == '"') return name + " begins with a double quote (\"), which cannot be stored";
  const std::string holds = name + " holds a double quote (\") and ";
  if (value.find(',') != std::string_view::npos) return holds + "a comma (,), which cannot be stored together";
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return holds + "a line break, which cannot be stored together";
  return holds + "begins or ends with a blank, which cannot be stored together";
}

// Why a (non-empty) entry of the list cannot be written into line 5 so that
// it reads back as itself, or "".
std::string EntryProblem(std::string_view entry) {
  const std::string name = "An entry of Text File Extension";
  if (entry.find_first_of(",\r\n") != std::string_view::npos)
    return name + " holds a comma (,) or a line break, which parts entries in the file";
  if (entry.front() == '"') return name + " begins with a double quote (\"), which cannot be stored";
  if (entry.front() == ' ' || entry.back() == ' ') return name + " begins or ends with a blank, which cannot be stored";
  return "";
}

void AppendValueLine(std::string& out, std::string_view value) {
  if (!ReadsBackAsItself(value) && value.find('"') == std::string_view::npos) {
    out += '"';
    out += value;
    out += '"';
  } else {
    out += value;  // raw; StorageProblem tells when this would not read back
  }
  out += kLineEnd;
}

}  // namespace

BackupNames BackupNamesOf(const std::string& fileName) {
  // The "." is looked for in the file name only, never in a folder above it.
  const std::size_t nameStart = fileName.size() - platform::FileNamePart(fileName).size();
  const std::size_t dot = fileName.rfind('.');
  // "veltrane.cfg" gives the base "veltrane", while "conf.d/veltrane" keeps its whole name because
  // its only dot lies before nameStart.
  const std::string base = dot != std::string::npos && dot >= nameStart ? fileName.substr(0, dot) : fileName;
  return {base + ".bak", base + ".bk1", base + ".bk2", base + ".bk3"};
}

std::string NewFileNameOf(const std::string& fileName) { return fileName + ".new"; }

ConfigError ReadConfig(InputFile& file, Settings& settings) {
  settings.Extensions[0] = "";
  if (!file.SkipLine()) return ConfigError::EndOfFile;
  std::string field;
  // A value is stored only once it has been read; a failure keeps the rest.
  for (std::string* value : {&settings.OutputDrive, &settings.OutputFileName, &settings.ViewerPath}) {
    if (!ReadField(file, field)) return ConfigError::EndOfFile;
    *value = std::move(field);
  }
  for (int i = 0; i < TextExtensions::kMaxEntries && !file.AtEnd();) {
    // The result can be ignored because the loop condition has just ruled out the end of the
    // input.
    ReadField(file, field);
    // An empty field ends the list, so "txt,,csv" yields only "txt".
    if (field.empty()) break;
    settings.Extensions[i] = field;
    ++i;
    // The entry behind the last one is kept empty as the end mark; after a full list this writes
    // index kMaxEntries.
    settings.Extensions[i] = "";
  }
  return ConfigError::None;
}

std::int32_t GetConfig(const std::string& fileName, Settings& settings, platform::MessageBox& box) {
  // Emptied here as well, because ReadConfig is not reached when the open fails.
  settings.Extensions[0] = "";
  InputFile file;
  const platform::Status opened = file.Open(fileName);
  if (!opened.ok()) {
    const ConfigError error = opened.systemError == ENOENT ? ConfigError::FileNotFound : ConfigError::CannotRead;
    return Fail(box, error, fileName, opened);
  }
  const ConfigError error = ReadConfig(file, settings);
  if (error != ConfigError::None) return Fail(box, error, fileName);
  return 0;
}

std::string FormatConfig(const Settings& settings) {
  std::string out;
  out += kConfigCommentLine;
  out += kLineEnd;
  AppendValueLine(out, settings.OutputDrive);
  AppendValueLine(out, settings.OutputFileName);
  AppendValueLine(out, settings.ViewerPath);
  // Not passed through AppendValueLine: the commas here separate entries, and quotes would turn
  // the list into a single field.
  out += JoinTypeList(settings.Extensions);
  out += kLineEnd;
  return out;
}

std::string StorageProblem(const Settings& settings) {
  const std::pair<const char*, const std::string*> values[] = {{"Output Drive", &settings.OutputDrive},
                                                               {"Output File", &settings.OutputFileName},
                                                               {"File Viewer", &settings.ViewerPath}};
  for (const auto& [label, value] : values)
    if (std::string problem = ValueProblem(label, *value); !problem.empty()) return problem;
  for (int i = 0; i < settings.Extensions.Count(); ++i)
    if (std::string problem = EntryProblem(settings.Extensions[i]); !problem.empty()) return problem;
  return "";
}

BoxesTakenOver TakeOverBoxes(const Settings& current, std::string_view drive, std::string_view fileName,
                             std::string_view viewer, std::string_view listText) {
  BoxesTakenOver taken{current, ""};
  taken.settings.OutputDrive = std::string(text::TrimBlanks(drive));
  taken.settings.OutputFileName = std::string(text::TrimBlanks(fileName));
  taken.settings.ViewerPath = std::string(text::TrimBlanks(viewer));
  TakeOverTypeList(listText, taken.settings.Extensions);
  if (const std::string problem = StorageProblem(taken.settings); !problem.empty())
    taken.refusal = "Not saved: " + problem + ".";
  return taken;
}

std::int32_t PutConfig(const std::string& fileName, const Settings& settings, platform::MessageBox& box) {
  namespace p = platform;
  // Written, such settings would read back shifted or cut: nothing is written.
  if (const std::string problem = StorageProblem(settings); !problem.empty()) {
    box.Show(ConfigErrorMessage(ConfigError::CannotStore,
                                std::string(ConfigErrorText(ConfigError::CannotStore)) + ": " + problem),
             kConfigErrorTitle);
    return static_cast<std::int32_t>(ConfigError::CannotStore);
  }
  const std::string newFile = NewFileNameOf(fileName);
  const BackupNames backups = BackupNamesOf(fileName);

  // Every failure from here on leaves fileName untouched; only the new file
  // has to go.
  auto failAndClean = [&](ConfigError error, const std::string& name, const p::Status& reason) {
    if (p::FileExists(newFile)) (void)p::DeleteFile(newFile);
    return Fail(box, error, name, reason);
  };

  if (p::Status s = p::WriteWholeFile(newFile, FormatConfig(settings), /*durable=*/true); !s.ok())
    return failAndClean(ConfigError::CannotWrite, newFile, s);

  // Oldest generation first, so that every rename finds its target free.
  if (p::FileExists(backups.bk3))
    if (p::Status s = p::DeleteFile(backups.bk3); !s.ok())
      return failAndClean(ConfigError::CannotDelete, backups.bk3, s);
  const std::string* const shifts[][2] = {
      {&backups.bk2, &backups.bk3}, {&backups.bk1, &backups.bk2}, {&backups.bak, &backups.bk1}};
  for (const auto& shift : shifts)
    if (p::FileExists(*shift[0]))
      if (p::Status s = p::RenameFile(*shift[0], *shift[1]); !s.ok())
        return failAndClean(ConfigError::CannotRename, *shift[0], s);

  // The live file stays in place under its own name until it is replaced.
  if (p::FileExists(fileName))
    if (p::Status s = p::LinkOrCopyFile(fileName, backups.bak); !s.ok())
      return failAndClean(ConfigError::CannotBackUp, fileName, s);

  if (p::Status s = p::ReplaceFile(newFile, fileName); !s.ok())
    return failAndClean(ConfigError::CannotReplace, fileName, s);

  const std::string folder(p::FolderPart(fileName));
  if (p::Status s = p::SyncFolder(folder); !s.ok())
    return Fail(box, ConfigError::CannotSync, folder.empty() ? p::CurrentFolder() : folder, s);
  return 0;
}

}  // namespace veltrane::settings
