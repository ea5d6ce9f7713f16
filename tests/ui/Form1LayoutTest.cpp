// The main window's button row and report box as its height changes.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/main/Form1Layout.h"

namespace veltrane::ui {
namespace {

constexpr LayoutBaselines kLoad{2115, 5085, 4455};

struct HeightCase {
  const char* name;
  int windowHeight;
  int frameTop;
  int reportHeight;
};

void PrintTo(const HeightCase& c, std::ostream* out) { *out << c.name; }

class LayoutForHeightTest : public testing::TestWithParam<HeightCase> {};

TEST_P(LayoutForHeightTest, GrowthMovesTheRowAndShrinkingPutsItBack) {
  const HeightCase& c = GetParam();
  const ButtonRowLayout layout = LayoutForHeight(kLoad, c.windowHeight);
  EXPECT_EQ(layout.frameTop, c.frameTop);
  EXPECT_EQ(layout.reportHeight, c.reportHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, LayoutForHeightTest,
    testing::Values(HeightCase{"AtLoad", 5085, 4455, 2115}, HeightCase{"OneTwipTaller", 5086, 4456, 2116},
                    HeightCase{"Grown600", 5685, 5055, 2715}, HeightCase{"Grown900", 5985, 5355, 3015},
                    HeightCase{"OneTwipShorter", 5084, 4455, 2115}, HeightCase{"HalfTheLoadHeight", 2542, 4455, 2115},
                    HeightCase{"NoHeight", 0, 4455, 2115}),
    [](const auto& info) { return std::string(info.param.name); });

// The place depends on the height alone: shrinking after growth is the same
// as never having grown.
TEST(LayoutForHeight, ShrinkingAfterGrowthIsAsNeverGrown) {
  for (const int grown : {5100, 6000, 20000}) {
    (void)LayoutForHeight(kLoad, grown);
    const ButtonRowLayout back = LayoutForHeight(kLoad, 5000);
    EXPECT_EQ(back.frameTop, kLoad.frameTop) << grown;
    EXPECT_EQ(back.reportHeight, kLoad.reportHeight) << grown;
  }
}

}  // namespace
}  // namespace veltrane::ui
