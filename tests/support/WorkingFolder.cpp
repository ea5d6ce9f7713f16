/*
 * Enters a temporary folder for the object's lifetime. The destructor body steps back out before
 * the tree_ member removes that folder; a failed return is reported without aborting.
 */
#include "WorkingFolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/FileSystem.h"

namespace veltrane::testsupport {

WorkingFolder::WorkingFolder() : previous_(platform::CurrentFolder()) {
  if (::chdir(tree_.Root().c_str()) != 0) {
    std::fprintf(stderr, "chdir into %s failed\n", tree_.Root().c_str());
    std::abort();
  }
}

WorkingFolder::~WorkingFolder() {
  if (::chdir(previous_.c_str()) != 0) std::fprintf(stderr, "chdir back to %s failed\n", previous_.c_str());
}

}  // namespace veltrane::testsupport
