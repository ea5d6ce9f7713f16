/*
 * Points the cache variable at the temporary tree, remembering whether it was set at all, so that
 * an unset one is unset again.
 */
#include "CacheHome.h"

#include <cstdlib>

#include "PosixOnWindows.h"

namespace veltrane::testsupport {

CacheHome::CacheHome() {
  if (const char* value = std::getenv(kCacheHomeVariable)) previous_ = value;
  ::setenv(kCacheHomeVariable, tree_.Root().c_str(), 1);
}

CacheHome::~CacheHome() {
  if (previous_)
    ::setenv(kCacheHomeVariable, previous_->c_str(), 1);
  else
    ::unsetenv(kCacheHomeVariable);
}

}  // namespace veltrane::testsupport
