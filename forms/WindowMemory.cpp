/*
 * Keeps the main window's control values and recent entries in a text file of name=value lines.
 * FormatWindowMemory and ReadWindowMemory work from the same tables of names, so a row added there
 * is both written and read. NoteRun folds the controls of a run into the memory, and
 * LoadWindowMemory and SaveWindowMemory move the text from and to disk. PlaceSuggester completes a
 * typed path from recent entries and from subfolders, whose last listing it caches.
 */
#include "forms/WindowMemory.h"

#include <algorithm>
#include <cstdint>

#include "forms/FeatureLevel.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/ReadOnlyFile.h"

namespace veltrane::forms {

namespace {

// The explicit length 3 makes the null character part of the set; taken from the literal alone,
// the view would end before it.
bool FitsOnALine(std::string_view value) { return value.find_first_of(std::string_view("\r\n\0", 3)) == value.npos; }

// The names of the file's lines: the texts, the check boxes and the recent
// lists, each with where its value lives.
struct TextValue {
  // The name is part of the file format: after a change here, lines saved under the old name are
  // passed over.
  const char* name;
  std::string Form1Controls::*value;
};
struct TextBoxValue {
  const char* name;
  std::size_t box;  // index of Text1
};
struct CheckValue {
  const char* name;
  std::size_t index;  // of Check4; kCheck5 for "New Files"
};
// One past the last index of check4 (0 to 5), so it cannot clash with a real box there.
constexpr std::size_t kCheck5 = 6;

constexpr TextBoxValue kPlaces[] = {{"place1", 0}, {"place2", 1}, {"output", 2}};
constexpr TextValue kTexts[] = {
    {"types", &Form1Controls::combo1},
    {"commentMarker", &Form1Controls::text3},
    {"sameLine", &Form1Controls::text4},
    {"exclude", &Form1Controls::text5},
};
constexpr CheckValue kChecks[] = {
    {"ignoreCase", 0}, {"ignoreSpace", 1}, {"ignoreComment", 2},  {"subFolder", 3},
    {"binary", 4},     {"text", 5},        {"newFiles", kCheck5},
};
constexpr TextBoxValue kRecent[] = {{"recent1", 0}, {"recent2", 1}, {"recentOutput", 2}};

bool& CheckOf(Form1Controls& controls, std::size_t index) {
  return index == kCheck5 ? controls.check5 : controls.check4[index];
}

constexpr const char* kHeader = "# Veltrane: the main window as last left. Rewritten by the program.\n";

}  // namespace

void AddRecent(std::vector<std::string>& recent, const std::string& entry) {
  if (entry.empty() || !FitsOnALine(entry)) return;
  // Erasing before inserting moves a repeated entry to the front instead of doubling it: a, b, c
  // with c added becomes c, a, b. The entry must not refer to an element of recent, since the
  // erase shifts the strings.
  recent.erase(std::remove(recent.begin(), recent.end(), entry), recent.end());
  recent.insert(recent.begin(), entry);
  // Entries are added in front, so the cut drops the oldest.
  if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
}

void CopyShownControls(const Form1Controls& from, Form1Controls& to, double level) {
  to.text1 = from.text1;
  to.combo1 = from.combo1;
  // A control hidden at this level keeps the value the target already had. At level 1.6 Ignore
  // Case (1.5) is copied and Ignore Space (1.7) is left alone.
  const auto copyIf = [level](ControlGroup group, auto& target, const auto& source) {
    if (GroupShown(group, level)) target = source;
  };
  copyIf(ControlGroup::IgnoreCase, to.check4[0], from.check4[0]);
  copyIf(ControlGroup::IgnoreSpace, to.check4[1], from.check4[1]);
  copyIf(ControlGroup::CommentAndConfig, to.check4[2], from.check4[2]);
  copyIf(ControlGroup::CommentAndConfig, to.text3, from.text3);
  copyIf(ControlGroup::SubFolder, to.check4[3], from.check4[3]);
  copyIf(ControlGroup::ModeChoice, to.check4[4], from.check4[4]);
  copyIf(ControlGroup::ModeChoice, to.check4[5], from.check4[5]);
  copyIf(ControlGroup::SameLine, to.text4, from.text4);
  copyIf(ControlGroup::BothSides, to.check5, from.check5);
  copyIf(ControlGroup::BothSides, to.text5, from.text5);
}

void NoteRun(WindowMemory& memory, const Form1Controls& controls, double level) {
  CopyShownControls(controls, memory.controls, level);
  // The lists share their index with Text1. They take the text of this run's boxes, and an empty
  // box adds nothing.
  for (std::size_t box = 0; box < memory.recent.size(); ++box) AddRecent(memory.recent[box], controls.text1[box]);
}

std::string FormatWindowMemory(const WindowMemory& memory) {
  std::string out = kHeader;
  const auto line = [&out](const char* name, std::string_view value) {
    if (!FitsOnALine(value)) return;  // cannot be written as one line: not remembered
    out.append(name).append(1, '=').append(value).append(1, '\n');
  };
  // A copy, because CheckOf needs controls it may change and memory is const.
  Form1Controls controls = memory.controls;
  for (const TextBoxValue& place : kPlaces) line(place.name, controls.text1[place.box]);
  for (const TextValue& text : kTexts) line(text.name, controls.*text.value);
  for (const CheckValue& check : kChecks) line(check.name, CheckOf(controls, check.index) ? "1" : "0");
  // The newest entry is written first, and reading appends in file order, so the order survives a
  // round trip.
  for (const TextBoxValue& recent : kRecent)
    for (const std::string& entry : memory.recent[recent.box]) line(recent.name, entry);
  return out;
}

void ReadWindowMemory(std::string_view bytes, WindowMemory& memory) {
  std::array<std::vector<std::string>, 3> recent;
  bool recentGiven = false;
  while (!bytes.empty()) {
    // Without a newline, find gives npos and the minimum is the size, so an unfinished last line
    // is still read.
    const std::size_t end = std::min(bytes.find('\n'), bytes.size());
    std::string_view line = bytes.substr(0, end);
    // Steps over the newline as well; the minimum keeps a last line without one from removing more
    // than is left.
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    // The first "=" divides the line, so a value may hold more of them: "place1=a=b" gives "a=b".
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == line.npos) continue;
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (value.find('\0') != value.npos) continue;
    for (const TextBoxValue& place : kPlaces)
      if (name == place.name) memory.controls.text1[place.box] = value;
    for (const TextValue& text : kTexts)
      if (name == text.name) memory.controls.*text.value = value;
    // Any value but "0" or "1" leaves the check box as it was.
    for (const CheckValue& check : kChecks)
      if (name == check.name && (value == "0" || value == "1")) CheckOf(memory.controls, check.index) = value == "1";
    for (const TextBoxValue& entry : kRecent) {
      std::vector<std::string>& list = recent[entry.box];
      // Entries beyond the limit are passed over, so the first ones in the file win. An empty
      // value does not count as given: a file with no usable recent entry leaves the lists in
      // memory alone, while a single one replaces all three.
      if (name != entry.name || value.empty() || list.size() >= kRecentLimit) continue;
      if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
      recentGiven = true;
    }
  }
  // The file's lists replace the ones in memory whole, in the file's order.
  if (recentGiven) memory.recent = std::move(recent);
}

