// The feature level: read from the version text, and the groups of the
// main window it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "forms/FeatureLevel.h"

namespace veltrane::forms {
namespace {

using Group = ControlGroup;

struct LevelCase {
  const char* name;
  std::string versionText;
  double level;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

class FeatureLevelOfTest : public testing::TestWithParam<LevelCase> {};

TEST_P(FeatureLevelOfTest, ReadsCharactersFiveToSeven) {
  EXPECT_EQ(FeatureLevelOf(GetParam().versionText), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeatureLevelOfTest,
                         testing::Values(LevelCase{"ThisEdition", "Ver 1.00", 1.0},
                                         LevelCase{"HighestThreshold", "Ver 2.70", 2.7},
                                         LevelCase{"ShortText", "Ver 2.5", 2.5},
                                         LevelCase{"OnlyThreeCharactersCount", "Ver 1.15", 1.1},
                                         LevelCase{"NoNumber", "Ver x.yz", 0.0}, LevelCase{"TooShort", "Ver", 0.0},
                                         LevelCase{"Empty", "", 0.0}),
                         [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

struct HiddenCase {
  const char* name;
  double level;
  std::vector<Group> hidden;
};

void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

class HiddenGroupsTest : public testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenGroupsTest, HidesEveryGroupAboveTheLevel) { EXPECT_EQ(HiddenGroups(GetParam().level), GetParam().hidden); }

const std::vector<Group> kAll = {Group::DeleteButtons, Group::BothSides,        Group::SameLine,
                                 Group::ModeChoice,    Group::CommentAndConfig, Group::IgnoreSpace,
                                 Group::IgnoreCase,    Group::CopyDifference,   Group::SubFolder};

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenGroupsTest,
    testing::Values(HiddenCase{"NoNumberHidesAll", 0.0, kAll}, HiddenCase{"ThisEditionHidesAll", 1.0, kAll},
                    HiddenCase{"ExactlyTheLowestShowsSubFolder", 1.1, std::vector<Group>(kAll.begin(), kAll.end() - 1)},
                    HiddenCase{"JustBelowAThreshold",
                               1.6999,
                               {Group::DeleteButtons, Group::BothSides, Group::SameLine, Group::ModeChoice,
                                Group::CommentAndConfig, Group::IgnoreSpace}},
                    HiddenCase{"ExactlyTwoPointFiveHidesTheDeleteButtonsAndBothSides",
                               2.5,
                               {Group::DeleteButtons, Group::BothSides}},
                    HiddenCase{"ExactlyTwoPointSixHidesOnlyTheDeleteButtons", 2.6, {Group::DeleteButtons}},
                    HiddenCase{"ExactlyTheHighestHidesNothing", 2.7, {}}, HiddenCase{"AboveAllHidesNothing", 9.9, {}}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

TEST(ControlGroupsTest, GroupShownAgreesWithHiddenGroups) {
  for (const double level : {0.0, 1.0, 1.1, 2.55, 2.6, 2.7})
    for (const GroupThreshold& row : kControlGroups) {
      const std::vector<Group> hidden = HiddenGroups(level);
      const bool isHidden = std::find(hidden.begin(), hidden.end(), row.group) != hidden.end();
      EXPECT_EQ(GroupShown(row.group, level), !isHidden) << level << " " << row.threshold;
    }
}

TEST(ControlGroupsTest, ThresholdsFallFromRowToRow) {
  for (std::size_t i = 1; i < kControlGroups.size(); ++i)
    EXPECT_LT(kControlGroups[i].threshold, kControlGroups[i - 1].threshold) << i;
}

}  // namespace
}  // namespace veltrane::forms
