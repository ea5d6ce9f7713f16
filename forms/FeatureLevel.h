#pragma once
// The feature level: which control groups of the main window an edition
// shows.
#include <array>
#include <string_view>
#include <vector>

namespace veltrane::forms {

// The main window's groups of controls that an edition may leave out.
enum class ControlGroup {
  DeleteButtons,     // "Del Same", "Del Non Exist"
  BothSides,         // "New Files" and the "Exclude" box, beyond the standard controls
  SameLine,          // "Same Line" and its box
  ModeChoice,        // "Binary Comp", "Text Comp"
  CommentAndConfig,  // "Ignore Comment" with its marker, "Config"
  IgnoreSpace,
  IgnoreCase,
  CopyDifference,  // "Copy Difference"
  SubFolder,
};

struct GroupThreshold {
  ControlGroup group;
  double threshold;  // the group shows from this level up
};

// Every group with its threshold, the highest first.
inline constexpr std::array<GroupThreshold, 9> kControlGroups = {{
    {ControlGroup::DeleteButtons, 2.7},
    {ControlGroup::BothSides, 2.6},
    {ControlGroup::SameLine, 2.5},
    {ControlGroup::ModeChoice, 2.3},
    {ControlGroup::CommentAndConfig, 2.1},
    {ControlGroup::IgnoreSpace, 1.7},
    {ControlGroup::IgnoreCase, 1.5},
    {ControlGroup::CopyDifference, 1.3},
    {ControlGroup::SubFolder, 1.1},
}};

// The groups hidden at level, in the order of kControlGroups: those whose
// threshold lies above it.
std::vector<ControlGroup> HiddenGroups(double level);

// Whether group shows at level.
bool GroupShown(ControlGroup group, double level);

// The number written by characters 5 to 7 of the version text ("Ver 1.00"
// gives 1.0); 0 when they hold no number.
double FeatureLevelOf(std::string_view versionText);

// The version text this program was built with (the build setting
// VELTRANE_VERSION_TEXT).
std::string_view VersionText();

}  // namespace veltrane::forms
