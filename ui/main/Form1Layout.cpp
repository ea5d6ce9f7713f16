/*
 * Computes each layout from the baselines alone, so repeated resizes never add up.
 */
#include "ui/main/Form1Layout.h"

namespace veltrane::ui {

ButtonRowLayout LayoutForHeight(const LayoutBaselines& baselines, int windowHeight) {
  // With a baseline of 6000, height 6500 gives 500 and 5000 gives 0.
  const int growth = windowHeight > baselines.windowHeight ? windowHeight - baselines.windowHeight : 0;
  return {baselines.frameTop + growth, baselines.reportHeight + growth};
}

}  // namespace veltrane::ui
