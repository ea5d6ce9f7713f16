#pragma once
// The output file of one run: made once at the start, held open and locked
// for the run's whole length, so that the run's records go into that file
// only and no second run can delete it meanwhile.
#include <string>

#include "platform/FileSystem.h"
#include "platform/Status.h"

namespace veltrane::platform {

class RunOutput {
 public:
  enum class Kind {
    Created,      // a new regular file, made by this run and locked
    AsItIs,       // a FIFO, socket or device (also behind a link, such as /dev/stdout): written to, never deleted
    Unavailable,  // nothing could be opened there (a missing folder, a folder, no right to write)
    InUse,        // another run holds the file; nothing was deleted
    NotDeletable  // the old file could not be deleted; nothing was changed
  };

  // Prepares path for a run. A regular file is deleted and made anew, unless
  // another run holds it; a symbolic link is removed (its target is never
  // touched) and a regular file made in its place, unless the link leads to
  // a FIFO, socket or device, or into the process's own descriptors
  // (/proc/self/fd, /dev/fd, /dev/stdout), which are written to as they
  // are. A FIFO without a reader gives Unavailable at once, never a hang;
  // writes to what is opened block until done.
  static RunOutput Prepare(const std::string& path);

  RunOutput(RunOutput&& other) noexcept;
  RunOutput& operator=(RunOutput&& other) noexcept;
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
  ~RunOutput();  // closes the file, which ends the lock

  Kind kind() const { return kind_; }
  // The open descriptor (Created, AsItIs), else -1.
  int Descriptor() const { return fd_; }
  // Why the file is Unavailable, InUse or NotDeletable.
  const Status& Problem() const { return problem_; }

  // Whether path still names the file that was opened: false when it was
  // deleted, renamed or replaced (by a file or a link) since Prepare.
  bool StillInPlace() const;

 private:
  RunOutput() = default;
  // What Prepare gives when it cannot: path, kind and the system's reason.
  static RunOutput Failed(const std::string& path, Kind kind, int error);

  Kind kind_ = Kind::Unavailable;
  std::string path_;
  int fd_ = -1;
  FileIdentity identity_;
  Status problem_;
};

}  // namespace veltrane::platform
