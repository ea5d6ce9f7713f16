#include "Parallel.h"

#include <exception>

namespace veltrane::engine {

unsigned HelperThreads(unsigned wanted) {
  // Asked once: the query reads a file under /sys on Linux, a cost that
  // shows up when a run compares thousands of small pairs.
  static const unsigned available = [] {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1u : count;
  }();
  unsigned count = wanted < available ? wanted : available;
  return count == 0 ? 1 : count;
}

void RunJobs(unsigned count, const std::function<void(unsigned)>& job) {
  if (count == 0) return;
  if (count == 1) {  // most pairs: nothing to set up
    job(0);
    return;
  }
  // Everything that can fail to allocate is set up before the first thread.
  std::vector<std::exception_ptr> failures(count);
  std::vector<std::thread> helpers;
  std::vector<unsigned> runHere;
  helpers.reserve(count);
  runHere.reserve(count);
  auto guarded = [&job, &failures](unsigned index) noexcept {
    try {
      job(index);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };
  for (unsigned index = 1; index < count; ++index) {
    try {
      helpers.emplace_back(guarded, index);
    } catch (...) {
      // No thread (or no memory for its start): the job runs here.
      runHere.push_back(index);
    }
  }
  guarded(0);
  for (unsigned index : runHere) guarded(index);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrane::engine
