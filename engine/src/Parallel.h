// Running a few independent jobs on helper threads, and what the engine's
// threads ask of the system: the cores and the address space they may use,
// and a sleep on a word until another thread changes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace veltrane::engine {

// A thread of the engine's own, with a stack of a few MiB. The default stack
// (8 MiB of address space each on Linux, which the C library keeps mapped
// for reuse after the thread ends) is what ran out first when a run was
// held to an address-space limit; the engine's jobs need little stack.
class HelperThread {
 public:
  static constexpr std::size_t kStackBytes = std::size_t{2} << 20;

  HelperThread() noexcept;
  HelperThread(HelperThread&& other) noexcept;
  HelperThread& operator=(HelperThread&&) = delete;
  ~HelperThread();  // joins a thread still running

  // Runs body on a new thread; false, with nothing run, when no thread (or
  // no memory for one) could be had. body must not throw.
  bool Start(std::function<void()> body) noexcept;
  // Waits for a started thread to end; nothing when none runs.
  void Join() noexcept;
  // Lets a started thread run on alone; it must never end while the
  // program does (the engine's service threads wait for work for ever).
  void Detach() noexcept;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// Gives the calling thread a descriptor table of its own, holding only
// copies of the three standard descriptors: its opens and closes then never
// wait on the lock of the one table the process's other threads share.
// From then on a descriptor opened on this thread is usable only here, and
// one opened elsewhere is not usable here at all; threads this one starts
// share its table. False, with nothing changed, where the system has no such
// thing (Windows) or refuses it (an old kernel).
bool TakeOwnDescriptorTable() noexcept;

// How many threads a job that scales with the input may use (at least 1).
unsigned HelperThreads(unsigned wanted);

// The cores this process may run on (its affinity: taskset, a container's
// share), not all the machine has; 0 when the system does not say.
unsigned UsableCores();

// The address space the process may take (prlimit --as), or SIZE_MAX.
std::size_t AddressSpaceLimit();

// The system's own sleep on a 4-byte word: SleepOnWord returns once the word
// no longer holds value, or for no reason at all (callers look again);
// WakeWordSleeper wakes one thread that sleeps on it. std::atomic's own wait
// is not used: in GCC 12.2's library it loses wake-ups where the system has
// no futex (mingw-w64: a folder run hung for good).
void SleepOnWord(const void* word, std::uint32_t value) noexcept;
void WakeWordSleeper(const void* word) noexcept;

template <typename Value>
concept WordSized = sizeof(std::atomic<Value>) == sizeof(std::uint32_t) &&
                    std::atomic<Value>::is_always_lock_free&& std::is_trivially_copyable_v<Value>;

template <WordSized Value>
void SleepWhile(const std::atomic<Value>& word, Value value) noexcept {
  SleepOnWord(&word, static_cast<std::uint32_t>(value));
}

template <WordSized Value>
void WakeOneSleeper(std::atomic<Value>& word) noexcept {
  WakeWordSleeper(&word);
}

// Runs job(0) .. job(count - 1), job 0 on the calling thread and the others
// on helper threads, and returns when all are done. Falls back to running
// them in turn when a thread cannot be started. A job may throw (jobs
// allocate, and memory can run out): every job still runs or is joined,
// and then the first failure, by job index, is thrown here on the caller's
// thread, never on a helper's.
void RunJobs(unsigned count, const std::function<void(unsigned)>& job);

}  // namespace veltrane::engine
