#pragma once
// The trees behind the delete dialogs' tests: candidates for "Delete Same
// Files" and for "Delete Non Exist Files", each among pairs that are none.
#include <string>

#include "TempTree.h"

namespace veltrane::uitest {

// s1..sN same in a/ and b/ (walk order s1 first), plus one different and one
// missing pair.
inline void AddSamePairs(testsupport::TempTree& tree, int count) {
  tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/m.txt", "m"}});
  for (int i = 1; i <= count; ++i) {
    const std::string name = "s" + std::to_string(i) + ".txt";
    tree.Add({{"a/" + name, name}, {"b/" + name, name}});
  }
}

// m1..mN on the first side only (walk order m1 first), plus a same and a
// different pair.
inline void AddMissingPairs(testsupport::TempTree& tree, int count) {
  tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/s.txt", "s"}, {"b/s.txt", "s"}});
  for (int i = 1; i <= count; ++i) tree.Add("a/m" + std::to_string(i) + ".txt", "m");
}

}  // namespace veltrane::uitest
