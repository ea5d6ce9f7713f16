#include "ui/common/CaptionFit.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <optional>

namespace veltrane::ui {

QStyleOptionButton ButtonOption(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (const auto* push = qobject_cast<const QPushButton*>(button)) {
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
  }
  return option;
}

namespace {

// Condensed further, the letters read as another face; smaller still is the
// better way to make room.
constexpr int kMinStretch = 75;
// Below this nothing is readable; a caption that does not fit even so is
// left at this size.
constexpr double kMinPoints = 5.0;
constexpr double kPointStep = 0.25;
// The height a caption needs is that of letters reaching as far up and down
// as Latin letters go, its own or not: captions of one font in controls of
// one height keep one size, whatever their letters.
constexpr const char* kTallLetters = "Hgjpqy";

// Where a control draws its caption, and how it aligns it there.
struct Room {
  QString caption;
  QRectF rect;
  Qt::Alignment alignment;
};

std::optional<Room> RoomOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    const int margin = label->margin();
    QRect rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    // A label's indent is kept on its aligned side (half an "x" when unset
    // on a framed label).
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (label->alignment() & Qt::AlignLeft) rect.setLeft(rect.left() + indent);
    if (label->alignment() & Qt::AlignRight) rect.setRight(rect.right() - indent);
    if (label->alignment() & Qt::AlignTop) rect.setTop(rect.top() + indent);
    if (label->alignment() & Qt::AlignBottom) rect.setBottom(rect.bottom() - indent);
    return Room{label->text(), QRectF(rect), label->alignment()};
  }
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    const QStyleOptionButton option = ButtonOption(box);
    return Room{box->text(), QRectF(box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box)),
                Qt::AlignLeft | Qt::AlignVCenter};
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    const QStyleOptionButton option = ButtonOption(button);
    QRectF rect(button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
    // The style's margin keeps the caption off the button's bevel.
    const qreal margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2.0;
    rect.adjust(margin, 0, -margin, 0);
    return Room{button->text(), rect, Qt::AlignCenter};
  }
  return std::nullopt;
}

struct Fit {
  bool width;
  bool height;
};

// Measures the caption as the style lays it out: the line is centred (or
// put at the top or bottom) by the font's ascent and descent, and what must
// stay inside is the advance of the whole caption and, from top to bottom,
// the ink of its glyphs and of kTallLetters.
Fit Measure(const QFont& font, const Room& room, const QPaintDevice* device) {
  const QFontMetricsF metrics(font, device);
  qreal lineTop = room.rect.top();
  if (room.alignment & Qt::AlignBottom)
    lineTop = room.rect.bottom() - metrics.height();
  else if (room.alignment & Qt::AlignVCenter)
    lineTop = room.rect.top() + (room.rect.height() - metrics.height()) / 2;
  const qreal baseline = lineTop + metrics.ascent();
  const QRectF ink =
      metrics.tightBoundingRect(room.caption).united(metrics.tightBoundingRect(QString::fromLatin1(kTallLetters)));
  return {metrics.horizontalAdvance(room.caption) <= room.rect.width(),
          baseline + ink.top() >= room.rect.top() && baseline + ink.bottom() <= room.rect.bottom()};
}

bool Fits(const QFont& font, const Room& room, const QPaintDevice* device) {
  const Fit fit = Measure(font, room, device);
  return fit.width && fit.height;
}

// One step smaller; false when the font is as small as it gets.
bool Shrink(QFont& font) {
  if (font.pointSizeF() > 0) {
    if (font.pointSizeF() - kPointStep < kMinPoints) return false;
    font.setPointSizeF(font.pointSizeF() - kPointStep);
    return true;
  }
  const int minPixels = static_cast<int>(kMinPoints * 96 / 72);
  if (font.pixelSize() - 1 < minPixels) return false;
  font.setPixelSize(font.pixelSize() - 1);
  return true;
}

QFont Narrowed(QFont font, const Room& room, const QPaintDevice* device) {
  // Condensing leaves the height as it is: a caption too tall gets smaller
  // first.
  while (!Measure(font, room, device).height && Shrink(font)) {
  }
  const qreal advance = QFontMetricsF(font, device).horizontalAdvance(room.caption);
  if (advance > room.rect.width()) {
    const int current = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
    const int least = std::min(kMinStretch, current);  // a font condensed already is not widened
    int stretch = std::clamp(static_cast<int>(current * room.rect.width() / advance), least, current);
    font.setStretch(stretch);
    // Glyph advances round to the pixel grid: the estimate may be a step
    // short.
    while (!Fits(font, room, device) && stretch > least) font.setStretch(--stretch);
  }
  while (!Fits(font, room, device) && Shrink(font)) {
  }
  return font;
}

void FitIndicator(QCheckBox* box) {
  const QStyleOptionButton option = ButtonOption(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  if (box->rect().contains(indicator)) return;
  const int side = std::min(box->width(), box->height());
  box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(side));
}

}  // namespace

void FitCaption(QWidget* control) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) FitIndicator(box);
  const std::optional<Room> room = RoomOf(control);
  if (!room || room->caption.isEmpty()) return;
  const QFont font = control->font();
  if (Fits(font, *room, control)) return;
  control->setFont(Narrowed(font, *room, control));
}

}  // namespace veltrane::ui
