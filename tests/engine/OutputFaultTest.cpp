// An output file that cannot be written never changes the verdict and
// never crashes; each failed record counts once in OutputFaultCount.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "EngineTestSupport.h"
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

TEST(OutputFault, ReadOnlyFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    TempDir dir;
    std::string path1 = dir.Write("one", "a\n");
    std::string path2 = dir.Write("two", "b\n");
    std::string output = dir.Write("out.txt", "");
    ::chmod(output.c_str(), 0444);
    int32_t before = OutputFaultCount();
    EXPECT_EQ(MatchPair(path1.c_str(), path2.c_str(), output.c_str(), "", 0, 7), 3);
    EXPECT_EQ(OutputFaultCount(), before + 1);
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
