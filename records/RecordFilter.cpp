/*
 * Picks the rows of a list in steps: Step tests records from at_ on and appends the numbers of
 * those that pass to the caller's rows. Kind and folder are tested before the name, which costs a
 * text search. The position stays in at_ between calls, so a caller repeats Step until it returns
 * true and then looks at status().
 */
#include "records/RecordFilter.h"

#include <algorithm>
#include <array>

namespace veltrane::records {

namespace {

constexpr std::array<char, 256> LowerTable() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return table;
}
constexpr std::array<char, 256> kLower = LowerTable();

// Setting bit 0x20 maps A-Z onto a-z, and no byte other than a letter lands in that range.
bool HasLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

}  // namespace

bool PassesKind(const RecordFilter& filter, RecordKind kind) {
  switch (kind) {
    case RecordKind::Same:
      return filter.same;
    case RecordKind::File1OpenError:
    case RecordKind::File2OpenError:
      return filter.oneSided;
    default:
      return filter.different;
  }
}

bool HoldsLowered(std::string_view text, std::string_view lowerNeedle) {
  if (lowerNeedle.empty()) return true;
  if (text.size() < lowerNeedle.size()) return false;
  // Without letters case does not matter: the library's search, which is fast.
  if (!HasLetter(lowerNeedle)) return text.find(lowerNeedle) != std::string_view::npos;
  const char first = lowerNeedle[0];
  // Both cases of the first byte are compared directly, so the table is needed only once a start
  // fits.
  const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
  // Cannot wrap, as shorter texts have returned above; 5 bytes and a needle of 3 give starts 0 to
  // 2.
  const std::size_t last = text.size() - lowerNeedle.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (text[i] != first && text[i] != firstUpper) continue;
    std::size_t k = 1;
    while (k < lowerNeedle.size() && kLower[static_cast<unsigned char>(text[i + k])] == lowerNeedle[k]) ++k;
    if (k == lowerNeedle.size()) return true;
  }
  return false;
}

FilterPass::FilterPass(RecordFilter filter, std::size_t from) : filter_(std::move(filter)), at_(from) {
  // HoldsLowered lowers only the text, so a capital left in the name would never match.
  for (char& c : filter_.name) c = kLower[static_cast<unsigned char>(c)];
  // A folder number outside the tree becomes "any folder" here, before Contains could be asked
  // about it.
  if (filter_.tree != nullptr && filter_.folder >= filter_.tree->NodeCount()) filter_.folder = FolderTree::kNoNode;
}

bool FilterPass::Step(const RecordIndex& index, std::size_t records, std::vector<std::uint32_t>& rows) {
  const std::size_t count = index.Count();
  const std::size_t to = records == 0 ? count : std::min(count, at_ + records);
  const bool byFolder = filter_.tree != nullptr && filter_.folder != FolderTree::kNoNode;
  const auto inFolder = [&](std::size_t i) {
    // Records the tree was not built of (the file grew since) lie nowhere in it.
    return !byFolder || (i < filter_.tree->RecordCount() && filter_.tree->Contains(filter_.folder, i));
  };
  if (filter_.name.empty()) {
    // The kind alone: the paths of the records not shown are not divided.
    for (std::size_t i = at_; i < to; ++i)
      if (PassesKind(filter_, index.KindOf(i)) && inFolder(i)) rows.push_back(static_cast<std::uint32_t>(i));
    at_ = to;
    return at_ >= index.Count();
  }
  std::size_t next = at_;
  status_ = index.ForEachPaths(at_, to, [&](std::size_t i, const std::string& path1, const std::string& path2) {
    next = i + 1;
    if (PassesKind(filter_, index.KindOf(i)) && inFolder(i) &&
        (HoldsLowered(path1, filter_.name) || HoldsLowered(path2, filter_.name)))
      rows.push_back(static_cast<std::uint32_t>(i));
    return true;
  });
  // After a read error the position is just behind the last record handed over, and the true
  // returned then does not mean the index's end.
  at_ = status_.ok() ? to : next;
  return at_ >= index.Count() || !status_.ok();
}

}  // namespace veltrane::records
