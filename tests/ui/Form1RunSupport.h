#pragma once
// What the tests of runs from the main window share: a hook into the run's
// event passes, the window with its places set, and trees of same pairs.
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <string>

#include "Form1TestSupport.h"
#include "TempTree.h"
#include "ui/main/ReportBox.h"

namespace veltrane::uitest {

// Calls check from inside the run, at every processing of pending events.
class DuringRun {
 public:
  explicit DuringRun(std::function<void()> check) : check_(std::move(check)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { check_(); });
    timer_.start(0);
  }

 private:
  std::function<void()> check_;
  QTimer timer_;
};

inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

struct RunFixture : Form1Fixture {
  RunFixture() {
    module.Settings.OutputFileName = "Def1.txt";
    module.Settings.Extensions.Assign({"txt"});
  }
  void SetPlaces(const std::string& first, const std::string& second, const std::string& output) {
    Find<QLineEdit>("Text1(0)")->setText(QString::fromStdString(first));
    Find<QLineEdit>("Text1(1)")->setText(QString::fromStdString(second));
    Find<QLineEdit>("Text1(2)")->setText(QString::fromStdString(output));
  }
  void Press(const char* button) { Find<QPushButton>(button)->click(); }
  ui::ReportBox* Box() { return Find<ui::ReportBox>("Text2"); }
  bool InputsEnabled() {
    return Find<QWidget>("Frame1(0)")->isEnabled() && Find<QWidget>("Frame1(1)")->isEnabled() &&
           Find<QWidget>("Frame1(2)")->isEnabled() && Find<QWidget>("Command1")->isEnabled();
  }
};

// n files that are the same on both sides.
inline void AddSamePairs(testsupport::TempTree& tree, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".txt";
    tree.Add("old/" + name, "line\n");
    tree.Add("new/" + name, "line\n");
  }
}

}  // namespace veltrane::uitest