std::string WindowMemoryPath() {
  std::string folder;
  if (!platform::ConfigFolder(folder).ok()) return {};
  return folder + kWindowMemoryFileName;
}

bool LoadWindowMemory(const std::string& path, WindowMemory& memory) {
  if (path.empty()) return false;
  platform::ReadOnlyFile file;
  if (!file.Open(path).ok()) return false;
  std::uint64_t size = 0;
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (!file.Size(size).ok() || size > kWindowMemoryLimit) return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  if (!file.ReadAt(0, bytes.data(), bytes.size(), got).ok()) return false;
  // The read may deliver less than the size asked for; the unfilled rest is cut off so that it is
  // not parsed.
  bytes.resize(got);
  ReadWindowMemory(bytes, memory);
  return true;
}

platform::Status SaveWindowMemory(const std::string& path, const WindowMemory& memory) {
  if (path.empty()) return platform::Status::FromErrno(ENOENT);
  return platform::WriteWholeFile(path, FormatWindowMemory(memory));
}

std::vector<std::string> PlaceSuggester::Suggestions(const std::string& typed, const std::vector<std::string>& recent,
                                                     std::size_t limit) {
  std::vector<std::string> out;
  if (typed.empty()) return out;
  const auto offer = [&out, &typed, limit](const std::string& entry) {
    // Both sources pass through here, so a subfolder already offered as a recent entry is not
    // repeated, and recent entries use up the limit first.
    if (out.size() < limit && entry != typed && std::find(out.begin(), out.end(), entry) == out.end())
      out.push_back(entry);
  };
  for (const std::string& entry : recent)
    if (entry.compare(0, typed.size(), typed) == 0) offer(entry);
  // With "/" as separator, "/home/al" is split into the folder "/home/", which is listed, and the
  // beginning "al", which names must match.
  const std::string folder(platform::FolderPart(typed));
  const std::string_view part = platform::FileNamePart(typed);
  for (const std::string& name : SubfoldersOf(folder)) {
    if (name.compare(0, part.size(), part) != 0) continue;
    // Names beginning with a dot are offered only once the user has typed the dot.
    if (name.front() == '.' && (part.empty() || part.front() != '.')) continue;
    offer(folder + name + platform::kSeparator);
  }
  return out;
}

const std::vector<std::string>& PlaceSuggester::SubfoldersOf(const std::string& folder) {
  // Typing on within one folder lists it once. Folders created meanwhile do not appear until
  // another folder has been listed. The returned reference changes its content with the next
  // listing.
  if (listed_ && folder == listedFolder_) return subfolders_;
  listed_ = true;
  listedFolder_ = folder;
  subfolders_.clear();
  // A relative place is taken from the current folder, as the run takes it.
  const std::unique_ptr<platform::DirectorySearch> search = platform::DirectorySearch::Start(folder + "*");
  platform::DirectoryEntry entry;
  // A search that could not start leaves the list empty, and that result is cached too.
  while (search != nullptr && search->Next(entry))
    if (entry.isFolder && entry.name != "." && entry.name != "..") subfolders_.push_back(entry.name);
  return subfolders_;
}

}  // namespace veltrane::forms
