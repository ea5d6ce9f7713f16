#include "DiffCore.h"

#include <climits>
#include <vector>

namespace veltrane::engine {

namespace {

struct Split {
  int32_t x;
  int32_t y;
  bool lowMinimal;   // the part before the split is to be diffed exactly
  bool highMinimal;  // the part after it likewise
};

struct Range {
  int32_t xoff, xlim, yoff, ylim;
  bool minimal;
};

class MyersDiff {
 public:
  MyersDiff(const uint64_t* a, int32_t n, const uint64_t* b, int32_t m, unsigned char* changed1,
            unsigned char* changed2, DiffLimits limits)
      : a_(a), b_(b), changed1_(changed1), changed2_(changed2), diagonals_(static_cast<size_t>(n) + m + 3) {
    forward_.resize(diagonals_);
    backward_.resize(diagonals_);
    // Diagonal k = x - y runs from -m to n; index k + m + 1 keeps one
    // spare slot on each side for the neighbours read at the edges.
    shift_ = m + 1;
    expensive_ = limits.expensiveCost;
    if (expensive_ <= 0) {
      // About the square root of the input size, at least 4096.
      expensive_ = 1;
      for (uint64_t size = static_cast<uint64_t>(n) + m + 3; size != 0; size >>= 2) expensive_ <<= 1;
      if (expensive_ < 4096) expensive_ = 4096;
    }
    budget_ = limits.totalBudget;
    if (budget_ <= 0) budget_ = int64_t{400} * (static_cast<int64_t>(n) + m) + (int64_t{1} << 28);
    n_ = n;
    m_ = m;
  }

  void Run() {
    std::vector<Range> pending;
    pending.push_back({0, n_, 0, m_, false});
    while (!pending.empty()) {
      Range range = pending.back();
      pending.pop_back();
      Compare(range, pending);
    }
  }

 private:
  int32_t& F(int32_t k) { return forward_[static_cast<size_t>(k + shift_)]; }
  int32_t& B(int32_t k) { return backward_[static_cast<size_t>(k + shift_)]; }

  void Compare(Range r, std::vector<Range>& pending) {
    while (r.xoff < r.xlim && r.yoff < r.ylim && a_[r.xoff] == b_[r.yoff]) ++r.xoff, ++r.yoff;
    while (r.xoff < r.xlim && r.yoff < r.ylim && a_[r.xlim - 1] == b_[r.ylim - 1]) --r.xlim, --r.ylim;
    if (r.xoff == r.xlim || r.yoff == r.ylim || spent_ > budget_) {
      for (int32_t x = r.xoff; x < r.xlim; ++x) changed1_[x] = 1;
      for (int32_t y = r.yoff; y < r.ylim; ++y) changed2_[y] = 1;
      return;
    }
    Split split = Middle(r.xoff, r.xlim, r.yoff, r.ylim, r.minimal);
    pending.push_back({split.x, r.xlim, split.y, r.ylim, split.highMinimal});
    pending.push_back({r.xoff, split.x, r.yoff, split.y, split.lowMinimal});
  }

