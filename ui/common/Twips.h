#pragma once
// Window places and sizes are given in twips: 15 twips to a device-
// independent pixel (1/1440 inch at 96 dots per inch).
#include <QRect>
#include <QWidget>
#include <cmath>

namespace veltrane::ui {

inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Places a control inside its parent (window client area or frame).
inline void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(TwipsRect(left, top, width, height));
}

}  // namespace veltrane::ui
