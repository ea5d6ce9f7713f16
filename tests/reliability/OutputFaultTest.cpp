// An output file that cannot be written, end to end: the verdicts stay what
// they are, nothing hangs or crashes, and the command line says so once on
// stderr and exits with status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Hostile.h"
#include "PosixOnWindows.h"
#include "TempTree.h"
#include "platform/Path.h"

namespace veltrane::reliability {
namespace {

using testsupport::TempTree;

class OutputFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    tree.Add({{"a/same.txt", "1\n2\n"},
              {"b/same.txt", "1\n2\n"},
              {"a/changed.txt", "1\n2\n"},
              {"b/changed.txt", "1\n3\n"},
              {"a/gone.txt", "x\n"},
              {"a/bin", "\x01"},
              {"b/bin", "\x02"}});
    // This run writes its details to a place that works, so its standard output holds the verdicts
    // a faulty run must repeat. It ends with status 1 because the tree holds pairs that differ. A
    // fault must therefore raise the status to 2 without changing the verdicts.
    reference = RunCli({"--output", "reference.txt", "a/", "b/"}, tree.Root());
    ASSERT_EQ(reference.exitStatus, 1) << reference.err;
  }

  // Checks the outcome of a run whose details could not be written.
  void ExpectToldOnce(const testsupport::ProgramResult& result, const std::string& output) {
    EXPECT_EQ(result.out, reference.out);
    EXPECT_EQ(result.exitStatus, 2);
    const auto lines = Lines(result.err);
    // Counts the lines that name the output path, not all lines, so a second message about the
    // same path fails the test. The path is put into the platform's separators first, as the
    // program prints it that way.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.find(platform::NativeSeparators(output)) != std::string::npos;
                            }),
              1)
        << result.err;
  }

  TempTree tree;
  testsupport::ProgramResult reference;
};

struct Unwritable {
  const char* name;
  const char* output;                        // as given on the command line
  // Null when the place is unwritable as it stands. The root ends with a separator, so names are
  // appended to it directly.
  void (*prepare)(const std::string& root);  // makes the place unwritable
};

class UnwritableOutput : public OutputFaultTest, public testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableOutput, VerdictsStandAndTheUserIsToldOnce) {
  // The name is a plain char pointer, so without the std::string this would compare addresses, not
  // text.
  if (std::string(GetParam().name) == "FullDisk") VELTRANE_SKIP_ON_WINDOWS("Windows has no always-full device");
  if (std::string(GetParam().name) == "FifoWithoutReader") VELTRANE_SKIP_ON_WINDOWS("Windows has no FIFOs");
  // Runs after SetUp, so the obstacle is not yet there when the reference run is made.
  if (GetParam().prepare) GetParam().prepare(tree.Root());
  const auto result = RunCli({"--output", GetParam().output, "a/", "b/"}, tree.Root());
  ExpectToldOnce(result, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableOutput,
    testing::Values(Unwritable{"FullDisk", "/dev/full", nullptr},
                    Unwritable{"MissingFolder", "missing/out.txt", nullptr},
                    Unwritable{"AFolder", "folder",
                               [](const std::string& root) { ::mkdir((root + "folder").c_str(), 0755); }},
                    Unwritable{"FifoWithoutReader", "fifo", [](const std::string& root) { MakeFifo(root + "fifo"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputFaultTest, ReadOnlyFolderAsUnprivilegedUser) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  tree.Add("ro/");
  // Mode bits do not hold root back, hence the other user. The open root leaves ro as the one
  // obstacle: 0555 lets that user enter the folder but create nothing in it.
  SetMode(tree.Root(), 0777);
  SetMode(tree.Path("ro"), 0555);
  ExpectToldOnce(RunCliUnprivileged({"--output", "ro/out.txt", "a/", "b/"}, tree.Root()), "ro/out.txt");
}

TEST_F(OutputFaultTest, ReadOnlyOldOutputThatCannotBeDeletedStopsTheRunBeforeItStarts) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  tree.Add("ro/out.txt", "last run\n");
  SetMode(tree.Root(), 0777);
  // Deleting a file takes write permission on its folder, not on the file. It is 0555 on ro that
  // keeps the old output from being deleted, while 0444 here also rules out writing over it in
  // place.
  SetMode(tree.Path("ro/out.txt"), 0444);
  SetMode(tree.Path("ro"), 0555);
  const auto result = RunCliUnprivileged({"--output", "ro/out.txt", "a/", "b/"}, tree.Root());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("ro/out.txt"), std::string::npos) << result.err;
  EXPECT_EQ(testsupport::ReadFile(tree.Path("ro/out.txt")), "last run\n");  // the old details are kept whole
}

}  // namespace
}  // namespace veltrane::reliability
