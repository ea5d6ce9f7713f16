#include "KeyStats.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "Parallel.h"

namespace veltrane::engine {

namespace {

// Keys are first scattered into buckets by their top bits, so that each
// bucket's table fits in a core's cache; the buckets are then counted on
// helper threads, each taking the next free bucket.
constexpr unsigned kBucketBits = 8;
constexpr unsigned kBuckets = 1u << kBucketBits;
constexpr uint32_t kSide2 = 0x80000000u;          // index flag: the key is from side 2
constexpr size_t kItemBudget = size_t{16} << 20;  // items scattered at once

struct Item {
  uint64_t key;
  uint32_t index;  // line index, | kSide2 for side 2
};

unsigned BucketOf(uint64_t key) { return static_cast<unsigned>(key >> (64 - kBucketBits)); }

// Open addressing with linear probing over the bits below the bucket bits.
class CountTable {
 public:
  struct Entry {
    uint64_t key;     // 0: empty (key 0 is stored as 1)
    uint16_t count1;  // saturating counts
    uint16_t count2;
    uint32_t where2;  // a line of side 2 with this key
  };

  void Reset(size_t items) {
    unsigned bits = 4;
    while ((size_t{1} << bits) < items + items / 2) ++bits;
    shift_ = 64 - kBucketBits - bits;
    mask_ = (size_t{1} << bits) - 1;
    slots_.assign(size_t{1} << bits, Entry{0, 0, 0, 0});
  }

  Entry& Find(uint64_t key) {
    key = key == 0 ? 1 : key;
    size_t at = static_cast<size_t>(key >> shift_) & mask_;
    for (;;) {
      Entry& entry = slots_[at];
      if (entry.key == key) return entry;
      if (entry.key == 0) {
        entry.key = key;
        return entry;
      }
      at = (at + 1) & mask_;
    }
  }