  // Finds a point on an optimal (or, past the expensive cost, a good) path
  // through [xoff, xlim) x [yoff, ylim), searching from both corners at once.
  // Precondition: the first and the last elements of the two ranges differ.
  Split Middle(int32_t xoff, int32_t xlim, int32_t yoff, int32_t ylim, bool minimal) {
    const int32_t dmin = xoff - ylim;
    const int32_t dmax = xlim - yoff;
    const int32_t fmid = xoff - yoff;
    const int32_t bmid = xlim - ylim;
    int32_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    const bool odd = ((fmid - bmid) & 1) != 0;
    F(fmid) = xoff;
    B(bmid) = xlim;

    for (int64_t cost = 1;; ++cost) {
      // One more edit forward.
      if (fmin > dmin)
        F(--fmin - 1) = -1;
      else
        ++fmin;
      if (fmax < dmax)
        F(++fmax + 1) = -1;
      else
        --fmax;
      for (int32_t d = fmax; d >= fmin; d -= 2) {
        int32_t low = F(d - 1), high = F(d + 1);
        int32_t x = low >= high ? low + 1 : high;
        int32_t y = x - d;
        int32_t start = x;
        while (x < xlim && y < ylim && a_[x] == b_[y]) ++x, ++y;
        spent_ += 1 + (x - start);
        F(d) = x;
        if (odd && bmin <= d && d <= bmax && B(d) <= x) return {x, y, true, true};
      }
      // One more edit backward.
      if (bmin > dmin)
        B(--bmin - 1) = INT32_MAX;
      else
        ++bmin;
      if (bmax < dmax)
        B(++bmax + 1) = INT32_MAX;
      else
        --bmax;
      for (int32_t d = bmax; d >= bmin; d -= 2) {
        int32_t low = B(d - 1), high = B(d + 1);
        int32_t x = low < high ? low : high - 1;
        int32_t y = x - d;
        int32_t start = x;
        while (x > xoff && y > yoff && a_[x - 1] == b_[y - 1]) --x, --y;
        spent_ += 1 + (start - x);
        B(d) = x;
        if (!odd && fmin <= d && d <= fmax && x <= F(d)) return {x, y, true, true};
      }
      if (minimal) continue;
      if (cost < expensive_ && spent_ <= budget_) continue;

      // Too expensive: take the furthest-reaching forward or backward
      // path, whichever got further, and split there.
      int64_t forwardBest = -1;
      int32_t forwardX = xoff;
      for (int32_t d = fmax; d >= fmin; d -= 2) {
        int32_t x = F(d) < xlim ? F(d) : xlim;
        int32_t y = x - d;
        if (ylim < y) x = ylim + d, y = ylim;
        if (forwardBest < static_cast<int64_t>(x) + y) forwardBest = static_cast<int64_t>(x) + y, forwardX = x;
      }
      int64_t backwardBest = INT64_MAX;
      int32_t backwardX = xlim;
      for (int32_t d = bmax; d >= bmin; d -= 2) {
        int32_t x = B(d) > xoff ? B(d) : xoff;
        int32_t y = x - d;
        if (y < yoff) x = yoff + d, y = yoff;
        if (static_cast<int64_t>(x) + y < backwardBest) backwardBest = static_cast<int64_t>(x) + y, backwardX = x;
      }
      if (static_cast<int64_t>(xlim) + ylim - backwardBest < forwardBest - (static_cast<int64_t>(xoff) + yoff)) {
        return {forwardX, static_cast<int32_t>(forwardBest - forwardX), true, false};
      }
      return {backwardX, static_cast<int32_t>(backwardBest - backwardX), false, true};
    }
  }

  const uint64_t* a_;
  const uint64_t* b_;
  unsigned char* changed1_;
  unsigned char* changed2_;
  size_t diagonals_;
  std::vector<int32_t> forward_;
  std::vector<int32_t> backward_;
  int32_t shift_ = 0;
  int32_t n_ = 0;
  int32_t m_ = 0;
  int64_t expensive_ = 0;
  int64_t budget_ = 0;
  int64_t spent_ = 0;
};

}  // namespace

void DiffSequences(const uint64_t* a, int64_t n, const uint64_t* b, int64_t m, unsigned char* changed1,
                   unsigned char* changed2, DiffLimits limits) {
  if (n >= (int64_t{1} << 30) || m >= (int64_t{1} << 30)) {
    // Beyond what the 32-bit search arrays address: a coarse but valid
    // script, after the common ends.
    int64_t head = 0;
    while (head < n && head < m && a[head] == b[head]) ++head;
    int64_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
    for (int64_t x = head; x < n - tail; ++x) changed1[x] = 1;
    for (int64_t y = head; y < m - tail; ++y) changed2[y] = 1;
    return;
  }
  MyersDiff diff(a, static_cast<int32_t>(n), b, static_cast<int32_t>(m), changed1, changed2, limits);
  diff.Run();
}

}  // namespace veltrane::engine
