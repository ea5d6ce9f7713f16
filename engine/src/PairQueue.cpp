#include "PairQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Parallel.h"
#include "ReadAhead.h"

namespace veltrane::engine {
namespace {

// Pairs claimed by workers or done, ahead of the caller. A folder's worth
// here, so that on a cold cache the disk has many reads to work on at once;
// each costs a few hundred bytes while it waits.
constexpr std::size_t kWindow = 256;
// Records held for the caller: a few large text diffs must not fill memory.
constexpr std::size_t kHeldBytesLimit = std::size_t{16} << 20;
// Announcements are handed to the workers in groups, and a worker claims a
// few pairs at a time: one lock for many pairs.
constexpr std::size_t kPublishBatch = 64;
constexpr std::size_t kClaimBatch = 16;
// A worker pool sized to the machine: one core is the caller's, which
// compares pairs too while it waits for one (Take), so that on two cores two
// threads share them, not three. At least one, and no more than a disk's
// queue usefully takes.
constexpr unsigned kMaxWorkers = 16;

// kClaimed: in a worker's batch, not begun; the worker and the caller may
// each take it from there (kWorking), whoever comes first.
// kWorkingWaited: a worker has the slot and the caller waits for it; only
// then does the worker's end cost a wake-up (a system call).
enum class SlotState : std::uint32_t { kWaiting, kClaimed, kWorking, kWorkingWaited, kDone, kLeftToCaller };

// The caller waits for a worker to finish a slot: it marks the slot
// waited (kWorkingWaited) and sleeps on the word, and the worker's end wakes
// it only then.
SlotState AwaitWorker(std::atomic<SlotState>& state) {
  SlotState seen = state.load(std::memory_order_acquire);
  while (seen == SlotState::kWorking || seen == SlotState::kWorkingWaited) {
    // A failed exchange leaves the state as it is now in seen.
    if (seen == SlotState::kWorking &&
        !state.compare_exchange_weak(seen, SlotState::kWorkingWaited, std::memory_order_acquire))
      continue;
    SleepWhile(state, SlotState::kWorkingWaited);
    seen = state.load(std::memory_order_acquire);
  }
  return seen;
}

// A worker's end of a slot: the last touch, after which the caller may take
// and reuse it. (A late wake-up of a reused slot only wakes a waiter that
// looks again: slots are never freed.)
bool IsWorking(SlotState state) { return state == SlotState::kWorking || state == SlotState::kWorkingWaited; }

void EndSlot(std::atomic<SlotState>& state, SlotState end) {
  if (state.exchange(end, std::memory_order_acq_rel) == SlotState::kWorkingWaited) WakeOneSleeper(state);
}

struct Slot {
  std::string file1, file2, output, options;
  int32_t mode = 0;
  int32_t sameLines = 0;
  FolderSeen folder1, folder2;
  PairWork work = nullptr;
  // Set to kClaimed (or, by a caller, kWorking) under the pipeline's lock;
  // kClaimed becomes kWorking by one exchange, the worker's or the caller's,
  // and whoever won sets kDone or kLeftToCaller without the lock, and then
  // never touches the state again.
  std::atomic<SlotState> state{SlotState::kWaiting};
  // Set with kClaimed, cleared by the worker once it is past the slot
  // (compared it, or lost it to a caller): until then the slot is not
  // reused, so that the worker's exchange never meets another pair.
  std::atomic<bool> claimPending{false};
  PairAhead ahead;

