// Shows the main window with the start-up defaults, without the
// configuration dialog: for looking at the window and its dialogs, and for
// the screenshots.
//
//   veltrane-form1-preview [--place1 P] [--place2 P] [--output P] [--types T]
//                          [--sub] [--level L] [--run] [--dialog NAME]
//                          [--grab FILE.png]
//
// --run presses "Compare" once the window is up; --dialog then opens one of
// the dialogs over it (Form2 to Form5, as its button would, but not modal);
// --grab saves the picture of the dialog, or else of the window, after the
// run (or at once) and ends the program. --sub and --level reach controls
// that the edition may hide.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogWiring.h"
#include "forms/Module1.h"
#include "settings/Startup.h"
#include "ui/common/Fonts.h"
#include "ui/common/QtMessageBox.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "ui/dialogs/Form5.h"
#include "ui/main/Form1.h"

namespace {

// The dialog named (Form2 to Form5) as the main window's button would open it.
std::unique_ptr<QDialog> OpenDialog(const QString& name, veltrane::forms::Module1& module,
                                    veltrane::platform::MessageBox& messages, veltrane::ui::Form1& form) {
  using namespace veltrane::ui;
  static const std::unique_ptr<MainWindowView> view = veltrane::app::ViewOfMainWindow(form);  // outlives every dialog
  if (name == "Form2") return std::make_unique<Form2>(module, *view);
  if (name == "Form3") return std::make_unique<Form3>(module, *view);
  if (name == "Form4") return std::make_unique<Form4>(module, *view);
  return std::make_unique<Form5>(module, messages, form.frame2(), &form);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  veltrane::ui::InstallFontSubstitutes();

  QString place1, place2, output, types, dialogName, grabFile;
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
    else if (arg == "--dialog" && hasValue) {
      dialogName = args[++i];
      if (!QStringList{"Form2", "Form3", "Form4", "Form5"}.contains(dialogName)) {
        std::fprintf(stderr, "--dialog takes Form2, Form3, Form4 or Form5\n");
        return 2;
      }
    } else if (arg == "--grab" && hasValue)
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

  veltrane::platform::StandardErrorMessageBox startupBox;
  veltrane::forms::Module1 module;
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

  std::unique_ptr<QDialog> dialog;
  QTimer::singleShot(100, &form, [&] {
    if (run) form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    if (!dialogName.isEmpty()) {
      dialog = OpenDialog(dialogName, module, messages, form);
      dialog->show();
    }
    if (!grabFile.isEmpty()) {
      QApplication::processEvents();
      QWidget* shown = dialog ? static_cast<QWidget*>(dialog.get()) : &form;
      if (!shown->grab().save(grabFile)) {
        std::fprintf(stderr, "cannot write %s\n", grabFile.toLocal8Bit().constData());
        QApplication::exit(1);
        return;
      }
      QApplication::quit();
    }
  });
  return QApplication::exec();
}
