#include "settings/TypeList.h"

#include <algorithm>

#include "text/TextHelpers.h"

namespace veltrane::settings {

namespace {

constexpr int kLastSlot = TextExtensions::kMaxEntries - 1;  // slot 32
// PutType stops adding at this many entries, below the 33 that the takeover
// and the reader accept.
constexpr int kPutLimit = 31;

// What parts two fields of the configuration file: a comma, or a line end
// (CR LF, a lone CR, a lone LF).
constexpr std::string_view kEntrySeparators = ",\r\n";

const char* const kKillTitle = " KillType/Veltrane";
const char* const kPutTitle = " PutType/Veltrane";

// Slot of the first entry equal to target, or the list's terminator (slot 33
// for a full list). An empty target always stops at the terminator.
int FindType(const TextExtensions& extensions, std::string_view target) {
  int j = 0;
  while (j <= kLastSlot && !extensions[j].empty() && extensions[j] != target) ++j;
  return j;
}

}  // namespace

std::string JoinTypeList(const TextExtensions& extensions) {
  std::string text;
  for (int i = 0; i <= kLastSlot && !extensions[i].empty(); ++i) {
    if (i > 0) text += ", ";
    text += extensions[i];
  }
  return text;
}

void TakeOverTypeList(std::string_view listText, TextExtensions& extensions) {
  std::string rest(listText);
  int i = 0;
  bool ended = false;
  while (i <= kLastSlot && !ended) {
    const std::string raw = text::SplitFirstToken(rest, rest);
    std::string_view token = text::TrimBlanks(raw);
    if (token.empty()) break;
    if (token.back() == ',') token.remove_suffix(1);  // the comma of ", "
    // A comma or a line end inside a token parts entries, as it parts the
    // fields of the file, so the list means now what it will mean when read
    // back. An empty entry (a lone ",", or ",,") ends the list there, as an
    // empty field ends the list the file gives.
    for (std::size_t start = 0; i <= kLastSlot;) {
      const std::size_t end = std::min(token.find_first_of(kEntrySeparators, start), token.size());
      if (end == start) {
        ended = true;
        break;
      }
      extensions[i++] = std::string(token.substr(start, end - start));
      if (end == token.size()) break;
      start = end + (token.substr(end, 2) == "\r\n" ? 2 : 1);
    }
  }
  extensions[i] = "";
}

int KillType(std::string_view extension, std::string_view listText, TextExtensions& extensions,
             platform::MessageBox& box) {
  TakeOverTypeList(listText, extensions);
  int j = FindType(extensions, text::TrimBlanks(extension));
  if (extensions[j].empty()) {
    box.Show("Error: No File Type", kKillTitle);
    return 0;
  }
  const int position = j + 1;
  while (j <= kLastSlot) {
    extensions[j] = extensions[j + 1];
    if (extensions[j + 1].empty()) break;
    ++j;
  }
  extensions[j + 1] = "";
  return position;
}

int PutType(std::string_view extension, std::string_view listText, TextExtensions& extensions,
            platform::MessageBox& box) {
  TakeOverTypeList(listText, extensions);
  const std::string_view target = text::TrimBlanks(extension);
  const int j = FindType(extensions, target);
  if (!extensions[j].empty()) {
    box.Show("Error: File Type exist", kPutTitle);
    return 0;
  }
  if (target.find_first_of(kEntrySeparators) != std::string_view::npos) {
    // Stored as one entry it would be one extension now and two after a
    // restart.
    box.Show("Error: File Type cannot hold a comma (,) or a line break", kPutTitle);
    return j + 1;
  }
  if (j >= kPutLimit) {
    box.Show("Error: Too many File Type", kPutTitle);
    return j + 1;
  }
  extensions[j] = std::string(target);
  extensions[j + 1] = "";
  return j + 1;
}

}  // namespace veltrane::settings
