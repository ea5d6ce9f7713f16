// GetConfig on files nobody meant as settings: it reads values or reports an
// error, and never crashes or hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "SettingsTestSupport.h"
#include "settings/Config.h"

namespace veltrane::settings {
namespace {

using namespace std::string_literals;
using support::RecordingMessageBox;
using support::TempTree;

struct HostileRow {
  const char* name;
  std::string bytes;
  int error;  // the number GetConfig gives, or kAny for 0 or EndOfFile
};
void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.name; }

// Negative, so it cannot be mistaken for 0 or one of the error numbers expected here.
constexpr int kAny = -1;

// The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on each
// platform and a failing row can be repeated.
std::string RandomBytes(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

class Hostile : public ::testing::TestWithParam<HostileRow> {};

TEST_P(Hostile, ReadsOrReports) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, GetParam().bytes);
  Settings settings;
  RecordingMessageBox box;
  const int result = GetConfig(path, settings, box);
  if (GetParam().error == kAny)
    EXPECT_TRUE(result == 0 || result == 3) << result;
  else
    EXPECT_EQ(result, GetParam().error);
  // Holds for kAny rows too: success is silent, and a failure shows exactly one message.
  EXPECT_EQ(box.shown.size(), result == 0 ? 0u : 1u);
  EXPECT_LE(settings.Extensions.Count(), 33);
}

// The s suffix keeps the NULs inside the first literal; a plain C string would end at the first
// one. One CR only ends the skipped first line, so LoneCr gives 3, while ten also supply three
// empty values and give 0. In QuoteNeverCloses the open quote takes in the comma and line ends up
// to the end of the file, leaving one value where three are needed.
INSTANTIATE_TEST_SUITE_P(Rows, Hostile,
                         ::testing::Values(HostileRow{"NulBytes", "\0\0\0\r\n\0a\0\r\n\0\r\n\0\r\n\0,\0"s, 0},
                                           HostileRow{"OnlyNul", std::string(1000, '\0'), 3},
                                           HostileRow{"LoneCr", "\r", 3},
                                           HostileRow{"ManyCr", std::string(10, '\r'), 0},
                                           HostileRow{"QuoteNeverCloses", "c\r\n\"a, b\r\nc\r\n", 3},
                                           HostileRow{"QuotesEverywhere", std::string(999, '"'), 3},
                                           HostileRow{"CommasOnly", "c\r\n" + std::string(5000, ','), 0},
                                           HostileRow{"NoFinalLineEnd", "c\r\nd\r\nf\r\nv\r\ntxt", 0},
                                           HostileRow{"RandomJunk1", RandomBytes(1, 4096), kAny},
                                           HostileRow{"RandomJunk2", RandomBytes(2, 65536), kAny}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole file is the skipped first line, so no value follows and the result is 3.
TEST(Hostile, HundredMegabyteSingleLine) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, std::string(100u << 20, 'x'));
  Settings settings;
  RecordingMessageBox box;
  EXPECT_EQ(GetConfig(path, settings, box), 3);
}

TEST(Hostile, HundredMegabyteValue) {
  TempTree temp;
  const std::string path = temp.Path("veltrane.cfg");
  support::WriteBytes(path, "c\r\n" + std::string(100u << 20, 'x') + "\r\nf\r\nv\r\ntxt");
  Settings settings;
  RecordingMessageBox box;
  ASSERT_EQ(GetConfig(path, settings, box), 0);
  // The value must arrive uncut, all 104,857,600 bytes of it, and the viewer check shows that the
  // fields after it keep their places.
  EXPECT_EQ(settings.OutputDrive.size(), 100u << 20);
  EXPECT_EQ(settings.ViewerPath, "v");
}

// The fuzzer's seed inputs, among them every input a fuzzing run found a
// fault with: each must read or report, nothing more.
TEST(Hostile, FuzzInputs) {
  // Checked first because directory_iterator throws when the folder cannot be opened.
  ASSERT_TRUE(std::filesystem::is_directory(VELTRANE_SETTINGS_FUZZ_CORPUS_DIR));
  for (const auto& entry : std::filesystem::directory_iterator(VELTRANE_SETTINGS_FUZZ_CORPUS_DIR)) {
    // Fresh objects for each input, so the message count and the extensions belong to this file
    // alone.
    Settings settings;
    RecordingMessageBox box;
    const int result = GetConfig(entry.path().string(), settings, box);
    EXPECT_EQ(box.shown.size(), result == 0 ? 0u : 1u) << entry.path();
    EXPECT_LE(settings.Extensions.Count(), 33) << entry.path();
  }
}

}  // namespace
}  // namespace veltrane::settings
