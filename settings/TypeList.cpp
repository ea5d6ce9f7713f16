#include "settings/TypeList.h"

#include "text/TextHelpers.h"

namespace veltrane::settings {

namespace {

constexpr int kLastSlot = TextExtensions::kMaxEntries - 1;  // slot 32
// PutType stops adding at this many entries, below the 33 that the takeover
// and the reader accept.
constexpr int kPutLimit = 31;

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
  while (i <= kLastSlot) {
    const std::string raw = text::SplitFirstToken(rest, rest);
    std::string token(text::TrimBlanks(raw));
    if (token.empty()) break;
    if (token.back() == ',') token.pop_back();  // a lone "," leaves an empty slot: the list ends
    extensions[i] = std::move(token);
    ++i;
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
  if (j >= kPutLimit) {
    box.Show("Error: Too many File Type", kPutTitle);
    return j + 1;
  }
  extensions[j] = std::string(target);
  extensions[j + 1] = "";
  return j + 1;
}

}  // namespace veltrane::settings
