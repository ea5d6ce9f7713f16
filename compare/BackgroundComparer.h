#pragma once
// Comparing each pair on a thread of its own, so that the thread that hands
// it over (the window's) keeps handling its events while a long pair is
// compared, and a Stop pressed meanwhile ends that pair.
#include "compare/PairComparer.h"

namespace veltrane::compare {

// How the handing thread spends the time until its pair is done.
class PairWaiter {
 public:
  virtual ~PairWaiter() = default;
  // Handles what has come in (window events), waiting for something when
  // nothing has; returns after that, or when WakeWaiter is called (a call
  // made before makes the next one return at once).
  virtual void WaitForEvents() = 0;
  // Ends a WaitForEvents under way. Called from the compare thread.
  virtual void WakeWaiter() = 0;
};

// Hands the pairs to inner on the program's compare thread, but for those
// compared ahead (CompareIfAhead), which are small and taken on the calling
// thread: most pairs of a folder run. A pair handed over is waited for with
// a brief spin first on both sides, so one that is done within a few
// microseconds costs no system call for the hand-over.
// A pair that takes longer is waited for with waiter.WaitForEvents; when
// stopRequested (RunState.StopRequested) is set by what those events did,
// inner.StopCompare ends the pair, and inner.ResumeCompare lifts the stop
// once it has returned.
// The compare thread is started once and lives as long as the program: a
// thread that ends after the engine has served it runs the engine's
// thread-local destructors at its end, which on Windows (mingw-w64's
// run-time in a DLL) left the process hanging at its exit. One comparer at a
// time holds it; another made meanwhile compares on its calling thread.
class BackgroundComparer : public PairComparer {
 public:
  BackgroundComparer(PairComparer& inner, PairWaiter& waiter, const int& stopRequested);
  ~BackgroundComparer() override;
  BackgroundComparer(const BackgroundComparer&) = delete;
  BackgroundComparer& operator=(const BackgroundComparer&) = delete;

  // Called on one thread, the one that made the comparer. What inner's
  // Compare throws is thrown here.
  PairResult Compare(const PairRequest& pair) override;
  std::optional<PairResult> CompareIfAhead(const PairRequest& pair) override { return inner_.CompareIfAhead(pair); }
  void Expect(const PairRequest& pair) override { inner_.Expect(pair); }
  void ForgetExpected() override { inner_.ForgetExpected(); }
  void StopCompare() override { inner_.StopCompare(); }
  void ResumeCompare() override { inner_.ResumeCompare(); }

  // Whether pairs go to the compare thread. Not when no thread could be
  // had, when another comparer holds it, nor under a memory limit that
  // leaves a second thread no room (what the run does within the limit must
  // not change): pairs are then compared on the calling thread, which
  // handles no events during a pair.
  bool Threaded() const { return thread_ != nullptr; }

 private:
  class CompareThread;

  PairComparer& inner_;
  PairWaiter& waiter_;
  const int& stopRequested_;
  CompareThread* thread_ = nullptr;
};

}  // namespace veltrane::compare
