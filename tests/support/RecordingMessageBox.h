#pragma once
// A message box for tests: records every box instead of showing it, and
// answers a confirmation as told beforehand (OK unless set).
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace veltrane::testsupport {

// One box as shown, text and title apart.
struct ShownBox {
  std::string text;
  std::string title;
  bool operator==(const ShownBox&) const = default;
};

inline void AddShown(std::vector<ShownBox>& shown, const std::string& text, const std::string& title) {
  shown.push_back({text, title});
}
// As one "title|text" string, so that a whole list compares at once.
inline void AddShown(std::vector<std::string>& shown, const std::string& text, const std::string& title) {
  shown.push_back(title + "|" + text);
}

// Record: ShownBox or std::string (see AddShown).
template <class Record = ShownBox>
class RecordingMessageBox : public platform::MessageBox {
 public:
  void Show(const std::string& text, const std::string& title) override { AddShown(shown, text, title); }
  bool Confirm(const std::string& text, const std::string& title) override {
    AddShown(shown, text, title);
    return confirmAnswer;
  }

  std::vector<Record> shown;  // oldest first
  bool confirmAnswer = true;
};

}  // namespace veltrane::testsupport
