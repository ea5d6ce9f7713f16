#include "CacheHome.h"

#include <cstdlib>

namespace veltrane::testsupport {

CacheHome::CacheHome() {
  if (const char* value = std::getenv("XDG_CACHE_HOME")) previous_ = value;
  ::setenv("XDG_CACHE_HOME", tree_.Root().c_str(), 1);
}

CacheHome::~CacheHome() {
  if (previous_)
    ::setenv("XDG_CACHE_HOME", previous_->c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace veltrane::testsupport