 private:
  std::vector<Entry> slots_;
  unsigned shift_ = 52;
  size_t mask_ = 15;
};

inline uint16_t Bump(uint16_t count) { return count == UINT16_MAX ? count : static_cast<uint16_t>(count + 1); }

// The keys of both sides as one sequence: side 1's lines, then side 2's.
struct BothSides {
  const uint64_t* a;
  size_t n;
  const uint64_t* b;
  size_t total;
  uint64_t KeyAt(size_t k) const { return k < n ? a[k] : b[k - n]; }
  uint32_t IndexAt(size_t k) const { return k < n ? static_cast<uint32_t>(k) : static_cast<uint32_t>(k - n) | kSide2; }
};

// The stretch [from, to) of the keys that thread t of threads takes.
inline void StretchOf(size_t total, unsigned t, unsigned threads, size_t& from, size_t& to) {
  from = total * t / threads;
  to = total * (t + 1) / threads;
}

// Buckets are scattered and counted a range at a time, so that the
// scattered copy never needs more than kItemBudget items (256 MiB) even for
// files of tens of millions of lines. Returns where each range of buckets
// ends, and the most items of one range in largestPass.
std::vector<unsigned> PlanPasses(const std::vector<size_t>& bucketSize, size_t& largestPass) {
  std::vector<unsigned> passEnd;
  size_t inPass = 0;
  largestPass = 0;
  for (unsigned bucket = 0; bucket < kBuckets; ++bucket) {
    if (inPass > 0 && inPass + bucketSize[bucket] > kItemBudget) {
      passEnd.push_back(bucket);
      inPass = 0;
    }
    inPass += bucketSize[bucket];
    if (inPass > largestPass) largestPass = inPass;
  }
  passEnd.push_back(kBuckets);
  return passEnd;
}

// Counts the items [first, last) of one bucket in table, then marks each
// item's line unmatched when its key is missing on the other side, and
// records its partner when the key occurs once on each side.
void CountBucket(CountTable& table, const Item* first, const Item* last, bool wantPartners, KeyStats& stats) {
  table.Reset(static_cast<size_t>(last - first));
  for (const Item* item = first; item != last; ++item) {
    CountTable::Entry& entry = table.Find(item->key);
    if (item->index & kSide2) {
      entry.count2 = Bump(entry.count2);
      entry.where2 = item->index & ~kSide2;
    } else {
      entry.count1 = Bump(entry.count1);
    }
  }
  for (const Item* item = first; item != last; ++item) {
    const CountTable::Entry& entry = table.Find(item->key);
    if (item->index & kSide2) {
      if (entry.count1 == 0) stats.unmatched2[item->index & ~kSide2] = 1;
    } else if (entry.count2 == 0) {
      stats.unmatched1[item->index] = 1;
    } else if (wantPartners && entry.count1 == 1 && entry.count2 == 1) {
      stats.partner1[item->index] = entry.where2;
    }
  }
}

}  // namespace

void CountKeys(const uint64_t* a, size_t n, const uint64_t* b, size_t m, bool wantPartners, unsigned threads,
               KeyStats& stats) {
  stats.unmatched1.assign(n, 0);
  stats.unmatched2.assign(m, 0);
  if (wantPartners)
    stats.partner1.assign(n, kNoPartner);
  else
    stats.partner1.clear();
  const BothSides keys{a, n, b, n + m};
  const size_t total = keys.total;
  if (total == 0) return;
  if (threads < 1) threads = 1;
  if (total < (size_t{1} << 16)) threads = 1;

  // Scatter: every thread counts its stretch of the keys per bucket, then
  // writes them to its own place in the bucket, so the order within a
  // bucket is side 1 by line, then side 2 by line, whatever the threads.
  std::vector<std::vector<size_t>> counts(threads, std::vector<size_t>(kBuckets, 0));
  RunJobs(threads, [&](unsigned t) {
    size_t from, to;
    StretchOf(total, t, threads, from, to);
    for (size_t k = from; k < to; ++k) ++counts[t][BucketOf(keys.KeyAt(k))];
  });
  std::vector<size_t> bucketSize(kBuckets, 0);
  for (unsigned t = 0; t < threads; ++t)
    for (unsigned bucket = 0; bucket < kBuckets; ++bucket) bucketSize[bucket] += counts[t][bucket];

  size_t largestPass = 0;
  const std::vector<unsigned> passEnd = PlanPasses(bucketSize, largestPass);
  std::vector<Item> items(largestPass);
  std::vector<size_t> bucketStart(kBuckets + 1, 0);
  std::vector<std::vector<size_t>> place(threads, std::vector<size_t>(kBuckets, 0));
  std::exception_ptr failure;
  std::mutex failureLock;
  unsigned passBegin = 0;
  for (unsigned passLimit : passEnd) {
    size_t at = 0;
    for (unsigned bucket = passBegin; bucket < passLimit; ++bucket) {
      bucketStart[bucket] = at;
      for (unsigned t = 0; t < threads; ++t) {
        place[t][bucket] = at;
        at += counts[t][bucket];
      }
    }
    bucketStart[passLimit] = at;
    const bool whole = passBegin == 0 && passLimit == kBuckets;
    RunJobs(threads, [&](unsigned t) {
      size_t from, to;
      StretchOf(total, t, threads, from, to);
      std::vector<size_t>& next = place[t];
      for (size_t k = from; k < to; ++k) {
        uint64_t key = keys.KeyAt(k);
        unsigned bucket = BucketOf(key);
        if (!whole && (bucket < passBegin || bucket >= passLimit)) continue;
        items[next[bucket]++] = Item{key, keys.IndexAt(k)};
      }
    });

    std::atomic<unsigned> nextBucket{passBegin};
    RunJobs(threads, [&](unsigned) {
      try {
        CountTable table;
        for (unsigned bucket; (bucket = nextBucket.fetch_add(1)) < passLimit;) {
          const Item* first = items.data() + bucketStart[bucket];
          const Item* last = items.data() + bucketStart[bucket + 1];
          if (first != last) CountBucket(table, first, last, wantPartners, stats);
        }
      } catch (...) {
        std::lock_guard<std::mutex> hold(failureLock);
        failure = std::current_exception();
      }
    });
    if (failure) break;
    passBegin = passLimit;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrane::engine
