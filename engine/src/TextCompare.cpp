#include "TextCompare.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "BinaryCompare.h"
#include "DiffCore.h"
#include "KeyStats.h"
#include "LineHash.h"
#include "LineReader.h"
#include "LineTable.h"
#include "LongLine.h"
#include "Parallel.h"
#include "RecordFormat.h"
#include "UnifiedWriter.h"

namespace veltrane::engine {

namespace {

// Middle parts with at least this many lines (both sides together) are cut
// at lines unique on both sides before the search; smaller ones are diffed
// whole, which is exact.
constexpr size_t kAnchorFrom = 1 << 16;

// The lines that take part in the comparison: all of them, or all but the
// comment-only ones.
struct Compared {
  const uint64_t* key = nullptr;
  size_t count = 0;
  std::vector<uint64_t> ownKeys;   // filled only when lines are left out
  std::vector<uint32_t> rawIndex;  // likewise; else compared index == raw index

  size_t Raw(size_t i) const { return rawIndex.empty() ? i : rawIndex[i]; }
};

void SelectCompared(const LineTable& table, Compared& compared) {
  size_t leftOut = 0;
  for (unsigned char flag : table.flags) leftOut += (flag & kLeftOut) != 0;
  if (leftOut == 0) {
    compared.key = table.hash.data();
    compared.count = table.Count();
    return;
  }
  compared.ownKeys.reserve(table.Count() - leftOut);
  compared.rawIndex.reserve(table.Count() - leftOut);
  for (size_t i = 0; i < table.Count(); ++i) {
    if (table.LeftOut(i)) continue;
    compared.ownKeys.push_back(table.hash[i]);
    compared.rawIndex.push_back(static_cast<uint32_t>(i));
  }
  compared.key = compared.ownKeys.data();
  compared.count = compared.ownKeys.size();
}

// Whether line i of file 1 and line j of file 2 count as equal: raw content
// and line end alike, or normalised content alike.
class LinesAlike {
 public:
  LinesAlike(const InputFile& file1, const LineTable& t1, const InputFile& file2, const LineTable& t2,
             const CompareOptions& options)
      : file1_(file1),
        file2_(file2),
        t1_(t1),
        t2_(t2),
        reader1_(file1, t1),
        reader2_(file2, t2),
        options_(options),
        normalise_(options.normalises()),
        normaliser_(options) {}

  bool operator()(size_t i, size_t j) {
    if (t1_.FullLength(i) > kLongLine || t2_.FullLength(j) > kLongLine) {
      if (!normalise_ && t1_.End(i) != t2_.End(j)) return false;
      return LongLinesAlike(file1_, t1_.begin[i], t1_.ContentLength(i), file2_, t2_.begin[j], t2_.ContentLength(j),
                            options_);
    }
    if (!normalise_) {
      if (t1_.End(i) != t2_.End(j) || t1_.FullLength(i) != t2_.FullLength(j)) return false;
      std::string_view a = reader1_.Line(i);
      std::string_view b = reader2_.Line(j);
      return a == b;
    }
    std::string_view a = reader1_.Content(i);
    std::string_view b = reader2_.Content(j);
    return normaliser_.Equal(a.data(), a.size(), b.data(), b.size());
  }

  // Same content, line ends aside (for the raw comparison only).
  bool SameContent(size_t i, size_t j) {
    if (t1_.ContentLength(i) != t2_.ContentLength(j)) return false;
    if (t1_.FullLength(i) > kLongLine || t2_.FullLength(j) > kLongLine)
      return LongLinesAlike(file1_, t1_.begin[i], t1_.ContentLength(i), file2_, t2_.begin[j], t2_.ContentLength(j),
                            CompareOptions{});
    return reader1_.Content(i) == reader2_.Content(j);
  }

