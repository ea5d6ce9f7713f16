#pragma once
// A few threads for one large job divided into parts (the record index of
// a large output file), with small stacks: the default stack (8 MiB of
// address space each on Linux) is what runs out first under an
// address-space limit, and the parts need little of it.
#include <cstddef>
#include <functional>

namespace veltrane::platform {

inline constexpr std::size_t kThreadStackBytes = std::size_t{2} << 20;

// The processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

// Runs part(0) .. part(count - 1), part 0 on the calling thread and the
// others on threads of their own, and returns when all are done. A part that
// gets no thread runs on the calling thread after part 0. False when a part
// threw (what it did is then unfinished); the exception goes no further.
bool RunParts(unsigned count, const std::function<void(unsigned)>& part) noexcept;

}  // namespace veltrane::platform
