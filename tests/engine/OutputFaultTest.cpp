// An output file that cannot be written never changes the verdict and
// never crashes; each failed record counts once in OutputFaultCount.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "EngineTestSupport.h"
#include "PosixOnWindows.h"
#include "veltrane/engine.h"

using engine_test::TempDir;

namespace {

struct FaultCase {
  const char* name;
  std::string content1;
  std::string content2;
  int32_t mode;
  int32_t result;
};

class OutputFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OutputFault, VerdictKeptAndFaultCounted) {
  const FaultCase& c = GetParam();
  TempDir dir;
  std::string path1 = dir.Write("one", c.content1);
  std::string path2 = dir.Write("two", c.content2);
  ::mkdir(dir.Path("folder").c_str(), 0755);
  const std::string outputs[] = {"/dev/full", dir.Path("missing/out.txt"), dir.Path("folder"), ""};
  for (const std::string& output : outputs) {
    int32_t before = OutputFaultCount();
    EXPECT_EQ(MatchPair(path1.c_str(), path2.c_str(), output.c_str(), "", c.mode, 7), c.result) << output;
    EXPECT_EQ(OutputFaultCount(), before + 1) << output;
  }
  // A null output path is a fault too, not a crash.
  int32_t before = OutputFaultCount();
  EXPECT_EQ(MatchPair(path1.c_str(), path2.c_str(), nullptr, "", c.mode, 7), c.result);
  EXPECT_EQ(OutputFaultCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputFault,
                         ::testing::Values(FaultCase{"text_same", "a\n", "a\n", 0, 0},
                                           FaultCase{"text_different", "a\n", "b\n", 0, 3},
                                           FaultCase{"binary_same", "a", "a", 1, 0},
                                           FaultCase{"binary_different", "a", "b", 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultContext {
  std::string path1, path2, output;
};

// Exit code: the result, plus 10 when the fault count went up by one.
int MatchCountingFaults(void* context) {
  auto* c = static_cast<FaultContext*>(context);
  int32_t before = OutputFaultCount();
  int32_t result = MatchPair(c->path1.c_str(), c->path2.c_str(), c->output.c_str(), "", 0, 7);
  return result + (OutputFaultCount() == before + 1 ? 10 : 0);
}

TEST(OutputFault, ReadOnlyFile) {
  TempDir dir;
  FaultContext context{dir.Write("one", "a\n"), dir.Write("two", "b\n"), dir.Write("out.txt", "")};
  ::chmod(context.path1.c_str(), 0644);
  ::chmod(context.path2.c_str(), 0644);
  ::chmod(context.output.c_str(), 0444);
#if defined(_WIN32)
  // The read-only attribute binds every user, so no other user is needed;
  // only Wine run as root writes such a file all the same.
  if (std::FILE* probe = std::fopen(context.output.c_str(), "ab")) {
    std::fclose(probe);
    GTEST_SKIP() << "this user may write read-only files (Wine as root)";
  }
  EXPECT_EQ(MatchCountingFaults(&context), 13);
#else
  EXPECT_EQ(engine_test::RunUnprivileged(MatchCountingFaults, &context), 13);
#endif
  EXPECT_EQ(engine_test::ReadFile(context.output), "");
}

TEST(OutputFault, GoodOutputCountsNothing) {
  TempDir dir;
  std::string path1 = dir.Write("one", "a\n");
  std::string path2 = dir.Write("two", "b\n");
  int32_t before = OutputFaultCount();
  EXPECT_EQ(MatchPair(path1.c_str(), path2.c_str(), dir.Path("out.txt").c_str(), "", 0, 7), 3);
  EXPECT_EQ(OutputFaultCount(), before);
}

TEST(OutputFault, OpenErrorRecordFaultCounted) {
  TempDir dir;
  int32_t before = OutputFaultCount();
  EXPECT_EQ(MatchPair(dir.Path("none").c_str(), dir.Path("none2").c_str(), "/dev/full", "", 0, 7), 1);
  EXPECT_EQ(OutputFaultCount(), before + 1);
}

}  // namespace