  void Fill(const PairArguments& pair, PairWork with) {
    // assign() keeps the capacity of a recycled slot: no allocation once the
    // pool has grown to the window.
    file1.assign(pair.file1);
    file2.assign(pair.file2);
    output.assign(pair.output);
    options.assign(pair.options);
    mode = pair.mode;
    sameLines = pair.sameLines;
    work = with;
    folder1 = pair.folder1;
    folder2 = pair.folder2;
    state.store(SlotState::kWaiting, std::memory_order_relaxed);
    ahead.result = 0;
    ahead.record.clear();
  }
  bool Matches(const PairArguments& pair) const {
    return mode == pair.mode && sameLines == pair.sameLines && file1 == pair.file1 && file2 == pair.file2 &&
           output == pair.output && options == pair.options;
  }
  PairArguments Arguments() const {
    return {file1.c_str(), file2.c_str(), output.c_str(), options.c_str(), mode, sameLines, folder1, folder2};
  }
};

class Pipeline {
 public:
  static Pipeline& Instance() {
    // Never destroyed: workers may still run while the program exits.
    static Pipeline* pipeline = new Pipeline;
    return *pipeline;
  }

  void Announce(const PairArguments& pair, PairWork work) {
    std::lock_guard<std::mutex> stageLock(stageMutex_);
    if (!StartWorkers()) return;
    if (spare_.empty()) {
      owned_.push_back(std::make_unique<Slot>());
      spare_.push_back(owned_.back().get());
    }
    // The slot leaves the spares only once it is filled and staged: an
    // allocation that fails on the way leaves no half-filled slot behind.
    Slot* slot = spare_.back();
    slot->Fill(pair, work);
    // Each side's folder as it stands now, right after the listing: looked
    // at once for the pairs of a folder within a group of announcements.
    slot->folder1 = SeeFolderOf(slot->file1.c_str(), seenFolder1_, seen1_);
    slot->folder2 = SeeFolderOf(slot->file2.c_str(), seenFolder2_, seen2_);
    staged_.push_back(slot);
    spare_.pop_back();
    if (staged_.size() >= kPublishBatch) Publish();
  }

  bool Take(const PairArguments& pair, PairAhead& ahead) {
    ahead.folder1 = ahead.folder2 = {};
    std::lock_guard<std::mutex> stageLock(stageMutex_);
    if (!staged_.empty()) Publish();
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t at = 0;
    while (at < queue_.size() && !queue_[at]->Matches(pair)) ++at;
    if (at == queue_.size()) return false;
    DropFront(at);
    Slot* slot = queue_.front();
    const bool claimed = slot->state.load(std::memory_order_relaxed) != SlotState::kWaiting;
    PopFront();
    ahead.folder1 = slot->folder1;
    ahead.folder2 = slot->folder2;
    if (!claimed) {
      // No worker has come to it yet: comparing it here is quicker than
      // waiting for one.
      Recycle(slot);
      return false;
    }
    // Claimed in a worker's batch but not begun: compared here at once,
    // rather than waited for (at a folder's end the worker's last batch
    // holds every pair left).
    SlotState notBegun = SlotState::kClaimed;
    if (slot->state.compare_exchange_strong(notBegun, SlotState::kWorking, std::memory_order_acq_rel)) {
      ++busy_;
      lock.unlock();
      CompareClaimed(slot);
      lock.lock();
      EndBusy();
    }
    // While its worker is at it, the caller compares the next pair no one
    // has claimed, as one more worker: on few cores a caller that slept
    // here for every pair would spend the run handing pairs over.
    while (IsWorking(slot->state.load(std::memory_order_acquire)) && CanClaim()) {
      Slot* next = queue_[claimed_++];
      next->state.store(SlotState::kWorking, std::memory_order_relaxed);
      ++busy_;
      lock.unlock();
      CompareClaimed(next);
      lock.lock();
      EndBusy();
    }
    const bool lastOne = queue_.empty();
    lock.unlock();
    // The callers' folders are let go of when the announced pairs run out.
    if (lastOne) ReleaseHeldFolders();
    // Out of the queue, the slot is this caller's and its worker's alone.
    const bool done = AwaitWorker(slot->state) == SlotState::kDone;
    if (done) {
      heldBytes_.fetch_sub(slot->ahead.record.size(), std::memory_order_relaxed);
      ahead.result = slot->ahead.result;
      ahead.record.swap(slot->ahead.record);
    }
    lock.lock();
    if (slot->claimPending.load(std::memory_order_acquire)) {
      // Its worker is not past it yet: reused once it is. Its record is
      // taken, so nothing of it counts any more.
      slot->state.store(SlotState::kLeftToCaller, std::memory_order_relaxed);
      dropped_.push_back(slot);
    } else {
      Recycle(slot);
    }
    Unthrottle();
    return done;
  }