 private:
  const InputFile& file1_;
  const InputFile& file2_;
  const LineTable& t1_;
  const LineTable& t2_;
  LineReader reader1_;
  LineReader reader2_;
  const CompareOptions& options_;
  bool normalise_;
  LineNormaliser normaliser_;
};

// Lines differing in their line ends only: same count, same content
// lengths, and equal hashes wherever the line ends agree. Cheap first; the
// bytes are read only when all of that holds.
bool DifferOnlyInLineEnds(const InputFile& file1, const LineTable& t1, const InputFile& file2, const LineTable& t2,
                          const CompareOptions& options) {
  if (t1.Count() != t2.Count()) return false;
  for (size_t i = 0; i < t1.Count(); ++i) {
    if (t1.ContentLength(i) != t2.ContentLength(i)) return false;
    if (t1.End(i) == t2.End(i) && t1.hash[i] != t2.hash[i]) return false;
  }
  LinesAlike alike(file1, t1, file2, t2, options);
  for (size_t i = 0; i < t1.Count(); ++i) {
    if (!alike.SameContent(i, i)) return false;
  }
  return true;
}

// Diffs parts of the compared lines, setting changed flags (1) per compared
// line. Lines marked unmatched are changes without a search.
class PartDiffer {
 public:
  PartDiffer(const Compared& c1, const Compared& c2, const KeyStats& stats, size_t head,
             std::vector<unsigned char>& changed1, std::vector<unsigned char>& changed2)
      : c1_(c1), c2_(c2), stats_(stats), head_(head), changed1_(changed1), changed2_(changed2) {}

  // Compared lines [x0, x1) of file 1 against [y0, y1) of file 2.
  void Diff(size_t x0, size_t x1, size_t y0, size_t y1) {
    keys1_.clear();
    keys2_.clear();
    where1_.clear();
    where2_.clear();
    for (size_t x = x0; x < x1; ++x) {
      if (stats_.unmatched1[x - head_])
        changed1_[x] = 1;
      else
        keys1_.push_back(c1_.key[x]), where1_.push_back(static_cast<uint32_t>(x));
    }
    for (size_t y = y0; y < y1; ++y) {
      if (stats_.unmatched2[y - head_])
        changed2_[y] = 1;
      else
        keys2_.push_back(c2_.key[y]), where2_.push_back(static_cast<uint32_t>(y));
    }
    if (keys1_.empty() || keys2_.empty()) {
      for (size_t x : where1_) changed1_[x] = 1;
      for (size_t y : where2_) changed2_[y] = 1;
      return;
    }
    flags1_.assign(keys1_.size(), 0);
    flags2_.assign(keys2_.size(), 0);
    DiffSequences(keys1_.data(), static_cast<int64_t>(keys1_.size()), keys2_.data(),
                  static_cast<int64_t>(keys2_.size()), flags1_.data(), flags2_.data());
    for (size_t k = 0; k < keys1_.size(); ++k) changed1_[where1_[k]] = flags1_[k];
    for (size_t k = 0; k < keys2_.size(); ++k) changed2_[where2_[k]] = flags2_[k];
  }

