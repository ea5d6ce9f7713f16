#include "KeyStats.h"

#include <exception>
#include <mutex>

#include "Parallel.h"

namespace veltrane::engine {

namespace {

// One part's table: open addressing with linear probing; the keys are well
// mixed hashes, their top bits pick the slot and their low bits the part.
class CountTable {
public:
    struct Entry {
        uint64_t key;     // 0: empty (key 0 is stored as 1)
        uint16_t count1;  // saturating counts
        uint16_t count2;
        uint32_t where2;  // a line of side 2 with this key
    };

    explicit CountTable(size_t expected) { Allocate(expected < 8 ? 8 : expected); }

    Entry& Find(uint64_t key) {
        key = key == 0 ? 1 : key;
        if (used_ * 4 >= slots_.size() * 3) Grow();
        size_t at = static_cast<size_t>(key >> shift_);
        for (;;) {
            Entry& entry = slots_[at];
            if (entry.key == key) return entry;
            if (entry.key == 0) {
                entry.key = key;
                ++used_;
                return entry;
            }
            at = (at + 1) & mask_;
        }
    }

    const Entry* Lookup(uint64_t key) const {
        key = key == 0 ? 1 : key;
        size_t at = static_cast<size_t>(key >> shift_);
        for (;;) {
            const Entry& entry = slots_[at];
            if (entry.key == key) return &entry;
            if (entry.key == 0) return nullptr;
            at = (at + 1) & mask_;
        }
    }

private:
    void Allocate(size_t expected) {
        unsigned bits = 3;
        while ((size_t{1} << bits) < expected + expected / 2) ++bits;
        shift_ = 64 - bits;
        mask_ = (size_t{1} << bits) - 1;
        slots_.assign(size_t{1} << bits, Entry{0, 0, 0, 0});
        used_ = 0;
    }

    void Grow() {
        std::vector<Entry> old;
        old.swap(slots_);
        Allocate(old.size() * 2);
        for (const Entry& entry : old) {
            if (entry.key == 0) continue;
            size_t at = static_cast<size_t>(entry.key >> shift_);
            while (slots_[at].key != 0) at = (at + 1) & mask_;
            slots_[at] = entry;
            ++used_;
        }
    }

    std::vector<Entry> slots_;
    unsigned shift_ = 61;
    size_t mask_ = 7;
    size_t used_ = 0;
};

inline uint16_t Bump(uint16_t count) { return count == UINT16_MAX ? count : static_cast<uint16_t>(count + 1); }

}  // namespace

void CountKeys(const uint64_t* a, size_t n, const uint64_t* b, size_t m, bool wantPartners, unsigned threads,
               KeyStats& stats) {
    stats.unmatched1.assign(n, 0);
    stats.unmatched2.assign(m, 0);
    if (wantPartners) stats.partner1.assign(n, kNoPartner);
    else stats.partner1.clear();

    unsigned parts = 1;
    while (parts * 2 <= threads && parts < 16 && (n + m) / (parts * 2) >= 4096) parts *= 2;
    const uint64_t partMask = parts - 1;
    std::exception_ptr failure;
    std::mutex failureLock;
    RunJobs(parts, [&](unsigned part) {
        try {
            // Distinct keys are at most the larger side in typical pairs;
            // the table grows when there are more.
            CountTable table(((n > m ? n : m) + parts - 1) / parts);
            for (size_t i = 0; i < n; ++i) {
                if ((a[i] & partMask) != part) continue;
                CountTable::Entry& entry = table.Find(a[i]);
                entry.count1 = Bump(entry.count1);
            }
            for (size_t j = 0; j < m; ++j) {
                if ((b[j] & partMask) != part) continue;
                CountTable::Entry& entry = table.Find(b[j]);
                entry.count2 = Bump(entry.count2);
                entry.where2 = static_cast<uint32_t>(j);
            }
            for (size_t i = 0; i < n; ++i) {
                if ((a[i] & partMask) != part) continue;
                const CountTable::Entry* entry = table.Lookup(a[i]);
                if (entry->count2 == 0) stats.unmatched1[i] = 1;
                else if (wantPartners && entry->count1 == 1 && entry->count2 == 1) stats.partner1[i] = entry->where2;
            }
            for (size_t j = 0; j < m; ++j) {
                if ((b[j] & partMask) != part) continue;
                if (table.Lookup(b[j])->count1 == 0) stats.unmatched2[j] = 1;
            }
        } catch (...) {
            std::lock_guard<std::mutex> hold(failureLock);
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrane::engine