  bool RunOnWorker(const PairArguments& pair, PairWork work, PairAhead& ahead) {
    // The thread's own slot: a worker's last touch of it may come after the
    // caller has seen it done.
    thread_local Slot slot;
    {
      std::lock_guard<std::mutex> stageLock(stageMutex_);
      if (!StartWorkers()) return false;
      slot.Fill(pair, work);
      slot.state.store(SlotState::kWorking, std::memory_order_relaxed);
      std::lock_guard<std::mutex> lock(mutex_);
      urgent_.push_back(&slot);
      if (sleeping_ > 0) workReady_.notify_all();
    }
    const bool done = AwaitWorker(slot.state) == SlotState::kDone;
    if (!done) return false;
    heldBytes_.fetch_sub(slot.ahead.record.size(), std::memory_order_relaxed);
    ahead.result = slot.ahead.result;
    ahead.record.swap(slot.ahead.record);
    return true;
  }

  void Pause() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++paused_;
    idle_.wait(lock, [this] { return busy_ == 0; });
  }

  void Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--paused_ == 0 && sleeping_ > 0) workReady_.notify_all();
  }

  void Forget() {
    {
      std::lock_guard<std::mutex> stageLock(stageMutex_);
      if (!staged_.empty()) Publish();
      std::lock_guard<std::mutex> lock(mutex_);
      DropFront(queue_.size());
    }
    ReleaseHeldFolders();
  }

  void ReleaseFoldersIfNoneWaits() {
    bool none = false;
    {
      std::lock_guard<std::mutex> stageLock(stageMutex_);
      std::lock_guard<std::mutex> lock(mutex_);
      none = staged_.empty() && queue_.empty();
    }
    if (none) ReleaseHeldFolders();
  }

 private:
  bool StartWorkers() {
    if (workersStarted_) return workers_ > 0;
    workersStarted_ = true;
    const unsigned cores = UsableCores();
    unsigned wanted = cores > 1 ? cores - 1 : 1;
    if (wanted > kMaxWorkers) wanted = kMaxWorkers;
    // Under an address-space limit the workers' stacks take a small part of
    // it at most, fewer workers or none: what a run one pair at a time can
    // do within the limit, this one can do too.
    const std::size_t byStacks = AddressSpaceLimit() / 32 / HelperThread::kStackBytes;
    if (byStacks < wanted) wanted = static_cast<unsigned>(byStacks);
    for (unsigned i = 0; i < wanted; ++i) {
      // A worker counts as busy until it has set itself up (Work).
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++busy_;
      }
      HelperThread worker;
      if (worker.Start([this] { Work(); })) {
        worker.Detach();
        ++workers_;
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
      break;  // no thread to be had: fewer workers, or none and no announcements
    }
    return workers_ > 0;
  }

  // Hands the staged announcements to the workers. Called with stageMutex_.
  void Publish() {
    // A folder is looked at again for the next group: the same path may
    // name another folder by the next run, or later in this one.
    seenFolder1_.clear();
    seenFolder2_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot* slot : staged_) queue_.push_back(slot);
    staged_.clear();
    // Slots dropped while a worker had them are free once it is done.
    for (std::size_t i = 0; i < dropped_.size();) {
      if (!RecycleUnlessWorking(dropped_[i])) {
        ++i;
        continue;
      }
      dropped_[i] = dropped_.back();
      dropped_.pop_back();
    }
    spare_.insert(spare_.end(), recycled_.begin(), recycled_.end());
    recycled_.clear();
    // Records of dropped slots no longer count: the workers may go on.
    Unthrottle();
    if (sleeping_ > 0 && !throttled_) workReady_.notify_all();
  }

  // Called with mutex_ held.
  void PopFront() {
    queue_.pop_front();
    if (claimed_ > 0) --claimed_;
  }

  // Called with mutex_ held.
  void Unthrottle() {
    if (throttled_ && claimed_ <= kWindow / 2 && HeldBytes() <= kHeldBytesLimit / 2) {
      // Wake the workers for a batch of pairs, not one wake-up per pair.
      throttled_ = false;
      if (sleeping_ > 0) workReady_.notify_all();
    }
  }

  std::size_t HeldBytes() const { return heldBytes_.load(std::memory_order_relaxed); }

  // Drops the first count announcements. Called with mutex_ held.
  void DropFront(std::size_t count) {
    for (; count > 0; --count) {
      Slot* slot = queue_.front();
      PopFront();
      if (!RecycleUnlessWorking(slot)) dropped_.push_back(slot);
    }
    Unthrottle();
  }

  void Recycle(Slot* slot) { recycled_.push_back(slot); }

  // A slot no longer wanted: recycled, its record no longer counted, unless
  // a worker still has it (false). Called with mutex_ held.
  bool RecycleUnlessWorking(Slot* slot) {
    const SlotState state = slot->state.load(std::memory_order_acquire);
    if (state == SlotState::kWorking || state == SlotState::kClaimed ||
        slot->claimPending.load(std::memory_order_acquire))
      return false;
    if (state == SlotState::kDone) heldBytes_.fetch_sub(slot->ahead.record.size(), std::memory_order_relaxed);
    Recycle(slot);
    return true;
  }

  bool CanClaim() {
    if (claimed_ >= queue_.size() || paused_ > 0) return false;
    if (claimed_ >= kWindow || HeldBytes() >= kHeldBytesLimit) throttled_ = true;
    return !throttled_;
  }

  void Work() {
    // Workers open and close thousands of files a second; on the process's
    // one descriptor table they would spend most of it waiting for its lock.
    // A worker's descriptors never leave it: it opens, reads and closes a
    // pair's files itself, and hands over only verdicts and records.
    TakeOwnDescriptorTable();
    HoldFoldersOfItsOwn();
    // A thread's first allocation sets up its memory arena, and the C
    // library reads files under /proc and /sys to size the arenas: done
    // here, while the worker counts as busy, those brief descriptors are
    // never taken for a pair's own want of descriptors (WorkersPaused).
    void* volatile first = std::malloc(64);
    std::free(first);
    Slot* mine[kClaimBatch];
    static_assert(2 * kClaimBatch <= ReadAhead::kMaxFiles);
    const char* paths[2 * kClaimBatch];
    ReadAhead readAhead;
    bool holdsFolders = false;
    std::unique_lock<std::mutex> lock(mutex_);
    EndBusy();
    for (;;) {
      while (urgent_.empty() && !CanClaim()) {
        // No folder stays held while there is nothing to do: it would keep
        // a removed folder, or a mount, in use.
        if (holdsFolders) {
          lock.unlock();
          ReleaseHeldFolders();
          holdsFolders = false;
          lock.lock();
          continue;
        }
        ++sleeping_;
        workReady_.wait(lock);
        --sleeping_;
      }
      if (!urgent_.empty()) {
        Slot* slot = urgent_.back();
        urgent_.pop_back();
        ++busy_;
        lock.unlock();
        CompareClaimed(slot);
        holdsFolders = true;
        lock.lock();
        EndBusy();
        continue;
      }
      std::size_t count = 0;
      do {
        mine[count] = queue_[claimed_++];
        mine[count]->state.store(SlotState::kClaimed, std::memory_order_relaxed);
        mine[count]->claimPending.store(true, std::memory_order_relaxed);
      } while (++count < kClaimBatch && CanClaim());
      ++busy_;
      lock.unlock();
      if (readAhead.Wanted()) {
        // The slots stay the worker's until it is past them (claimPending),
        // so their paths hold while the reads are in flight.
        for (std::size_t i = 0; i < count; ++i) {
          paths[2 * i] = mine[i]->file1.c_str();
          paths[2 * i + 1] = mine[i]->file2.c_str();
        }
        readAhead.Read(paths, 2 * count);
      }
      const auto batchStart = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < count; ++i) {
        // A caller that came to the pair first compares it itself.
        SlotState notBegun = SlotState::kClaimed;
        Slot* slot = mine[i];
        const bool won = slot->state.compare_exchange_strong(notBegun, SlotState::kWorking, std::memory_order_acq_rel);
        if (won) CompareClaimed(slot);
        slot->claimPending.store(false, std::memory_order_release);
      }
      readAhead.NoteBatch(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - batchStart).count(),
          count);
      holdsFolders = true;
      lock.lock();
      EndBusy();
    }
  }

  // Compares a claimed slot, on a worker or on a caller waiting for another.
  void CompareClaimed(Slot* slot) {
    bool compared = false;
    try {
      compared = slot->work(slot->Arguments(), slot->ahead);
    } catch (...) {
      // No memory here: the caller compares the pair and meets it itself.
    }
    if (compared) heldBytes_.fetch_add(slot->ahead.record.size(), std::memory_order_relaxed);
    // The last touch of the slot: the caller may take and reuse it now.
    EndSlot(slot->state, compared ? SlotState::kDone : SlotState::kLeftToCaller);
  }

  // Called with mutex_ held.
  void EndBusy() {
    if (--busy_ == 0 && paused_ > 0) idle_.notify_all();
  }

  std::mutex stageMutex_;  // the announcing side: staged_, spare_, owned_
  std::vector<Slot*> staged_;
  std::vector<Slot*> spare_;
  std::vector<std::unique_ptr<Slot>> owned_;
  std::string seenFolder1_, seenFolder2_;  // the folders of the last staged pair
  FolderSeen seen1_, seen2_;
  bool workersStarted_ = false;
  unsigned workers_ = 0;

  std::mutex mutex_;  // shared with the workers: everything below
  std::condition_variable workReady_;
  std::condition_variable idle_;  // busy_ came down to 0
  std::deque<Slot*> queue_;       // announced, oldest first
  std::vector<Slot*> urgent_;     // pairs a caller waits for (RunOnWorker)
  std::size_t claimed_ = 0;       // queue_[0, claimed_) went to workers
  std::atomic<std::size_t> heldBytes_{0};
  std::vector<Slot*> recycled_;
  std::vector<Slot*> dropped_;  // dropped while a worker still had them
  unsigned sleeping_ = 0;
  unsigned busy_ = 0;       // workers comparing claimed pairs, files open
  unsigned paused_ = 0;     // WorkersPaused alive: nothing is claimed
  bool throttled_ = false;  // the window or the held records are full
};

}  // namespace

