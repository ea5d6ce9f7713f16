#pragma once
// Memory for tables that grow to many megabytes a block at a time (the
// record index of a large output file): where the system offers huge pages
// a block is backed by one, so that filling it takes one page fault instead
// of hundreds.
#include <cstddef>

namespace veltrane::platform {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// kLargeBlockBytes bytes, aligned to that size; nullptr when there is no
// memory. Free it with FreeLargeBlock.
void* AllocateLargeBlock();
void FreeLargeBlock(void* block);

}  // namespace veltrane::platform
