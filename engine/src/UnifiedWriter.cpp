/*
 * Turns the per-line states of two files into a unified diff in the output record. One pass
 * gathers the lines that are not kept into blocks and notes how many kept pairs precede each, so
 * the difference of two such counts is the number of kept pairs between the blocks. Neighbouring
 * blocks with real changes are joined into hunks, and each hunk is widened by its share of context
 * and printed. Hunks go front to back, since each fixes the leading context of the next.
 */
#include "UnifiedWriter.h"

#include <algorithm>

#include "InputFile.h"
#include "LongLine.h"
#include "RecordFormat.h"

namespace veltrane::engine {

namespace {

// A run of non-kept lines between kept pairs.
struct Block {
  // Half-open, zero-based ranges, [a0, a1) in file 1 and [b0, b1) in file 2; either may be empty.
  size_t a0, a1, b0, b1;
  uint64_t keptBefore;  // kept pairs before the block
  bool real;            // holds at least one kChanged line
};

std::vector<Block> CollectBlocks(const std::vector<unsigned char>& s1, const std::vector<unsigned char>& s2) {
  std::vector<Block> blocks;
  const size_t n1 = s1.size(), n2 = s2.size();
  size_t i = 0, j = 0;
  uint64_t kept = 0;
  while (i < n1 || j < n2) {
    if (i < n1 && j < n2 && s1[i] == kKept && s2[j] == kKept) {
      ++i, ++j, ++kept;
      continue;
    }
    Block block{i, i, j, j, kept, false};
    while (i < n1 && s1[i] != kKept) block.real |= s1[i++] == kChanged;
    while (j < n2 && s2[j] != kKept) block.real |= s2[j++] == kChanged;
    // Neither side moved, so one file is used up while the other stands at a kept line; without
    // the jump to both ends the outer loop would never finish.
    if (i == block.a0 && j == block.b0) {
      // Kept lines left on one side only cannot pair: they are changes.
      i = n1, j = n2;
      block.real = true;
    }
    block.a1 = i;
    block.b1 = j;
    blocks.push_back(block);
  }
  return blocks;
}

class HunkPrinter {
 public:
  HunkPrinter(const UnifiedInput& input, OutputRecord& record) : in_(input), out_(record) {}

  // Steps back from (i, j) over `count` kept pairs, taking along the
  // ignored lines between them.
  void Back(size_t& i, size_t& j, uint64_t count) const {
    // The walk ends as soon as the count is used up, so ignored lines beyond the outermost context
    // pair stay out of the hunk; Forward mirrors this.
    const auto& s1 = *in_.state1;
    const auto& s2 = *in_.state2;
    while (count > 0) {
      if (i > 0 && s1[i - 1] != kKept)
        --i;
      else if (j > 0 && s2[j - 1] != kKept)
        --j;
      else if (i > 0 && j > 0)
        --i, --j, --count;
      else
        break;
    }
  }
  void Forward(size_t& i, size_t& j, uint64_t count) const {
    const auto& s1 = *in_.state1;
    const auto& s2 = *in_.state2;
    const size_t n1 = s1.size(), n2 = s2.size();
    while (count > 0) {
      if (i < n1 && s1[i] != kKept)
        ++i;
      else if (j < n2 && s2[j] != kKept)
        ++j;
      else if (i < n1 && j < n2)
        ++i, ++j, --count;
      else
        break;
    }
  }

