// Running a few independent jobs on helper threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace veltrane::engine {

// A thread of the engine's own, with a stack of a few MiB. The default stack
// (8 MiB of address space each on Linux, which the C library keeps mapped
// for reuse after the thread ends) is what ran out first when a run was
// held to an address-space limit; the engine's jobs need little stack.
class HelperThread {
 public:
  static constexpr std::size_t kStackBytes = std::size_t{2} << 20;

  HelperThread() noexcept;
  HelperThread(HelperThread&& other) noexcept;
  HelperThread& operator=(HelperThread&&) = delete;
  ~HelperThread();  // joins a thread still running

  // Runs body on a new thread; false, with nothing run, when no thread (or
  // no memory for one) could be had. body must not throw.
  bool Start(std::function<void()> body) noexcept;
  // Waits for a started thread to end; nothing when none runs.
  void Join() noexcept;
  // Lets a started thread run on alone; it must never end while the
  // program does (the engine's service threads wait for work for ever).
  void Detach() noexcept;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// How many threads a job that scales with the input may use (at least 1).
unsigned HelperThreads(unsigned wanted);

// Runs job(0) .. job(count - 1), job 0 on the calling thread and the others
// on helper threads, and returns when all are done. Falls back to running
// them in turn when a thread cannot be started. A job may throw (jobs
// allocate, and memory can run out): every job still runs or is joined,
// and then the first failure, by job index, is thrown here on the caller's
// thread, never on a helper's.
void RunJobs(unsigned count, const std::function<void(unsigned)>& job);

}  // namespace veltrane::engine
