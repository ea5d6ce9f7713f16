#include "forms/FeatureLevel.h"

#include "text/TextHelpers.h"

#ifndef VELTRANE_VERSION_TEXT
#define VELTRANE_VERSION_TEXT "Ver 1.00"
#endif

namespace veltrane::forms {

double FeatureLevelOf(std::string_view versionText) {
  if (versionText.size() <= 4) return 0.0;
  return text::ReadLeadingNumber(versionText.substr(4, 3));
}

std::string_view VersionText() { return VELTRANE_VERSION_TEXT; }

}  // namespace veltrane::forms
