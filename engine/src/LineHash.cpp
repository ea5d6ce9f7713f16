#include "LineHash.h"

#include <string_view>

namespace veltrane::engine {

size_t LineNormaliser::CodeLength(const char* line, size_t length, bool* hasComment) const {
    *hasComment = false;
    const std::string& marker = options_.commentMarker;
    if (marker.empty() || length < marker.size()) return length;
    std::string_view text(line, length);
    size_t at = text.find(marker);
    if (at == std::string_view::npos) return length;
    *hasComment = true;
    return at;
}

bool LineNormaliser::IsCommentOnly(const char* line, size_t length) const {
    bool hasComment = false;
    size_t code = CodeLength(line, length, &hasComment);
    if (!hasComment) return false;
    for (size_t i = 0; i < code; ++i) {
        if (!IsBlank(line[i])) return false;
    }
    return true;
}

uint64_t LineNormaliser::Hash(const char* line, size_t length) const {
    bool hasComment = false;
    size_t code = CodeLength(line, length, &hasComment);
    hashing::Hasher hasher;
    if (!options_.ignoreCase && !options_.ignoreSpace) {
        hasher.Add(line, code);
    } else {
        const bool fold = options_.ignoreCase;
        const bool skipBlanks = options_.ignoreSpace;
        for (size_t i = 0; i < code; ++i) {
            char c = line[i];
            if (skipBlanks && IsBlank(c)) continue;
            hasher.Put(fold ? FoldCase(c) : c);
        }
    }
    return hasher.Finish(0);
}

bool LineNormaliser::Equal(const char* line1, size_t length1, const char* line2, size_t length2) const {
    bool comment = false;
    size_t end1 = CodeLength(line1, length1, &comment);
    size_t end2 = CodeLength(line2, length2, &comment);
    if (!options_.ignoreCase && !options_.ignoreSpace) {
        return end1 == end2 && std::memcmp(line1, line2, end1) == 0;
    }
    size_t i = 0, j = 0;
    for (;;) {
        if (options_.ignoreSpace) {
            while (i < end1 && IsBlank(line1[i])) ++i;
            while (j < end2 && IsBlank(line2[j])) ++j;
        }
        if (i == end1 || j == end2) return i == end1 && j == end2;
        char c1 = line1[i++], c2 = line2[j++];
        if (options_.ignoreCase) {
            c1 = FoldCase(c1);
            c2 = FoldCase(c2);
        }
        if (c1 != c2) return false;
    }
}

}  // namespace veltrane::engine
