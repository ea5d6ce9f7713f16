#pragma once
// Which removed line of a hunk stands against which added line, for
// marking what changed inside a line: the k-th line of a run of removed
// lines against the k-th of the added lines right after it. Lines of a run
// longer than its counterpart stand against nothing.
#include <cstddef>
#include <span>
#include <vector>

#include "records/UnifiedLines.h"

namespace veltrane::records {

inline constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

// The partner (an index into kinds) of each of consecutive lines of a
// record, kNoPartner for none. kinds may start inside a run of changed lines
// (startsInRun: the line before kinds' first is a removed or added line):
// that run's place is not known, so its lines get no partner; nor do the
// removed lines of a run that kinds cut short before its added lines end.
std::vector<std::size_t> PairChangedLines(std::span<const LineKind> kinds, bool startsInRun);

}  // namespace veltrane::records
