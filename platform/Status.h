#pragma once
// The outcome of a file service: success, or the system's error number with
// its description. Errors are values; nothing in the core throws.
#include <cerrno>
#include <string>

namespace veltrane::platform {

// The error of an entry that names another file now than the one expected:
// ESTALE, and Winsock's number for it where the C run-time has none.
#if defined(ESTALE)
inline constexpr int kErrorReplaced = ESTALE;
#else
inline constexpr int kErrorReplaced = 10070;
#endif

struct Status {
  int systemError = 0;      // an errno value (Windows errors are mapped to one); 0 = success
  std::string description;  // the system's reason, for messages

  bool ok() const { return systemError == 0; }
  static Status Success() { return {}; }
  static Status FromErrno(int error);
};

}  // namespace veltrane::platform
