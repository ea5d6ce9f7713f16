#pragma once
// Where the main window's button row and report box go as its height
// changes; plain numbers in twips, no widgets.

namespace veltrane::ui {

// What Load records: the report box's height, the window's height and the
// button row's top.
struct LayoutBaselines {
  int reportHeight = 0;
  int windowHeight = 0;
  int frameTop = 0;
};

struct ButtonRowLayout {
  int frameTop = 0;      // of the button row (Frame2)
  int reportHeight = 0;  // of the report box (Text2)
};

// Growth beyond the height at Load moves the button row down and makes the
// report box taller by as much; at the load height or below both are back
// at their load places, so the buttons are never left below them.
ButtonRowLayout LayoutForHeight(const LayoutBaselines& baselines, int windowHeight);

}  // namespace veltrane::ui
