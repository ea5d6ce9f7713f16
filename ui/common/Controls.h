#pragma once
// One way to build the controls of every window: a named child of its
// parent (the name is its objectName, as the design names controls), placed
// in twips, its caption fitted to its place.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "ui/common/Twips.h"

namespace veltrane::ui {

// A control's place in its parent's client area (or frame), in twips.
struct TwipsPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A new W, child of parent, named name, in place.
template <class W>
W* Make(QWidget* parent, const char* name, TwipsPlace place) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  PlaceTwips(widget, place.left, place.top, place.width, place.height);
  return widget;
}

// How a caption is drawn: the Gothic face at points (0 keeps the window's
// font) and its alignment in the control.
struct CaptionStyle {
  double points = 0;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A label, which never takes the focus.
QLabel* MakeLabel(QWidget* parent, const char* name, TwipsPlace place, const char* caption, CaptionStyle style = {});
// A button; points as in CaptionStyle. An auto-default button of a dialog is
// pressed by Enter when it has the focus (and is drawn with room for that).
QPushButton* MakeButton(QWidget* parent, const char* name, TwipsPlace place, const char* caption, double points = 0,
                        bool autoDefault = false);
// A frame with a sunken border, or none; it never takes the focus.
QFrame* MakeFrame(QWidget* parent, const char* name, TwipsPlace place, bool border = true);
// A check box drawn as its box alone: the label beside it tells its meaning.
QCheckBox* MakeBareCheckBox(QWidget* parent, const char* name, TwipsPlace place);

}  // namespace veltrane::ui
