// Shows the main window with the start-up defaults, without the
// configuration dialog: for looking at the window and for the screenshot.
//
//   veltrane-form1-preview [--place1 P] [--place2 P] [--output P] [--types T]
//                          [--sub] [--level L] [--run] [--grab FILE.png]
//
// --run presses "Compare" once the window is up; --grab saves the window's
// picture after the run (or at once) and ends the program. --sub and --level
// reach controls that the edition may hide.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/common/Module1.h"
#include "settings/Startup.h"
#include "ui/common/Fonts.h"
#include "ui/common/QtMessageBox.h"
#include "ui/main/Form1.h"

namespace {

class QuietBox : public veltrane::platform::MessageBox {
 public:
  void Show(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  bool Confirm(const std::string& text, const std::string& title) override {
    Show(text, title);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  veltrane::ui::InstallFontSubstitutes();

  QString place1, place2, output, types, grabFile;
  bool sub = false, run = false, hasOutput = false;
  double level = -1;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--place1" && hasValue)
      place1 = args[++i];
    else if (arg == "--place2" && hasValue)
      place2 = args[++i];
    else if (arg == "--output" && hasValue)
      output = args[++i], hasOutput = true;
    else if (arg == "--types" && hasValue)
      types = args[++i];
    else if (arg == "--level" && hasValue)
      level = args[++i].toDouble();
    else if (arg == "--grab" && hasValue)
      grabFile = args[++i];
    else if (arg == "--sub")
      sub = true;
    else if (arg == "--run")
      run = true;
    else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.toLocal8Bit().constData());
      return 2;
    }
  }

  QuietBox startupBox;
  veltrane::ui::Module1 module;
  module.Settings = veltrane::settings::LoadStartupSettings(startupBox).settings;
  veltrane::ui::QtMessageBox messages;
  veltrane::ui::Form1 form(module, messages);
  messages.setParent(&form);
  if (level >= 0) {
    // A lower level than the edition's can be shown; a higher one needs the
    // hidden controls back first.
    for (QWidget* child : form.findChildren<QWidget*>()) child->setVisible(true);
    form.ApplyFeatureLevel(level);
  }
  auto box = [&form](const char* name) { return form.findChild<QLineEdit*>(QString::fromLatin1(name)); };
  if (!place1.isEmpty()) box("Text1(0)")->setText(place1);
  if (!place2.isEmpty()) box("Text1(1)")->setText(place2);
  if (hasOutput) box("Text1(2)")->setText(output);
  if (!types.isEmpty()) form.findChild<QComboBox*>(QStringLiteral("Combo1"))->setEditText(types);
  if (sub) form.findChild<QCheckBox*>(QStringLiteral("Check4(3)"))->setChecked(true);
  form.show();

  QTimer::singleShot(100, &form, [&] {
    if (run) form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    if (!grabFile.isEmpty()) {
      QApplication::processEvents();
      if (!form.grab().save(grabFile)) {
        std::fprintf(stderr, "cannot write %s\n", grabFile.toLocal8Bit().constData());
        QApplication::exit(1);
        return;
      }
      QApplication::quit();
    }
  });
  return QApplication::exec();
}
