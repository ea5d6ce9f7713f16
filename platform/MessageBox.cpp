/*
 * Both calls print through Show and return without reading any input.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace veltrane::platform {

// The title is dropped, also when the call comes from Confirm.
void StandardErrorMessageBox::Show(const std::string& text, const std::string&) {
  std::fprintf(stderr, "%s%s\n", prefix_.c_str(), text.c_str());
}

bool StandardErrorMessageBox::Confirm(const std::string& text, const std::string& title) {
  Show(text, title);
  return true;
}

}  // namespace veltrane::platform
