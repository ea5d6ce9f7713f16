#include "compare/BackgroundComparer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Threads.h"

namespace veltrane::compare {

namespace {

// How long either side spins before it sleeps: longer than a small pair
// takes, or the walk's work between two pairs, and short against a pair
// that is worth waiting for with the window's events.
constexpr std::chrono::microseconds kSpin{100};

template <typename Done>
bool SpinUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (!done())
    if (std::chrono::steady_clock::now() >= until) return false;
  return true;
}

}  // namespace

// The one compare thread of the program, with the pair it is handed.
class BackgroundComparer::CompareThread {
 public:
  // The thread, started at the first call; nullptr when none could be had.
  // Never destroyed: the thread waits for work until the program ends.
  static CompareThread* Instance() {
    static CompareThread* const instance = Start();
    return instance;
  }

  // Takes the thread for one comparer; false while another holds it.
  bool Claim() { return !held_.exchange(true); }
  void Release() { held_.store(false); }

  // Runs inner.Compare(pair) on the thread; waiter and stopRequested as
  // BackgroundComparer::Compare describes.
  PairResult Compare(PairComparer& inner, const PairRequest& pair, PairWaiter& waiter, const int& stopRequested) {
    inner_ = &inner;
    pair_ = &pair;
    waiter_ = &waiter;
    state_.store(kPosted);
    // Either the thread sees kPosted before it sleeps, or this sees it
    // asleep (both sequentially consistent): no wake-up is lost.
    if (sleeps_.load()) {
      const std::lock_guard<std::mutex> lock(mutex_);
      posted_.notify_one();
    }
    const auto done = [this] { return state_.load() == kDone; };
    if (!SpinUntil(done)) {
      bool stopAsked = false;
      callerWaits_.store(true);
      while (!done()) {
        waiter.WaitForEvents();
        if (!stopAsked && stopRequested != 0) {
          inner.StopCompare();
          stopAsked = true;
        }
      }
      callerWaits_.store(false);
      // The stop was for this pair alone; the walk ends after it.
      if (stopAsked) inner.ResumeCompare();
    }
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return result_;
  }

 private:
  enum State : std::uint32_t { kDone, kPosted };

  static CompareThread* Start() {
    auto* made = new CompareThread;
    try {
      std::thread([made] { made->Serve(); }).detach();
    } catch (const std::system_error&) {
      delete made;
      return nullptr;
    }
    return made;
  }

  void WaitForWork() {
    if (SpinUntil([this] { return state_.load() != kDone; })) return;
    std::unique_lock<std::mutex> lock(mutex_);
    sleeps_.store(true);
    posted_.wait(lock, [this] { return state_.load() != kDone; });
    sleeps_.store(false);
  }

  [[noreturn]] void Serve() {
    while (true) {
      WaitForWork();
      try {
        result_ = inner_->Compare(*pair_);
      } catch (...) {
        failure_ = std::current_exception();
      }
      PairWaiter* const waiter = waiter_;
      state_.store(kDone);
      // As with the post: either the caller sees kDone before it waits, or
      // this sees it waiting.
      if (callerWaits_.load()) waiter->WakeWaiter();
    }
  }

  std::atomic<bool> held_{false};
  PairComparer* inner_ = nullptr;
  const PairRequest* pair_ = nullptr;
  PairWaiter* waiter_ = nullptr;
  PairResult result_ = PairResult::Different;
  std::exception_ptr failure_;
  std::atomic<State> state_{kDone};
  std::atomic<bool> callerWaits_{false};  // in WaitForEvents, to be woken
  std::atomic<bool> sleeps_{false};       // on posted_, to be notified
  std::mutex mutex_;
  std::condition_variable posted_;
};

BackgroundComparer::BackgroundComparer(PairComparer& inner, PairWaiter& waiter, const int& stopRequested)
    : inner_(inner), waiter_(waiter), stopRequested_(stopRequested) {
  if (platform::ThreadsWithinMemoryLimit(2) < 2) return;
  CompareThread* const thread = CompareThread::Instance();
  if (thread != nullptr && thread->Claim()) thread_ = thread;
}

BackgroundComparer::~BackgroundComparer() {
  if (thread_ != nullptr) thread_->Release();
}

PairResult BackgroundComparer::Compare(const PairRequest& pair) {
  if (thread_ == nullptr) return inner_.Compare(pair);
  if (const std::optional<PairResult> ahead = inner_.CompareIfAhead(pair)) return *ahead;
  return thread_->Compare(inner_, pair, waiter_, stopRequested_);
}

}  // namespace veltrane::compare
