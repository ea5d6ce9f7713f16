#include "LineTable.h"

#include <cstring>

#include "LineHash.h"
#include "Parallel.h"

namespace veltrane::engine {

namespace {

constexpr uint64_t kSliceFrom = uint64_t{4} << 20;  // smaller inputs: one slice

struct Slice {
    uint64_t from = 0;
    uint64_t to = 0;
    std::vector<uint64_t> begin;
    std::vector<unsigned char> flags;
    std::vector<uint64_t> hash;
};

// Lines starting in [from, to); `to` is a line start or the end of data.
void SplitSlice(const char* data, uint64_t size, const CompareOptions& options, Slice& slice) {
    const bool normalise = options.normalises();
    LineNormaliser normaliser(options);
    // Source-like text averages 40-80 bytes a line.
    size_t guess = static_cast<size_t>((slice.to - slice.from) / 40 + 16);
    slice.begin.reserve(guess);
    slice.flags.reserve(guess);
    slice.hash.reserve(guess);
    uint64_t at = slice.from;
    while (at < slice.to) {
        const char* start = data + at;
        const void* found = std::memchr(start, '\n', static_cast<size_t>(size - at));
        uint64_t next;
        size_t content;
        unsigned char end;
        if (found == nullptr) {
            next = size;
            content = static_cast<size_t>(size - at);
            end = kNoLineEnd;
        } else {
            uint64_t lf = static_cast<uint64_t>(static_cast<const char*>(found) - data);
            next = lf + 1;
            if (lf > at && data[lf - 1] == '\r') {
                content = static_cast<size_t>(lf - 1 - at);
                end = kCrLf;
            } else {
                content = static_cast<size_t>(lf - at);
                end = kLf;
            }
        }
        slice.begin.push_back(at);
        if (normalise) {
            unsigned char flag = end;
            if (normaliser.IsCommentOnly(start, content)) flag |= kLeftOut;
            slice.flags.push_back(flag);
            slice.hash.push_back(normaliser.Hash(start, content));
        } else {
            slice.flags.push_back(end);
            slice.hash.push_back(RawLineHash(start, content, end));
        }
        at = next;
    }
}

}  // namespace

void BuildLineTable(const char* data, uint64_t size, const CompareOptions& options, unsigned threads,
                    LineTable& table) {
    table.data = data;
    table.begin.clear();
    table.flags.clear();
    table.hash.clear();

    unsigned count = size >= kSliceFrom && threads > 1 ? threads : 1;
    std::vector<Slice> slices(count);
    // Slice borders moved to the next line start so that no line is split.
    uint64_t border = 0;
    for (unsigned i = 0; i < count; ++i) {
        slices[i].from = border;
        uint64_t to = i + 1 == count ? size : size / count * (i + 1);
        if (to < border) to = border;
        if (to < size) {
            const void* found = std::memchr(data + to, '\n', static_cast<size_t>(size - to));
            to = found == nullptr ? size : static_cast<uint64_t>(static_cast<const char*>(found) - data) + 1;
        }
        slices[i].to = to;
        border = to;
    }
    RunJobs(count, [&](unsigned i) { SplitSlice(data, size, options, slices[i]); });

    size_t lines = 0;
    for (const Slice& slice : slices) lines += slice.flags.size();
    if (count == 1) {
        table.begin = std::move(slices[0].begin);
        table.flags = std::move(slices[0].flags);
        table.hash = std::move(slices[0].hash);
    } else {
        table.begin.resize(lines);
        table.flags.resize(lines);
        table.hash.resize(lines);
        std::vector<size_t> first(count, 0);
        for (unsigned i = 1; i < count; ++i) first[i] = first[i - 1] + slices[i - 1].flags.size();
        RunJobs(count, [&](unsigned i) {
            Slice& slice = slices[i];
            size_t n = slice.flags.size();
            if (n == 0) return;
            std::memcpy(&table.begin[first[i]], slice.begin.data(), n * sizeof(uint64_t));
            std::memcpy(&table.flags[first[i]], slice.flags.data(), n);
            std::memcpy(&table.hash[first[i]], slice.hash.data(), n * sizeof(uint64_t));
            std::vector<uint64_t>().swap(slice.begin);
            std::vector<uint64_t>().swap(slice.hash);
        });
    }
    table.begin.push_back(size);
}

}  // namespace veltrane::engine
