#include "TextCompare.h"

#include <cstring>
#include <new>
#include <vector>

#include "DiffCore.h"
#include "LineHash.h"
#include "LineKeySet.h"
#include "LineTable.h"
#include "Parallel.h"
#include "UnifiedWriter.h"

namespace veltrane::engine {

namespace {

// The lines that take part in the comparison: all of them, or all but the
// comment-only ones.
struct Compared {
    const uint64_t* key = nullptr;
    size_t count = 0;
    std::vector<uint64_t> ownKeys;   // filled only when lines are left out
    std::vector<size_t> rawIndex;    // likewise; else compared index == raw index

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
        compared.rawIndex.push_back(i);
    }
    compared.key = compared.ownKeys.data();
    compared.count = compared.ownKeys.size();
}

bool ContentsEqual(const LineTable& t1, size_t i, const LineTable& t2, size_t j) {
    uint64_t length = t1.ContentLength(i);
    return length == t2.ContentLength(j) && std::memcmp(t1.Line(i), t2.Line(j), static_cast<size_t>(length)) == 0;
}

class LinesAlike {
public:
    LinesAlike(const LineTable& t1, const LineTable& t2, const CompareOptions& options)
        : t1_(t1), t2_(t2), normalise_(options.normalises()), normaliser_(options) {}

    // Whether line i of file 1 and line j of file 2 count as equal: raw
    // content and line end alike, or normalised content alike.
    bool operator()(size_t i, size_t j) const {
        if (!normalise_) return t1_.End(i) == t2_.End(j) && ContentsEqual(t1_, i, t2_, j);
        return normaliser_.Equal(t1_.Line(i), static_cast<size_t>(t1_.ContentLength(i)), t2_.Line(j),
                                 static_cast<size_t>(t2_.ContentLength(j)));
    }

private:
    const LineTable& t1_;
    const LineTable& t2_;
    bool normalise_;
    LineNormaliser normaliser_;
};

// Lines of the middle part whose key never occurs in the other file's
// middle part cannot be in any common subsequence: they are changes, and
// leaving them out of the search keeps its result exact and its cost low.
void MarkUnmatched(const Compared& c1, size_t head, size_t end1, const Compared& c2, size_t end2,
                   std::vector<unsigned char>& unmatched1, std::vector<unsigned char>& unmatched2) {
    auto mark = [](const Compared& self, size_t selfEnd, const Compared& other, size_t otherEnd, size_t from,
                   std::vector<unsigned char>& unmatched) {
        LineKeySet keys(otherEnd - from);
        for (size_t k = from; k < otherEnd; ++k) keys.Insert(other.key[k]);
        for (size_t k = from; k < selfEnd; ++k) unmatched[k - from] = keys.Contains(self.key[k]) ? 0 : 1;
    };
    RunJobs(2, [&](unsigned job) {
        if (job == 0) mark(c1, end1, c2, end2, head, unmatched1);
        else mark(c2, end2, c1, end1, head, unmatched2);
    });
}

// Diffs the compared lines and writes the state of every raw line.
void DiffCompared(const Compared& c1, const Compared& c2, std::vector<unsigned char>& compared1,
                  std::vector<unsigned char>& compared2) {
    size_t n1 = c1.count, n2 = c2.count;
    size_t head = 0;
    while (head < n1 && head < n2 && c1.key[head] == c2.key[head]) ++head;
    size_t tail = 0;
    while (tail < n1 - head && tail < n2 - head && c1.key[n1 - 1 - tail] == c2.key[n2 - 1 - tail]) ++tail;
    const size_t end1 = n1 - tail, end2 = n2 - tail;
    const size_t mid1 = end1 - head, mid2 = end2 - head;
    if (mid1 == 0 || mid2 == 0) {
        for (size_t k = head; k < end1; ++k) compared1[k] = 1;
        for (size_t k = head; k < end2; ++k) compared2[k] = 1;
        return;
    }

    std::vector<unsigned char> unmatched1(mid1), unmatched2(mid2);
    MarkUnmatched(c1, head, end1, c2, end2, unmatched1, unmatched2);

    // The search runs on the remaining keys only.
    std::vector<uint64_t> keys1, keys2;
    std::vector<size_t> where1, where2;
    keys1.reserve(mid1);
    where1.reserve(mid1);
    keys2.reserve(mid2);
    where2.reserve(mid2);
    for (size_t k = 0; k < mid1; ++k) {
        if (unmatched1[k]) {
            compared1[head + k] = 1;
        } else {
            keys1.push_back(c1.key[head + k]);
            where1.push_back(head + k);
        }
    }
    for (size_t k = 0; k < mid2; ++k) {
        if (unmatched2[k]) {
            compared2[head + k] = 1;
        } else {
            keys2.push_back(c2.key[head + k]);
            where2.push_back(head + k);
        }
    }
    std::vector<unsigned char>().swap(unmatched1);
    std::vector<unsigned char>().swap(unmatched2);

    std::vector<unsigned char> changed1(keys1.size(), 0), changed2(keys2.size(), 0);
    DiffSequences(keys1.data(), static_cast<int64_t>(keys1.size()), keys2.data(),
                  static_cast<int64_t>(keys2.size()), changed1.data(), changed2.data());
    for (size_t k = 0; k < keys1.size(); ++k) compared1[where1[k]] = changed1[k];
    for (size_t k = 0; k < keys2.size(); ++k) compared2[where2[k]] = changed2[k];
}

}  // namespace