 private:
  const Compared& c1_;
  const Compared& c2_;
  const KeyStats& stats_;
  size_t head_;
  std::vector<unsigned char>& changed1_;
  std::vector<unsigned char>& changed2_;
  std::vector<uint64_t> keys1_, keys2_;
  std::vector<uint32_t> where1_, where2_;  // compared line indices (below 2^30)
  std::vector<unsigned char> flags1_, flags2_;
};

struct Anchor {
  uint32_t x;
  uint32_t y;
};

// The longest chain of unique-on-both-sides lines that is increasing on
// both sides (patience sorting, O(A log A)).
std::vector<Anchor> AnchorChain(const KeyStats& stats) {
  std::vector<Anchor> candidates;
  for (size_t x = 0; x < stats.partner1.size(); ++x) {
    if (stats.partner1[x] != kNoPartner) candidates.push_back({static_cast<uint32_t>(x), stats.partner1[x]});
  }
  std::vector<uint32_t> tails;  // index of the candidate ending each pile
  std::vector<int64_t> previous(candidates.size(), -1);
  for (size_t k = 0; k < candidates.size(); ++k) {
    uint32_t y = candidates[k].y;
    // Nearly sorted in the usual case: extending the longest pile is O(1).
    if (!tails.empty() && candidates[tails.back()].y < y) {
      previous[k] = tails.back();
      tails.push_back(static_cast<uint32_t>(k));
      continue;
    }
    auto at = std::lower_bound(tails.begin(), tails.end(), y,
                               [&](uint32_t tail, uint32_t value) { return candidates[tail].y < value; });
    if (at != tails.begin()) previous[k] = *(at - 1);
    if (at == tails.end())
      tails.push_back(static_cast<uint32_t>(k));
    else
      *at = static_cast<uint32_t>(k);
  }
  std::vector<Anchor> chain(tails.size());
  int64_t k = tails.empty() ? -1 : tails.back();
  for (size_t slot = chain.size(); slot > 0; --slot) {
    chain[slot - 1] = candidates[static_cast<size_t>(k)];
    k = previous[static_cast<size_t>(k)];
  }
  return chain;
}

// Diffs the compared lines, setting changed1/changed2 per compared line.
void DiffCompared(const Compared& c1, const Compared& c2, unsigned threads, std::vector<unsigned char>& changed1,
                  std::vector<unsigned char>& changed2) {
  const size_t n1 = c1.count, n2 = c2.count;
  size_t head = 0;
  while (head < n1 && head < n2 && c1.key[head] == c2.key[head]) ++head;
  size_t tail = 0;
  while (tail < n1 - head && tail < n2 - head && c1.key[n1 - 1 - tail] == c2.key[n2 - 1 - tail]) ++tail;
  const size_t end1 = n1 - tail, end2 = n2 - tail;
  const size_t mid1 = end1 - head, mid2 = end2 - head;
  if (mid1 == 0 || mid2 == 0) {
    for (size_t k = head; k < end1; ++k) changed1[k] = 1;
    for (size_t k = head; k < end2; ++k) changed2[k] = 1;
    return;
  }

  const bool anchored = mid1 + mid2 >= kAnchorFrom;
  KeyStats stats;
  CountKeys(c1.key + head, mid1, c2.key + head, mid2, anchored, threads, stats);
  if (!anchored) {
    PartDiffer(c1, c2, stats, head, changed1, changed2).Diff(head, end1, head, end2);
    return;
  }
  std::vector<Anchor> chain = AnchorChain(stats);
  std::vector<uint32_t>().swap(stats.partner1);
  // Parts between neighbouring anchors are independent: diff them on
  // helper threads, each with its own part of the chain.
  const size_t parts = chain.size() + 1;
  unsigned groups = parts >= 1024 ? threads : 1;
  RunJobs(groups, [&](unsigned group) {
    PartDiffer differ(c1, c2, stats, head, changed1, changed2);
    size_t first = parts * group / groups, last = parts * (group + 1) / groups;
    for (size_t p = first; p < last; ++p) {
      size_t x0 = p == 0 ? head : head + chain[p - 1].x + 1;
      size_t y0 = p == 0 ? head : head + chain[p - 1].y + 1;
      size_t x1 = p == chain.size() ? end1 : head + chain[p].x;
      size_t y1 = p == chain.size() ? end2 : head + chain[p].y;
      if (x0 < x1 || y0 < y1) differ.Diff(x0, x1, y0, y1);
    }
  });
}

// Checks every kept pair byte by byte (or normalised) on helper threads,
// each over its own stretch of pairs; a pair that is not alike (a hash
// collision) becomes a change. Returns whether any change remains.
bool VerifyKept(const InputFile& file1, const LineTable& t1, const Compared& c1, const InputFile& file2,
                const LineTable& t2, const Compared& c2, const CompareOptions& options, unsigned threads,
                std::vector<unsigned char>& changed1, std::vector<unsigned char>& changed2,
                std::vector<unsigned char>& state1, std::vector<unsigned char>& state2) {
  // Where each stretch starts: (i, j) positions of the walk.
  struct Start {
    size_t i, j;
  };
  const size_t stretches = c1.count >= (size_t{1} << 18) ? threads : 1;
  std::vector<Start> starts;
  bool anyChange = false;
  {
    size_t i = 0, j = 0, step = c1.count / stretches + 1, nextStart = 0;
    while (i < c1.count || j < c2.count) {
      if (i < c1.count && changed1[i]) {
        anyChange = true;
        ++i;
        continue;
      }
      if (j < c2.count && changed2[j]) {
        anyChange = true;
        ++j;
        continue;
      }
      if (i >= c1.count || j >= c2.count) {
        anyChange = true;
        break;
      }
      if (i >= nextStart) {
        starts.push_back({i, j});
        nextStart += step;
      }
      ++i, ++j;
    }
    starts.push_back({c1.count, c2.count});
  }
  std::vector<unsigned char> found(starts.size(), 0);
  RunJobs(static_cast<unsigned>(starts.size() - 1), [&](unsigned s) {
    LinesAlike alike(file1, t1, file2, t2, options);
    size_t i = starts[s].i, j = starts[s].j;
    const size_t iEnd = starts[s + 1].i, jEnd = starts[s + 1].j;
    while (i < iEnd && j < jEnd) {
      if (changed1[i]) {
        ++i;
        continue;
      }
      if (changed2[j]) {
        ++j;
        continue;
      }
      size_t raw1 = c1.Raw(i), raw2 = c2.Raw(j);
      if (!alike(raw1, raw2)) {
        state1[raw1] = kChanged;
        state2[raw2] = kChanged;
        found[s] = 1;
      }
      ++i, ++j;
    }
  });
  for (unsigned char f : found) anyChange |= f != 0;
  return anyChange;
}

}  // namespace

TextVerdict CompareText(const TextRequest& request, OutputRecord& record) {
  const CompareOptions& options = request.options;
  const InputFile& file1 = *request.file1;
  const InputFile& file2 = *request.file2;
  // Looked at after each phase: the reads of a stopped file bring nothing,
  // and the phases after them would work on what is left for nothing.
  const auto stopped = [&] { return file1.Stopped() || file2.Stopped(); };
  try {
    // Equal bytes give equal lines under any options.
    if (SameBytes(file1, file2)) return TextVerdict::Same;
    if (stopped()) return TextVerdict::Stopped;

    LineTable table1, table2;
    const unsigned threads = HelperThreads(12);
    const unsigned each = threads / 2 > 0 ? threads / 2 : 1;
    // Small pairs (most pairs of a folder run) stay on the calling
    // thread: starting a helper costs more than it saves.
    const bool large = file1.Size() + file2.Size() >= (uint64_t{4} << 20);
    bool built1 = false, built2 = false;
    RunJobs(large ? 2 : 1, [&](unsigned job) {
      if (job == 0) built1 = BuildLineTable(file1, options, each, table1);
      if (job == 1 || !large) built2 = BuildLineTable(file2, options, each, table2);
    });
    if (stopped()) return TextVerdict::Stopped;
    if (!built1 || !built2) return TextVerdict::NoMemory;
    // Line indices are 32-bit inside the search.
    if (table1.Count() >= (size_t{1} << 30) || table2.Count() >= (size_t{1} << 30)) return TextVerdict::NoMemory;

    // Without options, files whose lines differ in their line ends only
    // are the same.
    if (!options.normalises() && DifferOnlyInLineEnds(file1, table1, file2, table2, options)) return TextVerdict::Same;

    Compared c1, c2;
    RunJobs(large ? 2 : 1, [&](unsigned job) {
      if (job == 0) SelectCompared(table1, c1);
      if (job == 1 || !large) SelectCompared(table2, c2);
    });
    std::vector<unsigned char> changed1(c1.count, 0), changed2(c2.count, 0);
    DiffCompared(c1, c2, threads, changed1, changed2);
    if (stopped()) return TextVerdict::Stopped;

    std::vector<unsigned char> state1(table1.Count(), kIgnored), state2(table2.Count(), kIgnored);
    for (size_t k = 0; k < c1.count; ++k) state1[c1.Raw(k)] = changed1[k] ? kChanged : kKept;
    for (size_t k = 0; k < c2.count; ++k) state2[c2.Raw(k)] = changed2[k] ? kChanged : kKept;
    // Kept pairs are checked byte by byte, so a hash collision can only
    // cost minimality, never correctness.
    const bool anyChange =
        VerifyKept(file1, table1, c1, file2, table2, c2, options, threads, changed1, changed2, state1, state2);
    if (stopped()) return TextVerdict::Stopped;
    if (!anyChange) return TextVerdict::Same;
    // A file that could not be read whole gets no diff: the caller tells.
    if (!file1.Intact() || !file2.Intact()) return TextVerdict::Different;
    // The verdict stands. The diff's lines are read whole, so that no line
    // of it is one a stop left unread; a stop still ends it between hunks.
    const bool heedStop = file1.HeedsStop();
    file1.HeedStop(false);
    file2.HeedStop(false);
    AppendRecordHeader(record, request.differentHeadline, false, request.path1, request.path2);
    LineReader reader1(file1, table1), reader2(file2, table2);
    UnifiedInput input{request.path1, request.path2,         &table1, &table2, &state1, &state2, &reader1,
                       &reader2,      request.mergeDistance, heedStop};
    return WriteUnifiedDiff(input, record) ? TextVerdict::Different : TextVerdict::Stopped;
  } catch (const std::bad_alloc&) {
    return TextVerdict::NoMemory;
  }
}

}  // namespace veltrane::engine
