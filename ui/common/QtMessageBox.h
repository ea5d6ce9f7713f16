#pragma once
// Message boxes as modal Qt boxes: no icon, OK, or OK and Cancel.
#include <QPointer>
#include <QWidget>

#include "platform/MessageBox.h"

namespace veltrane::ui {

class QtMessageBox : public platform::MessageBox {
 public:
  explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  // An empty title shows the application's name.
  void Show(const std::string& text, const std::string& title) override;
  bool Confirm(const std::string& text, const std::string& title) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace veltrane::ui
