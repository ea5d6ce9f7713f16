#include "Parallel.h"

#include <pthread.h>

#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace veltrane::engine {

namespace {

void* RunBody(void* body) {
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
  handle_.reset();
}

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
  std::vector<HelperThread> helpers;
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
    // No thread (or no memory for its start): the job runs here.
    HelperThread helper;
    if (helper.Start([&guarded, index] { guarded(index); }))
      helpers.push_back(std::move(helper));
    else
      runHere.push_back(index);
  }
  guarded(0);
  for (unsigned index : runHere) guarded(index);
  for (HelperThread& helper : helpers) helper.Join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrane::engine
