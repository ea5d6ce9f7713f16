// Opening the configuration dialog over the main window. Kept apart from
// Form5.cpp so that the dialog itself does not depend on the main window.
#include "ui/dialogs/Form5.h"
#include "ui/main/Form1.h"

namespace veltrane::ui {

int ShowConfigDialog(forms::Module1& module, platform::MessageBox& messages, Form1& main) {
  return ShowConfigDialog(module, messages, main.frame2(), &main);
}

}  // namespace veltrane::ui