void AnnouncePair(const PairArguments& pair, PairWork work) {
  try {
    Pipeline::Instance().Announce(pair, work);
  } catch (...) {
    // No memory for the announcement: the pair is compared when its turn comes.
  }
}

bool CompareOnWorker(const PairArguments& pair, PairWork work, PairAhead& ahead) {
  try {
    return Pipeline::Instance().RunOnWorker(pair, work, ahead);
  } catch (...) {
    return false;
  }
}

bool TakeAnnouncedPair(const PairArguments& pair, PairAhead& ahead) {
  try {
    return Pipeline::Instance().Take(pair, ahead);
  } catch (...) {
    return false;
  }
}

WorkersPaused::WorkersPaused() {
  try {
    Pipeline::Instance().Pause();
    paused_ = true;
  } catch (...) {
    // No pipeline could be made: there are no workers to pause.
  }
}

WorkersPaused::~WorkersPaused() {
  if (!paused_) return;
  try {
    Pipeline::Instance().Resume();
  } catch (...) {
  }
}

void ReleaseFoldersIfNoPairWaits() {
  try {
    Pipeline::Instance().ReleaseFoldersIfNoneWaits();
  } catch (...) {
  }
}

void ForgetAnnouncedPairs() {
  try {
    Pipeline::Instance().Forget();
  } catch (...) {
  }
}

}  // namespace veltrane::engine
