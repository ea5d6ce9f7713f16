#pragma once
// What the main window remembers between starts: the values of its boxes as
// last left, and the places named in its last runs, offered again as the
// user types. Kept in a file of its own in the user's configuration folder,
// apart from veltrane.cfg, whose format is the settings' alone.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "forms/RunInputs.h"
#include "platform/Status.h"

namespace veltrane::forms {

// How many recent places each path box offers.
inline constexpr std::size_t kRecentLimit = 10;

// The file's name in platform::ConfigFolder.
inline constexpr const char* kWindowMemoryFileName = "window.conf";

// A larger file is no file of ours: it is ignored unread.
inline constexpr std::size_t kWindowMemoryLimit = 1 << 20;

struct WindowMemory {
  Form1Controls controls;  // the controls' values as last left
  // Per path box (the index of Text1), the places of the last runs, newest
  // first, each once, at most kRecentLimit.
  std::array<std::vector<std::string>, 3> recent;
};

// Puts entry first in recent, dropping an equal older entry and whatever
// falls beyond kRecentLimit. An empty entry, or one that a line of the file
// could not hold (a line end or NUL in it), changes nothing.
void AddRecent(std::vector<std::string>& recent, const std::string& entry);

// Copies the values of the controls that the window shows at level from
// `from` into `to`: the path boxes and "File Type" always, every other value
// only when its group shows. So an edition that hides a group neither takes
// a remembered value into a control the user cannot see, nor forgets what
// another edition remembered for it.
void CopyShownControls(const Form1Controls& from, Form1Controls& to, double level);

// A run is starting with controls: they become the values to remember, and
// their three places go first in the boxes' recent lists.
void NoteRun(WindowMemory& memory, const Form1Controls& controls, double level);

// The file's text: one "name=value" line per value and per recent place.
std::string FormatWindowMemory(const WindowMemory& memory);

// Reads a file's text over memory: each line that names a known value and
// holds a valid one replaces it; every other line (a comment, an unknown
// name, a check box that is neither 0 nor 1, a recent list beyond its
// limit) is passed over, so a damaged file gives what it still holds and
// never more.
void ReadWindowMemory(std::string_view bytes, WindowMemory& memory);

// Where the file is: kWindowMemoryFileName in platform::ConfigFolder (made
// when missing); "" when there is no such folder to be had.
std::string WindowMemoryPath();

// Reads the file at path over memory. False, with memory unchanged, when
// there is nothing to read: no file, not a regular file (a FIFO or a device
// is never opened for long, so nothing waits), larger than
// kWindowMemoryLimit, or unreadable.
bool LoadWindowMemory(const std::string& path, WindowMemory& memory);

// Writes the file as a new file renamed over the old one: a link at its
// name is replaced, never written through, and the file holds the old or
// the new text whole at every moment.
platform::Status SaveWindowMemory(const std::string& path, const WindowMemory& memory);

// What a path box offers as the user types.
class PlaceSuggester {
 public:
  // The recent places that begin with typed (newest first), then the
  // folders in typed's folder whose names begin with its last part (in name
  // order, each with the separator; hidden ones only once the part begins
  // with "."), without typed itself and without repeats, at most limit.
  // Nothing for an empty typed. A folder is listed once while typed stays
  // in it.
  std::vector<std::string> Suggestions(const std::string& typed, const std::vector<std::string>& recent,
                                       std::size_t limit = 50);

 private:
  const std::vector<std::string>& SubfoldersOf(const std::string& folder);

  bool listed_ = false;
  std::string listedFolder_;
  std::vector<std::string> subfolders_;
};

}  // namespace veltrane::forms
