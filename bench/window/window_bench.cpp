// Times a folder run in the main window (offscreen), as a user would start
// it: the paths typed, "Sub Folder" set, "Compare" clicked. With --stop-after
// MS it presses "Stop" that long after the start and reports how long the
// run took to end after the press.
//
//   window_bench PLACE1 PLACE2 OUTPUT [--stop-after MS]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "forms/Module1.h"
#include "settings/Startup.h"
#include "ui/common/Fonts.h"
#include "ui/main/Form1.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_bench PLACE1 PLACE2 OUTPUT [--stop-after MS]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  veltrane::ui::InstallFontSubstitutes();
  veltrane::platform::StandardErrorMessageBox box("box: ");
  veltrane::forms::Module1 module;
  veltrane::settings::StartupSettings startup = veltrane::settings::LoadStartupSettings(box);
  module.Settings = startup.settings;
  veltrane::ui::Form1 window(module, box);
  window.show();

  window.findChild<QLineEdit*>("Text1(0)")->setText(QString::fromLocal8Bit(argv[1]));
  window.findChild<QLineEdit*>("Text1(1)")->setText(QString::fromLocal8Bit(argv[2]));
  window.findChild<QLineEdit*>("Text1(2)")->setText(QString::fromLocal8Bit(argv[3]));
  window.findChild<QCheckBox*>("Check4(3)")->setChecked(true);
  QPushButton* compare = window.findChild<QPushButton*>("Command1");
  QPushButton* stop = window.findChild<QPushButton*>("Command2");

  QElapsedTimer clock;
  qint64 stopPressedAt = -1;
  if (argc >= 6 && std::strcmp(argv[4], "--stop-after") == 0) {
    QTimer::singleShot(std::atoi(argv[5]), [&] {
      stopPressedAt = clock.nsecsElapsed();
      stop->click();
    });
  }
  clock.start();
  compare->click();  // returns when the run has ended
  const qint64 ended = clock.nsecsElapsed();
  std::printf("run: %.3f s, pairs: %lld\n", ended / 1e9, static_cast<long long>(module.RunState.PairCount));
  if (stopPressedAt >= 0) std::printf("stop took effect after %.1f ms\n", (ended - stopPressedAt) / 1e6);
  return 0;
}
