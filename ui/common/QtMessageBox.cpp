/*
 * Shows a modal box through Ask, which blocks until the user answers. The parent is held in a
 * QPointer, so a destroyed parent reads as null and the box opens without one.
 */
#include "ui/common/QtMessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "ui/common/QtText.h"

namespace veltrane::ui {

namespace {

int Ask(QWidget* parent, const std::string& text, const std::string& title, QMessageBox::StandardButtons buttons) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(title.empty() ? QGuiApplication::applicationDisplayName() : ToQt(title));
  box.setText(ToQt(text));
  box.setStandardButtons(buttons);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec();
}

}  // namespace

void QtMessageBox::Show(const std::string& text, const std::string& title) {
  Ask(parent_, text, title, QMessageBox::Ok);
}

bool QtMessageBox::Confirm(const std::string& text, const std::string& title) {
  // Escape or closing the window counts as Cancel, so it gives false.
  return Ask(parent_, text, title, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace veltrane::ui
