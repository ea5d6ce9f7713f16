// An output file that reaches a file size limit part way through a record:
// the record is cut back off, so the file holds whole records only, and
// OutputFaultCount grows by exactly the records missing from it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "PosixOnWindows.h"
#include "veltrane/engine.h"

using engine_test::TempDir;

namespace {

#if !defined(_WIN32)
// For its lifetime, this process may write regular files up to `bytes` only,
// and a write past that fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limited{bytes, previous_.rlim_max};
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  bool Set() const { return set_; }

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
  bool set_ = false;
};
#endif

// How the records reach the output file.
enum class Way {
  kEachOnItsOwn,     // MatchPair alone: each record opened, written and closed
  kBatchToABinding,  // announced with QueuePair and appended in a batch to a bound descriptor
  kBatchToAPath,     // announced, and the batch appended to the path
};

struct WayCase {
  const char* name;
  Way way;
};

void PrintTo(const WayCase& way, std::ostream* out) { *out << way.name; }

class OutputLimit : public ::testing::TestWithParam<WayCase> {};

TEST_P(OutputLimit, FileEndsWithTheLastWholeRecordAndEachMissingOneIsAFault) {
#if defined(_WIN32)
  GTEST_SKIP() << "the limit is RLIMIT_FSIZE, which Windows lacks";
#else
  constexpr int kPairs = 6;
  TempDir dir;
  // Pairs whose records are all of one size: once one is cut back, no later
  // one fits in the room it leaves.
  std::vector<std::string> ones, twos, records;
  for (int i = 0; i < kPairs; ++i) {
    std::string a, b;
    for (int line = 0; line < 40; ++line) {
      a += "one " + std::to_string(100 + line) + " of pair " + std::to_string(i) + "\n";
      b += "two " + std::to_string(100 + line) + " of pair " + std::to_string(i) + "\n";
    }
    ones.push_back(dir.Write("one" + std::to_string(i), a));
    twos.push_back(dir.Write("two" + std::to_string(i), b));
    records.push_back(engine_test::MatchPaths(ones[i], twos[i], dir.Path("reference"), "", 0).record);
    ASSERT_EQ(records[i].size(), records[0].size());
  }
  const std::string out = dir.Path("out");
  // Two records whole, the third torn in its middle.
  const rlim_t room = records[0].size() * 2 + records[0].size() / 2;
  const int32_t before = OutputFaultCount();
  int fd = -1;
  {
    const FileSizeLimit limit(room);
    ASSERT_TRUE(limit.Set());
    if (GetParam().way == Way::kBatchToABinding) {
      fd = ::open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(BindOutput(out.c_str(), fd), 0);
    }
    if (GetParam().way != Way::kEachOnItsOwn)
      for (int i = 0; i < kPairs; ++i) QueuePair(ones[i].c_str(), twos[i].c_str(), out.c_str(), "", 0, 7);
    for (int i = 0; i < kPairs; ++i) EXPECT_EQ(MatchPair(ones[i].c_str(), twos[i].c_str(), out.c_str(), "", 0, 7), 3);
    if (fd >= 0) EXPECT_EQ(ReleaseOutput(out.c_str()), 0);
    EXPECT_EQ(OutputFaultCount() - before, kPairs - 2);
  }
  if (fd >= 0) ::close(fd);
  EXPECT_EQ(engine_test::ReadFile(out), records[0] + records[1]);
#endif
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputLimit,
                         ::testing::Values(WayCase{"EachOnItsOwn", Way::kEachOnItsOwn},
                                           WayCase{"BatchToABinding", Way::kBatchToABinding},
                                           WayCase{"BatchToAPath", Way::kBatchToAPath}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
