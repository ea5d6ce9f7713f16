#pragma once
// Paths are byte strings in the platform's 8-bit encoding (UTF-8 on Linux and
// Windows alike). A path that ends with the separator names a folder; any
// other path is taken as a file. On Windows "/" counts as a separator too.
#include <string>
#include <string_view>

namespace veltrane::platform {

#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

inline bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

inline bool EndsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.back()); }

// path with every separator written as kSeparator ("/" becomes "\" on
// Windows; unchanged elsewhere), for places typed or passed in.
std::string NativeSeparators(std::string_view path);

// True when text holds a character that separates folders in a path.
inline bool HoldsSeparator(std::string_view text) {
#if defined(_WIN32)
  return text.find_first_of("\\/") != std::string_view::npos;
#else
  return text.find(kSeparator) != std::string_view::npos;
#endif
}

// True for a drive named without its root ("C:"), which only Windows has.
inline bool IsDriveName(std::string_view text) {
#if defined(_WIN32)
  return !text.empty() && text.back() == ':';
#else
  static_cast<void>(text);
  return false;
#endif
}

// 1-based position of the last separator in path, 0 when there is none.
std::size_t LastSeparatorPos(std::string_view path);

// The part after the last separator (the whole path when there is none).
std::string_view FileNamePart(std::string_view path);

// The part up to and including the last separator ("" when there is none).
std::string_view FolderPart(std::string_view path);

// path with kSeparator added unless it ends with a separator already.
inline std::string WithSeparator(std::string path) {
  if (!EndsWithSeparator(path)) path += kSeparator;
  return path;
}

// True for a path that names its place whatever the current folder: one
// that starts at the root ("/x"; on Windows "C:\x", "\\server\share" or
// "\x").
inline bool IsAbsolutePath(std::string_view path) {
#if defined(_WIN32)
  return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]));
#else
  return !path.empty() && path[0] == '/';
#endif
}

// folder joined with name by exactly one separator.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace veltrane::platform
