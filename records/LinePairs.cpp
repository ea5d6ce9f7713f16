/*
 * Walks the line kinds once, front to back, and links equal positions of neighbouring removed and
 * added runs in both directions.
 */
#include "records/LinePairs.h"

#include <algorithm>

namespace veltrane::records {

std::vector<std::size_t> PairChangedLines(std::span<const LineKind> kinds, bool startsInRun) {
  std::vector<std::size_t> partners(kinds.size(), kNoPartner);
  std::size_t i = 0;
  if (startsInRun)
    while (i < kinds.size() && (kinds[i] == LineKind::Removed || kinds[i] == LineKind::Added)) ++i;
  while (i < kinds.size()) {
    if (kinds[i] != LineKind::Removed) {
      ++i;
      continue;
    }
    const std::size_t removed = i;
    while (i < kinds.size() && kinds[i] == LineKind::Removed) ++i;
    const std::size_t added = i;
    while (i < kinds.size() && kinds[i] == LineKind::Added) ++i;
    // Removed lines that reach the end of kinds may have more after them.
    if (added == kinds.size()) break;
    const std::size_t pairs = std::min(added - removed, i - added);
    for (std::size_t k = 0; k < pairs; ++k) {
      partners[removed + k] = added + k;
      partners[added + k] = removed + k;
    }
  }
  return partners;
}

}  // namespace veltrane::records
