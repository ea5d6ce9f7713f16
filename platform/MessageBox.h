#pragma once
// Modal message boxes, as the core asks for them. The window shows them as
// real boxes (ui/common/QtMessageBox); the command line writes them to
// standard error; tests, tools and benchmarks keep them.
#include <cstddef>
#include <string>
#include <vector>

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

// Each box as one line on standard error, prefix first; a confirmation is
// answered OK (no one is there to answer it).
class StandardErrorMessageBox : public MessageBox {
 public:
  explicit StandardErrorMessageBox(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  void Show(const std::string& text, const std::string& title) override;
  bool Confirm(const std::string& text, const std::string& title) override;

 private:
  std::string prefix_;
};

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

// Keeps every box instead of showing it, and answers a confirmation as told
// beforehand: the next of answers while there is one, else confirmAnswer
// (OK unless set). Record: ShownBox or std::string (AddShown).
template <class Record = ShownBox>
class KeptMessageBox : public MessageBox {
 public:
  void Show(const std::string& text, const std::string& title) override { AddShown(shown, text, title); }
  bool Confirm(const std::string& text, const std::string& title) override {
    AddShown(shown, text, title);
    if (answered < answers.size()) return answers[answered++];
    return confirmAnswer;
  }

  std::vector<Record> shown;  // oldest first
  bool confirmAnswer = true;
  std::vector<bool> answers;  // for the confirmations in turn
  std::size_t answered = 0;
};

}  // namespace veltrane::platform
