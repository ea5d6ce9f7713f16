#pragma once
// Modal message boxes, as the core asks for them. The window shows them as
// real boxes; the command line and the tests capture them.
#include <string>

namespace veltrane::platform {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // A box with an OK button and no icon. An empty title means the
  // application's default title.
  virtual void Show(const std::string& text, const std::string& title) = 0;
  // A box with OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& text, const std::string& title) = 0;
};

}  // namespace veltrane::platform
