// A set of 64-bit line hashes, for finding lines without a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::engine {

// Open addressing, linear probing; sized once for at most `expected` keys.
// The hashes are already well mixed, so their top bits pick the slot.
class LineKeySet {
public:
    explicit LineKeySet(size_t expected) {
        unsigned bits = 4;
        while ((size_t{1} << bits) < expected * 2) ++bits;
        shift_ = 64 - bits;
        mask_ = (size_t{1} << bits) - 1;
        slots_.assign(size_t{1} << bits, 0);
    }

    void Insert(uint64_t key) {
        key = Stored(key);
        size_t at = static_cast<size_t>(key >> shift_);
        while (slots_[at] != 0) {
            if (slots_[at] == key) return;
            at = (at + 1) & mask_;
        }
        slots_[at] = key;
    }

    bool Contains(uint64_t key) const {
        key = Stored(key);
        size_t at = static_cast<size_t>(key >> shift_);
        while (slots_[at] != 0) {
            if (slots_[at] == key) return true;
            at = (at + 1) & mask_;
        }
        return false;
    }

private:
    // 0 marks an empty slot; the key 0 is kept as 1 (a set may then answer
    // "present" for a line hashing to 1: harmless, it only keeps a line in
    // the diff that could have been set aside).
    static uint64_t Stored(uint64_t key) { return key == 0 ? 1 : key; }

    std::vector<uint64_t> slots_;
    unsigned shift_ = 60;
    size_t mask_ = 15;
};

}  // namespace veltrane::engine
