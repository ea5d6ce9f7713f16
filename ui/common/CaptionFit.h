#pragma once
// Captions drawn whole in their controls' fixed places. The controls were
// laid out for one face; the face actually used (a stand-in on most systems,
// or the system's default font) may run wider or taller, and a label that
// is too narrow cuts its caption at one end, a button at both.
#include <QStyleOptionButton>
#include <QWidget>

class QAbstractButton;

namespace veltrane::ui {

// The style option a button or check box is drawn with: its state, font,
// caption and, for a push button, its default and flat features.
QStyleOptionButton ButtonOption(const QAbstractButton* button);

// Narrows the font of a label, button or check box whose caption would be
// cut in its place, until the caption fits the room the control draws it in
// (for a button, less the style's margin): first a smaller size where the
// room is too low for the font's letters (judged by letters as tall as
// Latin letters go, so that captions of one font in controls of one height
// keep one size), then condensed (down to three quarters of its width),
// then smaller again. A caption that fits keeps its font; the control keeps
// its place and size. A check box whose own box would overlap its place
// gets a box the size of its place. Call once the control has its caption,
// font and place; other kinds are left alone.
void FitCaption(QWidget* control);

}  // namespace veltrane::ui
