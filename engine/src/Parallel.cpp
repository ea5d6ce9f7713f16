#include "Parallel.h"

#include <system_error>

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
  std::vector<std::thread> helpers;
  std::vector<unsigned> runHere;
  helpers.reserve(count);
  for (unsigned index = 1; index < count; ++index) {
    try {
      helpers.emplace_back(job, index);
    } catch (const std::system_error&) {
      runHere.push_back(index);
    }
  }
  if (count > 0) job(0);
  for (unsigned index : runHere) job(index);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace veltrane::engine
