#include "Parallel.h"

#include <pthread.h>

#include <cstdint>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "WindowsFile.h"  // <windows.h> on Windows: WaitOnAddress
#if !defined(_WIN32)
#include <sys/resource.h>
#endif
#if defined(__linux__)
#include <linux/close_range.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace veltrane::engine {

namespace {

void* RunBody(void* body) {
  // Takes over the function that Start allocated, so it is freed on the new thread once the body
  // has run.
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return nullptr;
}

}  // namespace

struct HelperThread::Handle {
  pthread_t thread;
};

HelperThread::HelperThread() noexcept = default;

HelperThread::HelperThread(HelperThread&& other) noexcept : handle_(std::move(other.handle_)) {}

HelperThread::~HelperThread() { Join(); }

bool HelperThread::Start(std::function<void()> body) noexcept {
  // A thread started earlier is waited for first, as its handle is replaced below.
  Join();
  std::unique_ptr<Handle> handle(new (std::nothrow) Handle);
  std::unique_ptr<std::function<void()>> owned(new (std::nothrow) std::function<void()>(std::move(body)));
  if (handle == nullptr || owned == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, HelperThread::kStackBytes);
  const int started = pthread_create(&handle->thread, &attributes, RunBody, owned.get());
  pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  // The thread may already have run and freed the body by now; release only forgets the pointer
  // and does not touch the object.
  owned.release();  // the thread owns it now
  handle_ = std::move(handle);
  return true;
}

void HelperThread::Join() noexcept {
  if (handle_ == nullptr) return;
  pthread_join(handle_->thread, nullptr);
  handle_.reset();
}

void HelperThread::Detach() noexcept {
  if (handle_ == nullptr) return;
  pthread_detach(handle_->thread);
  // With the handle gone, the destructor's Join finds nothing to wait for.
  handle_.reset();
}

bool TakeOwnDescriptorTable() noexcept {
#if defined(__linux__)
  // One call unshares the table and leaves every descriptor from 3 up out
  // of the copy: the output file or a pipe the caller holds must not live
  // on in a thread that never closes it.
  return ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_UNSHARE) == 0;
#else
  return false;
#endif
}

unsigned HelperThreads(unsigned wanted) {
  // Asked once: the query reads a file under /sys on Linux, a cost that
  // shows up when a run compares thousands of small pairs.
  static const unsigned available = [] {
    const unsigned count = UsableCores();
    return count == 0 ? 1u : count;
  }();
  // With 4 usable cores, wanted 12 gives 4 and wanted 0 gives 1.
  unsigned count = wanted < available ? wanted : available;
  return count == 0 ? 1 : count;
}

unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  // The call fails when the kernel's mask does not fit in cpu_set_t; the machine's own count is
  // used then.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
#else
  return std::thread::hardware_concurrency();
#endif
}

std::size_t AddressSpaceLimit() {
#if !defined(_WIN32)
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
#else
  return SIZE_MAX;
#endif
}

// On Windows and Linux the system compares the word with value again before sleeping, so a change
// made just before the call is not slept through. The waking thread must therefore store the new
// value first and wake afterwards. Elsewhere this only yields, and the caller's repeated look does
// the waiting.
void SleepOnWord(const void* word, std::uint32_t value) noexcept {
#if defined(_WIN32)
  WaitOnAddress(const_cast<void*>(word), &value, sizeof value, INFINITE);
#elif defined(__linux__)
  // A private futex: the word is this process's own.
  ::syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
  (void)word;
  (void)value;
  std::this_thread::yield();
#endif
}

void WakeWordSleeper(const void* word) noexcept {
#if defined(_WIN32)
  WakeByAddressSingle(const_cast<void*>(word));
#elif defined(__linux__)
  ::syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  (void)word;
#endif
}

void RunJobs(unsigned count, const std::function<void(unsigned)>& job) {
  if (count == 0) return;
  if (count == 1) {  // most pairs: nothing to set up
    job(0);
    return;
  }
  // Everything that can fail to allocate is set up before the first thread.
  std::vector<std::exception_ptr> failures(count);
  std::vector<HelperThread> helpers;
  std::vector<unsigned> runHere;
  helpers.reserve(count);
  runHere.reserve(count);
  // Each index writes its own slot in failures, so no lock is needed. Nothing may escape from
  // here, since an exception leaving a helper's body would end the program.
  auto guarded = [&job, &failures](unsigned index) noexcept {
    try {
      job(index);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };
  for (unsigned index = 1; index < count; ++index) {
    // No thread (or no memory for its start): the job runs here.
    HelperThread helper;
    if (helper.Start([&guarded, index] { guarded(index); }))
      helpers.push_back(std::move(helper));
    else
      runHere.push_back(index);
  }
  // With count 4 and no thread for job 2, jobs 1 and 3 run on helpers while this thread runs 0,
  // then 2.
  guarded(0);
  for (unsigned index : runHere) guarded(index);
  // The slots may be read only after these joins.
  for (HelperThread& helper : helpers) helper.Join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrane::engine
