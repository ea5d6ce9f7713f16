// Running a few independent jobs on helper threads.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace veltrane::engine {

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
