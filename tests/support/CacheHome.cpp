#include "CacheHome.h"

#include <cstdlib>

#include "PosixOnWindows.h"

namespace veltrane::testsupport {

namespace {
// Where the program looks for its cache folder's parent.
#if defined(_WIN32)
constexpr const char* kVariable = "LOCALAPPDATA";
#else
constexpr const char* kVariable = "XDG_CACHE_HOME";
#endif
}  // namespace

CacheHome::CacheHome() {
  if (const char* value = std::getenv(kVariable)) previous_ = value;
  ::setenv(kVariable, tree_.Root().c_str(), 1);
}

CacheHome::~CacheHome() {
  if (previous_)
    ::setenv(kVariable, previous_->c_str(), 1);
  else
    ::unsetenv(kVariable);
}

}  // namespace veltrane::testsupport
