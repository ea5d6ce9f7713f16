#pragma once
// What the main window's tests share: a message box that records instead of
// blocking, the shared state, a window built on them, and control lookup by
// the names the window gives its controls.
#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMessageBox.h"
#include "platform/MessageBox.h"
#include "ui/common/Fonts.h"
#include "ui/common/Module1.h"
#include "ui/main/Form1.h"

namespace veltrane::uitest {

// Boxes as "title|text" strings.
using RecordingMessages = testsupport::RecordingMessageBox<std::string>;

struct Form1Fixture {
  Form1Fixture() : form(std::make_unique<ui::Form1>(module, messages)) {}

  template <typename Control>
  Control* Find(const char* name) const {
    return form->findChild<Control*>(QString::fromLatin1(name));
  }

  ui::Module1 module;
  RecordingMessages messages;
  std::unique_ptr<ui::Form1> form;
};

// Once per test program, before any window exists.
inline void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  ui::InstallFontSubstitutes();
}

}  // namespace veltrane::uitest
