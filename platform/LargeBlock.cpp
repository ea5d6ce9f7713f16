/*
 * Hands out and takes back blocks of one fixed size, with each platform's allocation call paired
 * with its own release call.
 */
#include "platform/LargeBlock.h"

#include <cstdlib>

#if defined(_WIN32)
#include <malloc.h>
#else
#include <sys/mman.h>
#endif

namespace veltrane::platform {

void* AllocateLargeBlock() {
#if defined(_WIN32)
  return _aligned_malloc(kLargeBlockBytes, kLargeBlockBytes);
#elif defined(MADV_HUGEPAGE)
  // aligned_alloc wants a size that is a multiple of the alignment; here the two are equal.
  void* block = std::aligned_alloc(kLargeBlockBytes, kLargeBlockBytes);
  // Only advice: without huge pages the block works all the same.
  if (block != nullptr) ::madvise(block, kLargeBlockBytes, MADV_HUGEPAGE);
  return block;
#else
  return std::aligned_alloc(kLargeBlockBytes, kLargeBlockBytes);
#endif
}

void FreeLargeBlock(void* block) {
#if defined(_WIN32)
  _aligned_free(block);
#else
  std::free(block);
#endif
}

}  // namespace veltrane::platform
