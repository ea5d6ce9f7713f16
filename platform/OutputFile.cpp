/*
 * Moves and closes the run's output descriptor: one RunOutput owns it at a time, and a failed one
 * carries its path and problem instead.
 */
#include "platform/OutputFile.h"

#include <utility>

#if !defined(_WIN32)
#include <unistd.h>
#else
#include <io.h>
#endif

// Prepare and StillInPlace live in OutputFilePosix.cpp and OutputFileWindows.cpp.

namespace veltrane::platform {

RunOutput::RunOutput(RunOutput&& other) noexcept { *this = std::move(other); }

RunOutput& RunOutput::operator=(RunOutput&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    kind_ = other.kind_;
    path_ = std::move(other.path_);
    // Leaves -1 behind, so the source's destructor does not close the descriptor now owned here.
    fd_ = std::exchange(other.fd_, -1);
    identity_ = other.identity_;
    problem_ = std::move(other.problem_);
  }
  return *this;
}

RunOutput::~RunOutput() {
  if (fd_ >= 0) ::close(fd_);
}

RunOutput RunOutput::Failed(const std::string& path, Kind kind, int error) {
  RunOutput out;
  out.path_ = path;
  out.kind_ = kind;
  out.problem_ = Status::FromErrno(error);
  return out;
}

}  // namespace veltrane::platform
