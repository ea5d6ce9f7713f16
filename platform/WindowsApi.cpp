/*
 * Converts texts, paths, arguments and error numbers between the program's forms and those of
 * Windows. SystemPath builds on Widen, while QuoteArgument expects text that is already wide. The
 * functions keep no state, and the two converters turn empty input into empty output without a
 * system call.
 */
#include "platform/WindowsApi.h"

#include <cerrno>
#include <vector>

namespace veltrane::platform::windows {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures and the second fills. As the length is passed, no terminator is
  // counted or written.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Widen(path);
  // Done before the prefix tests, so that "//?/C:/a" is recognised as already prefixed.
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // The size asked for counts the terminator, the length returned does not. A length that reaches
  // needed means the buffer was too small after all, and the path goes back as it was.
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  // A reserved device name (NUL, CON, COM1...) comes back as "\\.\NUL".
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;
  // A network path loses its two leading backslashes: "\\server\share\a" becomes
  // "\\?\UNC\server\share\a".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring QuoteArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there n of them become 2n + 1, the last one
    // escaping the quote. One before a quote becomes three; one before a letter stays one.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows these, so they are doubled to keep it from being read as part of the
  // text.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

Status StatusFromError(DWORD error) {
  int number;
  switch (error) {
    case ERROR_SUCCESS:
      return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      number = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      number = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      number = EBUSY;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      number = EEXIST;
      break;
    case ERROR_DIRECTORY:
      number = ENOTDIR;
      break;
    case ERROR_DIR_NOT_EMPTY:
      number = ENOTEMPTY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      number = ENOSPC;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      number = ENOMEM;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      number = ENAMETOOLONG;
      break;
    case ERROR_NOT_SAME_DEVICE:
      number = EXDEV;
      break;
    case ERROR_INVALID_PARAMETER:
      number = EINVAL;
      break;
    // Whatever has no case above is reported as a general input/output error.
    default:
      number = EIO;
      break;
  }
  return Status::FromErrno(number);
}

}  // namespace veltrane::platform::windows
