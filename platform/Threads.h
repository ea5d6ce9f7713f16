#pragma once
// A few threads for one large job divided into parts (the record index of
// a large output file), with small stacks: the default stack (8 MiB of
// address space each on Linux) is what runs out first under an
// address-space limit, and the parts need little of it. The engine keeps
// twins of these for its own threads (engine/src/Parallel.h: HelperThread,
// RunJobs, UsableCores), as a library that includes nothing of the project.
#include <cstddef>
#include <functional>

namespace veltrane::platform {

inline constexpr std::size_t kThreadStackBytes = std::size_t{2} << 20;
// The address space a thread of ours may hold on to after it ends: its
// stack, which the C library keeps for the next thread, and the pool the C
// library makes for a thread's first allocation (64 MiB reserved by 64-bit
// glibc), which it never gives back.
inline constexpr std::size_t kThreadAddressBytes = kThreadStackBytes + (std::size_t{64} << 20);

// The processors this process may run on (its affinity), at least 1.
unsigned UsableCores();

// The memory this process may take: the smaller of its address-space and
// data limits (prlimit --as, --data), or SIZE_MAX.
std::size_t MemoryLimit();

// Of wanted threads (the calling one among them), as many as a memory limit
// leaves room for: what the others may hold on to takes a thirty-second of
// it at most, so that what one thread does within the limit, a job divided
// among them does too (the engine holds its workers to the same share). At
// least 1.
unsigned ThreadsWithinMemoryLimit(unsigned wanted);

// Runs part(0) .. part(count - 1), part 0 on the calling thread and the
// others on threads of their own, and returns when all are done. A part that
// gets no thread runs on the calling thread after part 0. False when a part
// threw (what it did is then unfinished); the exception goes no further.
bool RunParts(unsigned count, const std::function<void(unsigned)>& part) noexcept;

}  // namespace veltrane::platform