TextVerdict CompareText(const TextRequest& request, OutputRecord& record) {
    const CompareOptions& options = request.options;
    FileBytes bytes1, bytes2;
    bool loaded1 = false, loaded2 = false;
    RunJobs(2, [&](unsigned job) {
        if (job == 0) loaded1 = bytes1.Load(*request.file1);
        else loaded2 = bytes2.Load(*request.file2);
    });
    if (!loaded1 || !loaded2) return TextVerdict::kNoMemory;

    // Equal bytes give equal lines under any options.
    if (bytes1.Size() == bytes2.Size() &&
        (bytes1.Size() == 0 || std::memcmp(bytes1.Data(), bytes2.Data(), static_cast<size_t>(bytes1.Size())) == 0)) {
        return TextVerdict::kSame;
    }

    LineTable table1, table2;
    unsigned threads = HelperThreads(8);
    unsigned each = threads / 2 > 0 ? threads / 2 : 1;
    RunJobs(2, [&](unsigned job) {
        if (job == 0) BuildLineTable(bytes1.Data(), bytes1.Size(), options, each, table1);
        else BuildLineTable(bytes2.Data(), bytes2.Size(), options, each, table2);
    });

    // Without options, files whose lines differ in their line ends only are
    // the same; checking that first keeps the diff below exact.
    if (!options.normalises() && table1.Count() == table2.Count()) {
        bool alike = true;
        for (size_t i = 0; i < table1.Count() && alike; ++i) alike = ContentsEqual(table1, i, table2, i);
        if (alike) return TextVerdict::kSame;
    }

    Compared c1, c2;
    SelectCompared(table1, c1);
    SelectCompared(table2, c2);
    std::vector<unsigned char> compared1(c1.count, 0), compared2(c2.count, 0);
    DiffCompared(c1, c2, compared1, compared2);

    // Raw line states; kept pairs are checked byte by byte (or normalised),
    // so a hash collision can only cost minimality, never correctness.
    std::vector<unsigned char> state1(table1.Count(), kIgnored), state2(table2.Count(), kIgnored);
    for (size_t k = 0; k < c1.count; ++k) state1[c1.Raw(k)] = compared1[k] ? kChanged : kKept;
    for (size_t k = 0; k < c2.count; ++k) state2[c2.Raw(k)] = compared2[k] ? kChanged : kKept;
    bool anyChange = false;
    {
        LinesAlike alike(table1, table2, options);
        size_t i = 0, j = 0;
        while (i < c1.count && j < c2.count) {
            if (compared1[i]) { anyChange = true; ++i; continue; }
            if (compared2[j]) { anyChange = true; ++j; continue; }
            size_t raw1 = c1.Raw(i), raw2 = c2.Raw(j);
            if (!alike(raw1, raw2)) {
                state1[raw1] = kChanged;
                state2[raw2] = kChanged;
                anyChange = true;
            }
            ++i, ++j;
        }
        if (i < c1.count || j < c2.count) anyChange = true;
    }
    if (!anyChange) return TextVerdict::kSame;

    record.Append(request.differentHeader);
    UnifiedInput input{request.path1, request.path2, &table1, &table2, &state1, &state2, request.mergeDistance};
    WriteUnifiedDiff(input, record);
    return TextVerdict::kDifferent;
}

}  // namespace veltrane::engine
