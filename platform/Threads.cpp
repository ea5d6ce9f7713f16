#include "platform/Threads.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace veltrane::platform {

namespace {

struct Job {
  const std::function<void(unsigned)>* part;
  unsigned index;
  std::atomic<bool>* failed;
};

void RunJob(const Job& job) noexcept {
  try {
    (*job.part)(job.index);
  } catch (...) {
    job.failed->store(true);
  }
}

void* RunThread(void* job) {
  RunJob(*static_cast<const Job*>(job));
  return nullptr;
}

}  // namespace

unsigned UsableCores() {
#if defined(__linux__)
  // Those of the affinity mask (taskset, a container's share), not all the
  // machine has.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return 1;
#else
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
#endif
}

std::size_t MemoryLimit() {
#if !defined(_WIN32)
  std::size_t least = SIZE_MAX;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < least)
      least = static_cast<std::size_t>(limit.rlim_cur);
  }
  return least;
#else
  return SIZE_MAX;
#endif
}

unsigned ThreadsWithinMemoryLimit(unsigned wanted) {
  const std::size_t others = MemoryLimit() / 32 / kThreadAddressBytes;
  if (others + 1 < wanted) return static_cast<unsigned>(others + 1);
  return wanted == 0 ? 1 : wanted;
}

bool RunParts(unsigned count, const std::function<void(unsigned)>& part) noexcept {
  std::atomic<bool> failed{false};
  if (count == 0) return true;
  // Everything that can fail to allocate is had before the first thread.
  std::unique_ptr<Job[]> jobs(new (std::nothrow) Job[count]);
  std::unique_ptr<pthread_t[]> threads(new (std::nothrow) pthread_t[count]);
  std::unique_ptr<bool[]> started(new (std::nothrow) bool[count]());
  if (jobs == nullptr || threads == nullptr || started == nullptr) {
    for (unsigned index = 0; index < count; ++index) RunJob({&part, index, &failed});
    return !failed.load();
  }
  pthread_attr_t attributes;
  const bool haveAttributes = pthread_attr_init(&attributes) == 0;
  if (haveAttributes) pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  for (unsigned index = 0; index < count; ++index) jobs[index] = {&part, index, &failed};
  for (unsigned index = 1; index < count && haveAttributes; ++index)
    started[index] = pthread_create(&threads[index], &attributes, RunThread, &jobs[index]) == 0;
  if (haveAttributes) pthread_attr_destroy(&attributes);
  RunJob(jobs[0]);
  for (unsigned index = 1; index < count; ++index)
    if (!started[index]) RunJob(jobs[index]);
  for (unsigned index = 1; index < count; ++index)
    if (started[index]) pthread_join(threads[index], nullptr);
  return !failed.load();
}

}  // namespace veltrane::platform
