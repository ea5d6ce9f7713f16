#pragma once
// The outcome of a file service: success, or the system's error number with
// its description. Errors are values; nothing in the core throws.
#include <string>

namespace veltrane::platform {

struct Status {
  int systemError = 0;      // an errno value (Windows errors are mapped to one); 0 = success
  std::string description;  // the system's reason, for messages

  bool ok() const { return systemError == 0; }
  static Status Success() { return {}; }
  static Status FromErrno(int error);
};

}  // namespace veltrane::platform
