/*
 * Turns the version text into a number and holds it against a table of falling thresholds to
 * decide which control groups stay hidden.
 */
#include "forms/FeatureLevel.h"

#include "text/TextHelpers.h"

#ifndef VELTRANE_VERSION_TEXT
#define VELTRANE_VERSION_TEXT "Ver 1.00"
#endif

namespace veltrane::forms {

double FeatureLevelOf(std::string_view versionText) {
  // Without a fifth character there is no number to read; level 0 hides every group.
  if (versionText.size() <= 4) return 0.0;
  return text::ReadLeadingNumber(versionText.substr(4, 3));
}

std::vector<ControlGroup> HiddenGroups(double level) {
  std::vector<ControlGroup> hidden;
  // The thresholds fall from row to row: the first one reached ends the list.
  for (const GroupThreshold& row : kControlGroups) {
    // At 2.4 the rows 2.7, 2.6 and 2.5 are hidden, and 2.3 ends the loop.
    if (level >= row.threshold) break;
    hidden.push_back(row.group);
  }
  return hidden;
}

bool GroupShown(ControlGroup group, double level) {
  for (const GroupThreshold& row : kControlGroups)
    if (row.group == group) return level >= row.threshold;
  return true;
}

std::string_view VersionText() { return VELTRANE_VERSION_TEXT; }

}  // namespace veltrane::forms
