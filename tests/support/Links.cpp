#include "PosixOnWindows.h"

#if defined(_WIN32)
#include <filesystem>

#include "TempTree.h"
#include "platform/WindowsApi.h"
#endif

namespace veltrane::testsupport {

#if defined(_WIN32)
int MakeSymbolicLink(const char* target, const char* path) {
  std::wstring wideTarget = platform::windows::Widen(target);
  for (wchar_t& c : wideTarget)
    if (c == L'/') c = L'\\';
  const std::wstring widePath = platform::windows::SystemPath(path);
  // A link to a folder is made as one; the target counts from the link's folder.
  std::error_code ec;
  const std::filesystem::path where(widePath);
  const bool folder = std::filesystem::is_directory(where.parent_path() / wideTarget, ec);
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  // Some systems (Wine) say yes and make nothing: only a link that is there counts.
  if (CreateSymbolicLinkW(widePath.c_str(), wideTarget.c_str(), flags)) {
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
  }
  errno = ENOSYS;
  return -1;
}

bool SymbolicLinksWork() {
  static const bool work = [] {
    TempTree tree;
    tree.Add("target.txt", "x");
    return MakeSymbolicLink("target.txt", tree.Path("link.txt").c_str()) == 0;
  }();
  return work;
}
#else
bool SymbolicLinksWork() { return true; }
#endif

}  // namespace veltrane::testsupport
