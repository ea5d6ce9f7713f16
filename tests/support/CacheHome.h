#pragma once
// A fresh temporary folder made $XDG_CACHE_HOME (%LOCALAPPDATA% on Windows) for as long as the object
// lives, so that the scratch files of the dialogs under test go there and
// nowhere else; the previous value is restored at the end.
#include <optional>
#include <string>

#include "TempTree.h"

namespace veltrane::testsupport {

// The variables that name the parents of the program's scratch folder and of
// its configuration folder (one folder on Windows).
#if defined(_WIN32)
inline constexpr const char* kCacheHomeVariable = "LOCALAPPDATA";
inline constexpr const char* kConfigHomeVariable = "LOCALAPPDATA";
#else
inline constexpr const char* kCacheHomeVariable = "XDG_CACHE_HOME";
inline constexpr const char* kConfigHomeVariable = "XDG_CONFIG_HOME";
#endif

class CacheHome {
 public:
  CacheHome();
  ~CacheHome();
  CacheHome(const CacheHome&) = delete;
  CacheHome& operator=(const CacheHome&) = delete;

  TempTree& tree() { return tree_; }
  // Where the program keeps its scratch files: Root() + "veltrane/" + name.
  std::string ScratchPath(const std::string& name) const { return tree_.Path("veltrane/" + name); }

 private:
  TempTree tree_;
  std::optional<std::string> previous_;
};

}  // namespace veltrane::testsupport
