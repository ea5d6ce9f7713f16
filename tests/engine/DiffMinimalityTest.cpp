// The diff is a shortest edit script: on small random inputs the number of
// deleted plus inserted lines equals n1 + n2 - 2 * LCS, and the script
// takes file 1 to file 2.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "UnifiedPatch.h"

using engine_test::TempDir;

namespace {

// Cell [i][j] holds the answer for the first i lines of a and the first j lines of b. The extra
// row and column of zeros stand for an empty side and keep the i - 1 and j - 1 reads in range.
size_t LongestCommonSubsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::vector<size_t>> table(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
  return table[a.size()][b.size()];
}

// Counting starts at the fourth line, so a heading that begins with - or + is not taken for an
// edit. A replaced line counts twice, once as deleted and once as inserted, which matches the LCS
// formula: 1 + 1 - 0 = 2.
size_t EditLines(const std::string& record) {
  std::vector<std::string> lines = engine_test::SplitKeepingEnds(record);
  size_t count = 0;
  for (size_t i = 3; i < lines.size(); ++i) count += lines[i][0] == '-' || lines[i][0] == '+';
  return count;
}

TEST(DiffMinimality, RandomSmallInputsMatchLcs) {
  // The fixed seed gives the same inputs on every run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(20261222);
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    // Two to five different lines make many repeats, and so many possible matches to choose
    // between.
    const int alphabet = 2 + round % 4;
    std::vector<std::string> a(random() % 25), b(random() % 25);
    for (auto& line : a) line = std::string(1, static_cast<char>('a' + random() % alphabet)) + "\n";
    if (round % 2 == 0) {
      b = a;  // an edited copy: realistic shapes
      for (int e = 0; e < 1 + round % 6; ++e) {
        size_t at = random() % (b.size() + 1);
        // The position may equal the size, which is valid for an insert but not for an erase, so
        // that case inserts.
        if (random() % 2 == 0 && at < b.size())
          b.erase(b.begin() + static_cast<long>(at));
        else
          b.insert(b.begin() + static_cast<long>(at),
                   std::string(1, static_cast<char>('a' + random() % alphabet)) + "\n");
      }
    } else {
      b.resize(random() % 25);
      for (auto& line : b) line = std::string(1, static_cast<char>('a' + random() % alphabet)) + "\n";
    }
    std::string one, two;
    for (auto& line : a) one += line;
    for (auto& line : b) two += line;
    auto outcome = engine_test::MatchContents(dir, one, two, "", 0, 1 + round % 8);
    // With lines a, b, c against a, c the LCS is 2, so 3 + 2 - 4 = 1 edit is expected.
    size_t expected = a.size() + b.size() - 2 * LongestCommonSubsequence(a, b);
    // The sum is zero only when all lines on both sides are matched, so the inputs are equal and
    // there is no script to check.
    if (expected == 0) {
      EXPECT_EQ(outcome.result, 0);
      continue;
    }
    ASSERT_EQ(outcome.result, 3);
    EXPECT_EQ(EditLines(outcome.record), expected) << "round " << round << "\n" << outcome.record;
    // The count alone would accept a wrong script of the right length; applying it shows that it
    // really yields the second file.
    std::string rebuilt, reason;
    ASSERT_TRUE(engine_test::ApplyUnified(one, outcome.record, rebuilt, reason)) << reason << "\n" << outcome.record;
    EXPECT_EQ(rebuilt, two) << outcome.record;
  }
}

}  // namespace

namespace {

// Length of a shortest edit script by Myers' greedy forward search, kept
// apart from the engine's code on purpose: O((N + M) D) time, O(N + M) space.
size_t ShortestEditLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
  const long max = n + m;
  // Entry k + offset holds the furthest x reached on diagonal k = x - y. The spare entries keep k
  // - 1 and k + 1 in range, even for two empty inputs, where index 2 of 3 is read.
  std::vector<long> v(static_cast<size_t>(2 * max + 3), 0);
  const long offset = max + 1;
  for (long d = 0; d <= max; ++d) {
    // With d edits only diagonals of d's parity can be reached. The step of 2 leaves the
    // neighbours' values from the round before untouched, so one array is enough.
    for (long k = -d; k <= d; k += 2) {
      // Coming from k + 1 inserts a line of b and keeps x; coming from k - 1 deletes a line of a
      // and adds 1. The neighbour that is further along wins, and at either edge only the inner
      // one is used.
      long x =
          (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset])) ? v[k + 1 + offset] : v[k - 1 + offset] + 1;
      long y = x - k;
      while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) ++x, ++y;
      v[k + offset] = x;
      // The first d to reach both ends is the shortest. For p, q against q, d = 0 stops at once,
      // and d = 1 deletes p, runs along q and returns 1.
      if (x >= n && y >= m) return static_cast<size_t>(d);
    }
  }
  return static_cast<size_t>(max);
}

// Above a size threshold the engine cuts the input at lines unique on both
// sides before searching. On edited copies (the shape of real changes) the
// result must still be a shortest script.
TEST(DiffMinimality, LargeEditedInputsStayMinimal) {
  std::mt19937 random(4242);
  TempDir dir;
  static const char* const kCommon[] = {"{", "}", "", "return 0;", "break;", "else", "i++;"};
  for (int round = 0; round < 4; ++round) {
    std::vector<std::string> a;
    for (int i = 0; i < 40000; ++i) {
      if (random() % 3 == 0)
        a.push_back(std::string(kCommon[random() % 7]) + "\n");
      else
        a.push_back("call(" + std::to_string(random() % 20000) + ");\n");
    }
    std::vector<std::string> b = a;
    // The rounds make 20, 110, 200 and 290 edits. Each adds at most two to the script length,
    // which keeps d small in the check search.
    const int edits = 20 + round * 90;
    for (int e = 0; e < edits; ++e) {
      size_t at = random() % (b.size() + 1);
      switch (random() % 4) {
        case 0:
          if (at < b.size()) b.erase(b.begin() + static_cast<long>(at));
          break;
        case 1:
          b.insert(b.begin() + static_cast<long>(at), std::string(kCommon[random() % 7]) + "\n");
          break;
        case 2:
          b.insert(b.begin() + static_cast<long>(at), "new(" + std::to_string(e) + ");\n");
          break;
        default:
          if (at < b.size()) b[at] = "changed(" + std::to_string(e) + ");\n";
          break;
      }
    }
    std::string one, two;
    for (auto& line : a) one += line;
    for (auto& line : b) two += line;
    auto outcome = engine_test::MatchContents(dir, one, two, "", 0);
    ASSERT_EQ(outcome.result, 3);
    // An LCS table for 40000 lines a side would need about 1.6 billion cells, so the greedy search
    // supplies the expected count here.
    EXPECT_EQ(EditLines(outcome.record), ShortestEditLength(a, b)) << "round " << round;
    std::string rebuilt, reason;
    ASSERT_TRUE(engine_test::ApplyUnified(one, outcome.record, rebuilt, reason)) << reason;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both large texts.
    EXPECT_TRUE(rebuilt == two);
  }
}

}  // namespace
