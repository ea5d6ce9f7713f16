// The icon installed for the application menu is the main window's own icon,
// pixel for pixel, so the menu and the window's title bar show the same picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "ui/main/Form1Icon.xpm.h"

namespace {

TEST(PackagedIcon, MatchesTheMainWindowIconPixelForPixel) {
  const QImage window = QImage(kForm1IconXpm).convertToFormat(QImage::Format_ARGB32);
  const QImage packaged = QImage(QString::fromUtf8(VELTRANE_PACKAGED_ICON)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(window.isNull());
  ASSERT_FALSE(packaged.isNull()) << "cannot read " << VELTRANE_PACKAGED_ICON;
  ASSERT_EQ(packaged.size(), QSize(32, 32));
  ASSERT_EQ(window.size(), packaged.size());
  for (int y = 0; y < window.height(); ++y) {
    for (int x = 0; x < window.width(); ++x) {
      const QRgb a = window.pixel(x, y);
      const QRgb b = packaged.pixel(x, y);
      // Fully transparent pixels count as alike whatever colour they carry.
      if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
      ASSERT_EQ(a, b) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
