/*
 * Splits and joins paths purely as text; both split functions cut at LastSeparatorPos, so folder
 * part plus name part restores the path.
 */
#include "platform/Path.h"

namespace veltrane::platform {

std::size_t LastSeparatorPos(std::string_view path) {
#if defined(_WIN32)
  const auto pos = path.find_last_of("\\/");
#else
  const auto pos = path.rfind(kSeparator);
#endif
  // "a/b" gives 2, which is also the zero-based index where the name starts.
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string_view FileNamePart(std::string_view path) { return path.substr(LastSeparatorPos(path)); }

std::string_view FolderPart(std::string_view path) { return path.substr(0, LastSeparatorPos(path)); }

std::string NativeSeparators(std::string_view path) {
  std::string native(path);
  for (char& c : native)
    if (IsSeparator(c)) c = kSeparator;
  return native;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // An empty folder gets no separator, or a relative name would start at the root.
  if (!joined.empty() && !EndsWithSeparator(joined)) joined += kSeparator;
  joined += name;
  return joined;
}

}  // namespace veltrane::platform
