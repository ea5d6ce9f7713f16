#include "compare/BackgroundComparer.h"

#include <chrono>
#include <system_error>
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

BackgroundComparer::BackgroundComparer(PairComparer& inner, PairWaiter& waiter, const int& stopRequested)
    : inner_(inner), waiter_(waiter), stopRequested_(stopRequested) {
  if (platform::ThreadsWithinMemoryLimit(2) < 2) return;
  try {
    thread_ = std::thread([this] { Serve(); });
  } catch (const std::system_error&) {
    // No thread: the pairs are compared here.
  }
}

BackgroundComparer::~BackgroundComparer() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    state_.store(kQuit);
  }
  posted_.notify_one();
  thread_.join();
}

PairResult BackgroundComparer::Compare(const PairRequest& pair) {
  if (!thread_.joinable()) return inner_.Compare(pair);
  if (const std::optional<PairResult> ahead = inner_.CompareIfAhead(pair)) return *ahead;
  pair_ = &pair;
  state_.store(kPosted);
  // Either the server sees kPosted before it sleeps, or this sees it asleep
  // (both sequentially consistent): no wake-up is lost.
  if (serverSleeps_.load()) {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.notify_one();
  }
  const auto done = [this] { return state_.load() == kDone; };
  if (!SpinUntil(done)) {
    bool stopAsked = false;
    callerWaits_.store(true);
    while (!done()) {
      waiter_.WaitForEvents();
      if (!stopAsked && stopRequested_ != 0) {
        inner_.StopCompare();
        stopAsked = true;
      }
    }
    callerWaits_.store(false);
    // The stop was for this pair alone; the walk ends after it.
    if (stopAsked) inner_.ResumeCompare();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return result_;
}

BackgroundComparer::State BackgroundComparer::WaitForWork() {
  State state = kDone;
  if (SpinUntil([&] { return (state = state_.load()) != kDone; })) return state;
  std::unique_lock<std::mutex> lock(mutex_);
  serverSleeps_.store(true);
  posted_.wait(lock, [&] { return (state = state_.load()) != kDone; });
  serverSleeps_.store(false);
  return state;
}

void BackgroundComparer::Serve() {
  while (WaitForWork() == kPosted) {
    try {
      result_ = inner_.Compare(*pair_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    state_.store(kDone);
    // As with the post: either the caller sees kDone before it waits, or
    // this sees it waiting.
    if (callerWaits_.load()) waiter_.WakeWaiter();
  }
}

}  // namespace veltrane::compare
