#pragma once
// The feature level: which control groups of the main window an edition
// shows.
#include <string_view>

namespace veltrane::forms {

// The number written by characters 5 to 7 of the version text ("Ver 1.00"
// gives 1.0); 0 when they hold no number.
double FeatureLevelOf(std::string_view versionText);

// The version text this program was built with (the build setting
// VELTRANE_VERSION_TEXT).
std::string_view VersionText();

}  // namespace veltrane::forms
