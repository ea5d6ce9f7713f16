#include "records/ChangedWords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "text/TextHelpers.h"

namespace veltrane::records {

WordIgnore WordIgnoreFromOptions(std::string_view options) {
  WordIgnore ignore;
  for (const char letter : options) {
    if (letter == 'c') break;  // the comment marker follows, not letters
    if (letter == 'u') ignore.ignoreCase = true;
    if (letter == 's') ignore.ignoreSpace = true;
  }
  return ignore;
}

namespace {

enum class ByteClass : std::uint8_t { Word, Blank, Other };

constexpr std::array<ByteClass, 256> MakeClasses() {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
    classes[c] = word ? ByteClass::Word : (c == ' ' || c == '\t') ? ByteClass::Blank : ByteClass::Other;
  }
  return classes;
}
constexpr std::array<ByteClass, 256> kClasses = MakeClasses();

ByteClass ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

// One unit of a diff: a word, or a character of a long word.
struct Unit {
  std::uint32_t begin, end;
  std::uint32_t hash;
};

class Comparer {
 public:
  Comparer(std::string_view a, std::string_view b, WordIgnore ignore) : a_(a), b_(b), ignore_(ignore) {}

  bool Equal(const Unit& x, const Unit& y) const {
    if (x.hash != y.hash || x.end - x.begin != y.end - y.begin) return false;
    const char* p = a_.data() + x.begin;
    const char* q = b_.data() + y.begin;
    const std::size_t n = x.end - x.begin;
    if (!ignore_.ignoreCase) return std::memcmp(p, q, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
      if (Fold(p[i]) != Fold(q[i])) return false;
    return true;
  }

 private:
  std::string_view a_, b_;
  WordIgnore ignore_;
};

// A hash of a unit from its length and its first and last eight bytes
// (folded): one multiplication a unit, where a hash of every byte would be
// a chain of them as long as the line. Units of equal hash are compared.
std::uint32_t HashOf(std::string_view bytes, bool foldCase) {
  auto load = [&](std::size_t at, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
      word = word << 8 | (foldCase ? Fold(bytes[at + i]) : static_cast<unsigned char>(bytes[at + i]));
    return word;
  };
  const std::size_t n = bytes.size();
  const std::uint64_t head = load(0, std::min<std::size_t>(n, 8));
  const std::uint64_t tail = n > 8 ? load(n - 8, 8) : 0;
  const std::uint64_t mixed = (head ^ (tail << 29 | tail >> 35) ^ n * 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull;
  return static_cast<std::uint32_t>(mixed >> 32);
}

// The words of line[begin, end); blanks are left out when they do not count.
void SplitWords(std::string_view line, std::uint32_t begin, std::uint32_t end, WordIgnore ignore,
                std::vector<Unit>& units) {
  units.clear();
  std::uint32_t i = begin;
  while (i < end) {
    const ByteClass kind = ClassOf(line[i]);
    std::uint32_t j = i + 1;
    if (kind != ByteClass::Other)
      while (j < end && ClassOf(line[j]) == kind) ++j;
    if (!(kind == ByteClass::Blank && ignore.ignoreSpace))
      units.push_back({i, j, HashOf(line.substr(i, j - i), ignore.ignoreCase)});
    i = j;
  }
}

// The characters of line[begin, end).
void SplitCharacters(std::string_view line, std::uint32_t begin, std::uint32_t end, WordIgnore ignore,
                     std::vector<Unit>& units) {
  units.clear();
  const std::string_view part = line.substr(0, end);
  for (std::uint32_t i = begin; i < end;) {
    const auto length = static_cast<std::uint32_t>(text::CharacterAt(part, i).length);
    units.push_back({i, i + length, HashOf(line.substr(i, length), ignore.ignoreCase)});
    i += length;
  }
}

// Myers' greedy search for the shortest edit script between two unit
// sequences, with every reached diagonal's furthest point kept for the way
// back (kMostEdits bounds that to 33,000 entries). Marks the units that are
// not matched; false when a bound was reached (nothing marked then).
class EditSearch {
 public:
  bool Run(const std::vector<Unit>& a, const std::vector<Unit>& b, const Comparer& equal, std::vector<char>& changedA,
           std::vector<char>& changedB) {
    const auto n = static_cast<std::int64_t>(a.size()), m = static_cast<std::int64_t>(b.size());
    changedA.assign(a.size(), 1);
    changedB.assign(b.size(), 1);
    trace_.clear();
    std::uint64_t steps = 0;
    // Furthest x on diagonal k after d edits: trace_[Base(d) + (k + d) / 2].
    for (std::int64_t d = 0; d <= kMostEdits; ++d) {
      const std::size_t base = trace_.size();
      trace_.resize(base + static_cast<std::size_t>(d) + 1);
      for (std::int64_t k = -d; k <= d; k += 2) {
        std::int64_t x;
        if (d == 0) {
          x = 0;
        } else if (k == -d || (k != d && Previous(d, k - 1) < Previous(d, k + 1))) {
          x = Previous(d, k + 1);
        } else {
          x = Previous(d, k - 1) + 1;
        }
        std::int64_t y = x - k;
        while (x < n && y < m && equal.Equal(a[x], b[y])) ++x, ++y, ++steps;
        trace_[base + static_cast<std::size_t>((k + d) / 2)] = static_cast<std::int32_t>(x);
        if (x >= n && y >= m) {
          MarkBack(d, k, changedA, changedB);
          return true;
        }
      }
      steps += static_cast<std::uint64_t>(d) + 1;
      if (steps > kMostSteps) return false;
    }
    return false;
  }

 private:
  static std::size_t Base(std::int64_t d) { return static_cast<std::size_t>(d * (d + 1) / 2); }
  std::int64_t At(std::int64_t d, std::int64_t k) const {
    return trace_[Base(d) + static_cast<std::size_t>((k + d) / 2)];
  }
  std::int64_t Previous(std::int64_t d, std::int64_t k) const { return At(d - 1, k); }

  // Unmarks the matched units on the way back from (n, m), reached on
  // diagonal k after d edits.
  void MarkBack(std::int64_t d, std::int64_t k, std::vector<char>& changedA, std::vector<char>& changedB) const {
    std::int64_t x = At(d, k);
    for (; d > 0; --d) {
      const bool down = k == -d || (k != d && Previous(d, k - 1) < Previous(d, k + 1));
      const std::int64_t previousK = down ? k + 1 : k - 1;
      const std::int64_t previousX = Previous(d, previousK);
      const std::int64_t snakeStart = down ? previousX : previousX + 1;
      for (std::int64_t i = snakeStart; i < x; ++i) {
        changedA[static_cast<std::size_t>(i)] = 0;
        changedB[static_cast<std::size_t>(i - k)] = 0;
      }
      x = previousX;
      k = previousK;
    }
    for (std::int64_t i = 0; i < x; ++i) {
      changedA[static_cast<std::size_t>(i)] = 0;
      changedB[static_cast<std::size_t>(i - k)] = 0;
    }
  }

  std::vector<std::int32_t> trace_;
};

// A run of changed units on both sides, between two matched ones: units
// [a0, a1) of the old line against [b0, b1) of the new.
struct Block {
  std::size_t a0, a1, b0, b1;
};

std::vector<Block> BlocksOf(const std::vector<char>& changedA, const std::vector<char>& changedB) {
  std::vector<Block> blocks;
  std::size_t i = 0, j = 0;
  const std::size_t n = changedA.size(), m = changedB.size();
  while (i < n || j < m) {
    const std::size_t a0 = i, b0 = j;
    while (i < n && changedA[i]) ++i;
    while (j < m && changedB[j]) ++j;
    if (i != a0 || j != b0) blocks.push_back({a0, i, b0, j});
    // Matched units pair up in order.
    while (i < n && j < m && !changedA[i] && !changedB[j]) ++i, ++j;
  }
  return blocks;
}

// Whether the bytes a[ab, ae) and b[bb, be) are equal once blanks (and, with
// ignoreCase, case) are left out.
bool EqualIgnoring(std::string_view a, std::size_t ab, std::size_t ae, std::string_view b, std::size_t bb,
                   std::size_t be, WordIgnore ignore) {
  for (;;) {
    while (ab < ae && IsBlank(a[ab])) ++ab;
    while (bb < be && IsBlank(b[bb])) ++bb;
    if (ab == ae || bb == be) return ab == ae && bb == be;
    if (ignore.ignoreCase ? Fold(a[ab]) != Fold(b[bb]) : a[ab] != b[bb]) return false;
    ++ab, ++bb;
  }
}

// The common head of a and b: how many bytes of each it takes.
void CommonHead(std::string_view a, std::string_view b, WordIgnore ignore, std::size_t& i, std::size_t& j) {
  i = j = 0;
  for (;;) {
    while (i + 8 <= a.size() && j + 8 <= b.size() && std::memcmp(a.data() + i, b.data() + j, 8) == 0) i += 8, j += 8;
    while (i < a.size() && j < b.size() && a[i] == b[j]) ++i, ++j;
    if (i < a.size() && j < b.size() && ignore.ignoreCase && Fold(a[i]) == Fold(b[j])) {
      ++i, ++j;
    } else if (ignore.ignoreSpace && i < a.size() && IsBlank(a[i])) {
      ++i;
    } else if (ignore.ignoreSpace && j < b.size() && IsBlank(b[j])) {
      ++j;
    } else {
      return;
    }
  }
}

// The common tail of a[ah, ) and b[bh, ): where it starts in each.
void CommonTail(std::string_view a, std::size_t ah, std::string_view b, std::size_t bh, WordIgnore ignore,
                std::size_t& i, std::size_t& j) {
  i = a.size(), j = b.size();
  for (;;) {
    while (i >= ah + 8 && j >= bh + 8 && std::memcmp(a.data() + i - 8, b.data() + j - 8, 8) == 0) i -= 8, j -= 8;
    while (i > ah && j > bh && a[i - 1] == b[j - 1]) --i, --j;
    if (i > ah && j > bh && ignore.ignoreCase && Fold(a[i - 1]) == Fold(b[j - 1])) {
      --i, --j;
    } else if (ignore.ignoreSpace && i > ah && IsBlank(a[i - 1])) {
      --i;
    } else if (ignore.ignoreSpace && j > bh && IsBlank(b[j - 1])) {
      --j;
    } else {
      return;
    }
  }
}

// The start of the character that holds line[at] (at < size): a head that
// ends inside a UTF-8 character leaves the whole character to the middle.
std::size_t CharacterStart(std::string_view line, std::size_t at) {
  const std::size_t from = at >= 3 ? at - 3 : 0;
  for (std::size_t start = from; start < at; ++start)
    if (start + text::CharacterAt(line, start).length > at) {
      // A lead byte whose valid sequence covers at; a stray continuation
      // byte before it is a character of its own.
      const auto lead = static_cast<unsigned char>(line[start]);
      if (lead >= 0xc0) return start;
    }
  return at;
}

// at, or the end of the character at is inside of (at < size).
std::size_t CharacterEnd(std::string_view line, std::size_t at) {
  const std::size_t start = CharacterStart(line, at);
  return start < at ? start + text::CharacterAt(line, start).length : at;
}

// A head that ends inside a word goes back to the word's start, unless the
// word is long.
std::size_t HeadEdge(std::string_view line, std::size_t head) {
  if (head == 0 || head >= line.size()) return head;
  head = CharacterStart(line, head);
  if (head == 0) return head;
  const ByteClass kind = ClassOf(line[head]);
  if (kind == ByteClass::Other || ClassOf(line[head - 1]) != kind) return head;
  std::size_t start = head;
  while (start > 0 && head - start <= kLongWord && ClassOf(line[start - 1]) == kind) --start;
  return head - start <= kLongWord ? start : head;
}

// A tail that starts inside a word goes on to the word's end, unless the
// word is long.
std::size_t TailEdge(std::string_view line, std::size_t tail) {
  if (tail == 0 || tail >= line.size()) return tail;
  tail = CharacterEnd(line, tail);
  if (tail >= line.size()) return tail;
  const ByteClass kind = ClassOf(line[tail - 1]);
  if (kind == ByteClass::Other || ClassOf(line[tail]) != kind) return tail;
  std::size_t end = tail;
  while (end < line.size() && end - tail <= kLongWord && ClassOf(line[end]) == kind) ++end;
  return end - tail <= kLongWord ? end : tail;
}

// The head's edges moved back, on both lines alike, until neither cuts a
// word (or a character): a matched pair of bytes at a time, blanks passed
// over when they do not count, so that what is left of the head stays
// common.
void RetreatHead(std::string_view a, std::string_view b, WordIgnore ignore, std::size_t& i, std::size_t& j) {
  while (HeadEdge(a, i) != i || HeadEdge(b, j) != j) {
    if (ignore.ignoreSpace) {
      while (i > 0 && IsBlank(a[i - 1])) --i;
      while (j > 0 && IsBlank(b[j - 1])) --j;
    }
    if (i == 0 || j == 0) {
      i = j = 0;
      return;
    }
    --i, --j;
  }
}

// The same for the tail's edges, moved on.
void RetreatTail(std::string_view a, std::string_view b, WordIgnore ignore, std::size_t& i, std::size_t& j) {
  while (TailEdge(a, i) != i || TailEdge(b, j) != j) {
    if (ignore.ignoreSpace) {
      while (i < a.size() && IsBlank(a[i])) ++i;
      while (j < b.size() && IsBlank(b[j])) ++j;
    }
    if (i == a.size() || j == b.size()) {
      i = a.size(), j = b.size();
      return;
    }
    ++i, ++j;
  }
}

void AddStretch(std::vector<Stretch>& stretches, std::uint32_t begin, std::uint32_t end) {
  if (begin >= end) return;
  if (!stretches.empty() && stretches.back().end >= begin) {
    stretches.back().end = std::max(stretches.back().end, end);
    return;
  }
  stretches.push_back({begin, end});
}

struct Workspace {
  std::vector<Unit> a, b, subA, subB;
  std::vector<char> changedA, changedB, subChangedA, subChangedB;
  EditSearch search, subSearch;
};

bool IsWord(std::string_view line, const Unit& unit) { return ClassOf(line[unit.begin]) == ByteClass::Word; }
bool IsLong(const Unit& unit) { return unit.end - unit.begin > kLongWord; }

// Marks the changed block, by characters when it is one long word against
// one word.
void MarkBlock(std::string_view a, std::string_view b, const Block& block, WordIgnore ignore, Workspace& work,
               LineChanges& changes) {
  const std::vector<Unit>& ua = work.a;
  const std::vector<Unit>& ub = work.b;
  if (block.a1 - block.a0 == 1 && block.b1 - block.b0 == 1 && IsWord(a, ua[block.a0]) && IsWord(b, ub[block.b0]) &&
      (IsLong(ua[block.a0]) || IsLong(ub[block.b0]))) {
    SplitCharacters(a, ua[block.a0].begin, ua[block.a0].end, ignore, work.subA);
    SplitCharacters(b, ub[block.b0].begin, ub[block.b0].end, ignore, work.subB);
    if (work.subSearch.Run(work.subA, work.subB, Comparer(a, b, ignore), work.subChangedA, work.subChangedB)) {
      for (std::size_t i = 0; i < work.subA.size(); ++i)
        if (work.subChangedA[i]) AddStretch(changes.removed, work.subA[i].begin, work.subA[i].end);
      for (std::size_t j = 0; j < work.subB.size(); ++j)
        if (work.subChangedB[j]) AddStretch(changes.added, work.subB[j].begin, work.subB[j].end);
      return;
    }
  }
  if (block.a1 > block.a0) AddStretch(changes.removed, ua[block.a0].begin, ua[block.a1 - 1].end);
  if (block.b1 > block.b0) AddStretch(changes.added, ub[block.b0].begin, ub[block.b1 - 1].end);
}

}  // namespace

LineChanges FindChangedWords(std::string_view oldLine, std::string_view newLine, WordIgnore ignore) {
  LineChanges changes;
  const bool oldCr = !oldLine.empty() && oldLine.back() == '\r';
  const bool newCr = !newLine.empty() && newLine.back() == '\r';
  if (oldCr) oldLine.remove_suffix(1);
  if (newCr) newLine.remove_suffix(1);
  constexpr std::size_t kMostLine = std::numeric_limits<std::uint32_t>::max();
  if (oldLine.size() >= kMostLine || newLine.size() >= kMostLine) {
    changes.wholeMiddle = true;
    AddStretch(changes.removed, 0, static_cast<std::uint32_t>(std::min(oldLine.size(), kMostLine)));
    AddStretch(changes.added, 0, static_cast<std::uint32_t>(std::min(newLine.size(), kMostLine)));
    return changes;
  }

  std::size_t headA, headB, tailA, tailB;
  CommonHead(oldLine, newLine, ignore, headA, headB);
  if (headA == oldLine.size() && headB == newLine.size()) {
    changes.onlyLineEnd = oldCr != newCr;
    return changes;
  }
  CommonTail(oldLine, headA, newLine, headB, ignore, tailA, tailB);
  RetreatHead(oldLine, newLine, ignore, headA, headB);
  tailA = std::max(tailA, headA), tailB = std::max(tailB, headB);
  RetreatTail(oldLine, newLine, ignore, tailA, tailB);
  const auto a0 = static_cast<std::uint32_t>(headA), a1 = static_cast<std::uint32_t>(tailA);
  const auto b0 = static_cast<std::uint32_t>(headB), b1 = static_cast<std::uint32_t>(tailB);

  auto markWhole = [&] {
    changes.wholeMiddle = true;
    AddStretch(changes.removed, a0, a1);
    AddStretch(changes.added, b0, b1);
  };
  if (a1 - a0 > kMostMiddle || b1 - b0 > kMostMiddle) {
    markWhole();
    return changes;
  }

  thread_local Workspace work;
  SplitWords(oldLine, a0, a1, ignore, work.a);
  SplitWords(newLine, b0, b1, ignore, work.b);
  const Comparer equal(oldLine, newLine, ignore);
  if (!work.search.Run(work.a, work.b, equal, work.changedA, work.changedB)) {
    markWhole();
    return changes;
  }
  std::vector<Block> blocks = BlocksOf(work.changedA, work.changedB);
  // A run of blanks alone between two changes goes with them: "one two"
  // against "three four" is one change, not two around a kept blank.
  if (!ignore.ignoreSpace && blocks.size() > 1) {
    std::vector<Block> joined{blocks.front()};
    for (std::size_t k = 1; k < blocks.size(); ++k) {
      Block& last = joined.back();
      const Block& next = blocks[k];
      bool blanksBetween = next.a0 - last.a1 == 1 && next.b0 - last.b1 == 1 &&
                           ClassOf(oldLine[work.a[last.a1].begin]) == ByteClass::Blank;
      if (blanksBetween) {
        last.a1 = next.a1, last.b1 = next.b1;
      } else {
        joined.push_back(next);
      }
    }
    blocks.swap(joined);
  }
  for (const Block& block : blocks) {
    if (ignore.ignoreSpace && block.a1 > block.a0 && block.b1 > block.b0 &&
        EqualIgnoring(oldLine, work.a[block.a0].begin, work.a[block.a1 - 1].end, newLine, work.b[block.b0].begin,
                      work.b[block.b1 - 1].end, ignore))
      continue;
    MarkBlock(oldLine, newLine, block, ignore, work, changes);
  }
  return changes;
}

std::vector<std::size_t> PairChangedLines(const std::vector<LineKind>& kinds) {
  std::vector<std::size_t> partner(kinds.size(), kNoPartner);
  for (std::size_t i = 0; i < kinds.size();) {
    if (kinds[i] != LineKind::Removed) {
      ++i;
      continue;
    }
    const std::size_t removed = i;
    while (i < kinds.size() && kinds[i] == LineKind::Removed) ++i;
    const std::size_t added = i;
    while (i < kinds.size() && kinds[i] == LineKind::Added) ++i;
    const std::size_t pairs = std::min(added - removed, i - added);
    for (std::size_t k = 0; k < pairs; ++k) {
      partner[removed + k] = added + k;
      partner[added + k] = removed + k;
    }
  }
  return partner;
}

}  // namespace veltrane::records
