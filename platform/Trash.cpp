/*
 * Builds the text of a trash record, with the file's path escaped in it, and the result that
 * reports that no trash can be had. TrashInfoText passes the path through EncodeTrashPath, and
 * DecodeTrashPath turns such escapes back into bytes. The POSIX MoveToTrash writes the finished
 * text before it renames the file.
 */
#include "platform/Trash.h"

#include <cstdio>

namespace veltrane::platform {

TrashResult TrashResult::NoTrashBecause(std::string reason) {
  TrashResult result;
  result.outcome = TrashOutcome::NoTrash;
  result.status.systemError = ENOENT;
  result.status.description = std::move(reason);
  return result;
}

namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeTrashPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size() + path.size() / 4);
  for (const char c : path) {
    // Plain char may be signed: a byte such as 0xC3 would then shift to a negative index into
    // kHex. As unsigned it gives 12 and 3, so "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsIs(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// On false, path holds what was decoded before the broken escape.
bool DecodeTrashPath(std::string_view encoded, std::string& path) {
  path.clear();
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path += encoded[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2 and fails, "%41" has size 3 and
    // passes.
    if (i + 2 >= encoded.size()) return false;
    const int high = HexValue(encoded[i + 1]), low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return false;
    path += static_cast<char>(high * 16 + low);
    // Passes the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return true;
}

std::string TrashInfoText(std::string_view absolutePath, std::time_t when) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char date[32];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string text = "[Trash Info]\nPath=";
  // A line break in the path becomes "%0A", so Path= stays one line.
  text += EncodeTrashPath(absolutePath);
  text += "\nDeletionDate=";
  text += date;
  text += '\n';
  return text;
}

}  // namespace veltrane::platform
