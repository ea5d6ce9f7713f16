/*
 * Builds each control in a fixed order: Make creates and places it, then text and font are set,
 * and FitCaption comes last because it measures all of these. Changing caption, font or size later
 * needs another FitCaption call.
 */
#include "ui/common/Controls.h"

#include "ui/common/CaptionFit.h"
#include "ui/common/Fonts.h"

namespace veltrane::ui {

QLabel* MakeLabel(QWidget* parent, const char* name, TwipsPlace place, const char* caption, CaptionStyle style) {
  auto* label = Make<QLabel>(parent, name, place);
  label->setText(QString::fromUtf8(caption));
  label->setAlignment(style.alignment);
  label->setFocusPolicy(Qt::NoFocus);
  if (style.points > 0) label->setFont(GothicFont(style.points));
  FitCaption(label);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, TwipsPlace place, const char* caption, double points,
                        bool autoDefault) {
  auto* button = Make<QPushButton>(parent, name, place);
  button->setText(QString::fromUtf8(caption));
  if (points > 0) button->setFont(GothicFont(points));
  // Set before fitting, since ButtonOption passes this feature to the style that works out the
  // caption's room.
  button->setAutoDefault(autoDefault);
  FitCaption(button);
  return button;
}

QFrame* MakeFrame(QWidget* parent, const char* name, TwipsPlace place, bool border) {
  auto* frame = Make<QFrame>(parent, name, place);
  frame->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setFocusPolicy(Qt::NoFocus);
  return frame;
}

QCheckBox* MakeBareCheckBox(QWidget* parent, const char* name, TwipsPlace place) {
  auto* box = Make<QCheckBox>(parent, name, place);
  // With no caption, this only fits the indicator to the box's place.
  FitCaption(box);
  return box;
}

}  // namespace veltrane::ui