  void Print(size_t i0, size_t i1, size_t j0, size_t j1) {
    uint64_t count1 = i1 - i0, count2 = j1 - j0;
    out_.Append("@@ -");
    // Line numbers start at 1, but an empty range names the line before it: i0 = 4, i1 = 7 prints
    // "5,3", while i0 = i1 = 4 prints "4,0".
    out_.AppendNumber(count1 == 0 ? i0 : i0 + 1);
    out_.Append(',');
    out_.AppendNumber(count1);
    out_.Append(" +");
    out_.AppendNumber(count2 == 0 ? j0 : j0 + 1);
    out_.Append(',');
    out_.AppendNumber(count2);
    out_.Append(" @@\n");
    in_.reader1->Prepare(i0, i1);
    in_.reader2->Prepare(j0, j1);
    const auto& s1 = *in_.state1;
    const auto& s2 = *in_.state2;
    size_t i = i0, j = j0;
    while ((i < i1 || j < j1) && !stopped_) {
      if (i < i1 && j < j1 && s1[i] == kKept && s2[j] == kKept) {
        Line(' ', *in_.table1, *in_.reader1, i++);
        ++j;
        continue;
      }
      size_t from = i;
      while (i < i1 && s1[i] != kKept) ++i;
      size_t to = j;
      while (j < j1 && s2[j] != kKept) ++j;
      for (size_t k = from; k < i; ++k) Line('-', *in_.table1, *in_.reader1, k);
      for (size_t k = to; k < j; ++k) Line('+', *in_.table2, *in_.reader2, k);
      if (i == from && j == to) break;  // inconsistent states: never loop
    }
  }

  // Whether a heeded stop came: the lines after it were left out.
  bool Stopped() const { return stopped_; }

 private:
  void Line(char sign, const LineTable& table, LineReader& reader, size_t index) {
    // One hunk may be the whole of two large files.
    if (stopped_ || (in_.heedStop && StopAsked())) {
      stopped_ = true;
      return;
    }
    out_.Append(sign);
    if (table.FullLength(index) > kLongLine) {
      AppendFileBytes(reader.File(), table.begin[index], table.FullLength(index), out_);
    } else {
      std::string_view line = reader.Line(index);
      out_.AppendBytes(line.data(), line.size());
    }
    // The bytes of other lines bring their own line end; here the break must come before the
    // marker.
    if (table.End(index) == kNoLineEnd) out_.Append("\n\\ No newline at end of file\n");
  }

  const UnifiedInput& in_;
  OutputRecord& out_;
  bool stopped_ = false;
};

// The two shares never add up to more than the gap, which keeps adjoining hunks apart: a gap of 5
// gives 3 trailing and 2 leading pairs, a gap of 1 gives 1 and 0, and from 6 on both get 3.
uint64_t LeadShare(uint64_t gap) { return std::min<uint64_t>(kContextLines, gap / 2); }
uint64_t TrailShare(uint64_t gap) { return std::min<uint64_t>(kContextLines, gap - LeadShare(gap)); }

}  // namespace

bool WriteUnifiedDiff(const UnifiedInput& input, OutputRecord& record) {
  record.Append("--- ");
  record.Append(RecordPath(input.path1));
  record.Append("\n+++ ");
  record.Append(RecordPath(input.path2));
  record.Append('\n');

  std::vector<Block> all = CollectBlocks(*input.state1, *input.state2);
  std::vector<size_t> real;
  for (size_t k = 0; k < all.size(); ++k) {
    if (all[k].real) real.push_back(k);
  }
  // At least 1, so blocks with no kept pair between them are always joined; kept lines left over
  // on one side can produce such neighbours.
  const uint64_t merge = input.mergeDistance < 1 ? 1 : static_cast<uint64_t>(input.mergeDistance);
  HunkPrinter printer(input, record);

  size_t r = 0;
  uint64_t leadBudget = kContextLines;
  while (r < real.size()) {
    if (printer.Stopped() || (input.heedStop && StopAsked())) return false;
    // Gaps are measured between neighbours, not from the first block, so a chain can grow: with
    // merge 4, blocks at keptBefore 0, 3 and 6 become one hunk.
    size_t last = r;
    while (last + 1 < real.size() && all[real[last + 1]].keptBefore - all[real[last]].keptBefore < merge) ++last;
    const Block& first = all[real[r]];
    const Block& end = all[real[last]];
    size_t i0 = first.a0, j0 = first.b0;
    printer.Back(i0, j0, leadBudget);
    uint64_t trail = kContextLines;
    if (last + 1 < real.size()) {
      uint64_t gap = all[real[last + 1]].keptBefore - end.keptBefore;
      trail = TrailShare(gap);
      leadBudget = LeadShare(gap);
    }
    size_t i1 = end.a1, j1 = end.b1;
    printer.Forward(i1, j1, trail);
    printer.Print(i0, i1, j0, j1);
    r = last + 1;
  }
  return !printer.Stopped();
}

}  // namespace veltrane::engine
