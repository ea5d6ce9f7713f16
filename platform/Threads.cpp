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

// Two parts on two cores: Linux often started the helper on the core of
// the thread that made it and left both there for 30 ms and more (the index
// of 2,000,000 records took 54 ms against 34 ms with a core each). There
// the helper starts on the other core, and may then run on both. With more
// cores the kernel's own placement was as good or better (four parts on four
// cores: 26 ms against 30 ms placed by hand), so it is left to the kernel.
struct Placement {
  bool twoCores = false;
  unsigned cores[2] = {0, 0};
  unsigned caller = 0;  // the calling thread's core
};

Placement ReadPlacement() {
  Placement placement;
#if defined(__linux__)
  cpu_set_t set;
  const int caller = sched_getcpu();
  if (caller < 0 || sched_getaffinity(0, sizeof(set), &set) != 0 || CPU_COUNT(&set) != 2) return placement;
  unsigned found = 0;
  for (unsigned core = 0; core < CPU_SETSIZE && found < 2; ++core)
    if (CPU_ISSET(core, &set)) placement.cores[found++] = core;
  placement.caller = static_cast<unsigned>(caller);
  placement.twoCores = found == 2 && (placement.caller == placement.cores[0] || placement.caller == placement.cores[1]);
#endif
  return placement;
}

// Makes a thread created with attributes start on the core the caller is
// not on.
void StartOnTheOtherCore(const Placement& placement, pthread_attr_t& attributes) {
#if defined(__linux__)
  if (!placement.twoCores) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(placement.caller == placement.cores[0] ? placement.cores[1] : placement.cores[0], &set);
  pthread_attr_setaffinity_np(&attributes, sizeof(set), &set);
#else
  (void)placement, (void)attributes;
#endif
}

// Lets the calling thread, started on one core, run on both again.
void RunOnBothCores(const Placement& placement) {
#if defined(__linux__)
  if (!placement.twoCores) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(placement.cores[0], &set);
  CPU_SET(placement.cores[1], &set);
  pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
#else
  (void)placement;
#endif
}

struct Job {
  const std::function<void(unsigned)>* part;
  unsigned index;
  std::atomic<bool>* failed;
  const Placement* placement;
};

void RunJob(const Job& job) noexcept {
  try {
    (*job.part)(job.index);
  } catch (...) {
    job.failed->store(true);
  }
}

void* RunThread(void* job) {
  const Job& own = *static_cast<const Job*>(job);
  RunOnBothCores(*own.placement);
  RunJob(own);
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
    for (unsigned index = 0; index < count; ++index) RunJob({&part, index, &failed, nullptr});
    return !failed.load();
  }
  const Placement placement = count == 2 ? ReadPlacement() : Placement{};
  for (unsigned index = 0; index < count; ++index) jobs[index] = {&part, index, &failed, &placement};
  for (unsigned index = 1; index < count; ++index) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) break;
    pthread_attr_setstacksize(&attributes, kThreadStackBytes);
    StartOnTheOtherCore(placement, attributes);
    started[index] = pthread_create(&threads[index], &attributes, RunThread, &jobs[index]) == 0;
    pthread_attr_destroy(&attributes);
  }
  RunJob(jobs[0]);
  for (unsigned index = 1; index < count; ++index)
    if (!started[index]) RunJob(jobs[index]);
  for (unsigned index = 1; index < count; ++index)
    if (started[index]) pthread_join(threads[index], nullptr);
  return !failed.load();
}

}  // namespace veltrane::platform
