/*
 * Runs the follow-up dialogs that the main window's signals ask for. Each opening request writes
 * out the gathered records, wraps the window in a Form1View on the stack and runs the dialog in a
 * nested event loop. Form2 and Form3 are also noted in a shared OpenDialogs, through which a close
 * request arriving during that loop can reach them.
 */
#include "app/DialogWiring.h"

#include <QPointer>
#include <QRect>

#include "compare/PairComparer.h"
#include "ui/common/QtText.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "ui/dialogs/Form5.h"
#include "ui/main/Form1.h"
#include "ui/main/ReportBox.h"

namespace veltrane::app {

namespace {

class Form1View : public ui::MainWindowView {
 public:
  explicit Form1View(ui::Form1& main) : main_(main) {}
  // Measured with the window manager's title bar and borders, as frameGeometry() includes them.
  ui::TwipsRectangle windowFrame() const override {
    const QRect frame = main_.frameGeometry();
    return {ui::PixelsToTwips(frame.x()), ui::PixelsToTwips(frame.y()), ui::PixelsToTwips(frame.width()),
            ui::PixelsToTwips(frame.height())};
  }
  std::string compareFile1Text() const override { return ui::ToBytes(main_.text1Text(0)); }
  std::string reportBoxText() const override { return main_.reportBoxText(); }
  // Null stands for an exact box text, so a caller has to allow for it.
  compare::ReadBack reportBoxReadBack() const override {
    return main_.reportBoxTextIsExact() ? nullptr : &ui::ReportBox::AsReadBack;
  }

 private:
  // Not owned: the window has to outlive the view.
  ui::Form1& main_;
};

// The dialogs open now, for the main window's Exit.
struct OpenDialogs {
  // A QPointer turns null when its dialog is destroyed, so nothing has to be reset after exec().
  QPointer<ui::Form2> form2;
  QPointer<ui::Form3> form3;
};

}  // namespace

std::unique_ptr<ui::MainWindowView> ViewOfMainWindow(ui::Form1& main) { return std::make_unique<Form1View>(main); }

void ConnectFollowUpDialogs(ui::Form1& main, forms::Module1& module) {
  // The handlers hold copies of this pointer, which keep the record alive after this function
  // returns.
  auto open = std::make_shared<OpenDialogs>();
  // Direct connections: the button's click returns once the dialog closed.
  QObject::connect(
      &main, &ui::Form1::deleteSameRequested, &main,
      [&main, &module, open] {
        compare::WriteGatheredRecords();
        // Declared before the dialog, and so destroyed after it.
        const Form1View view(main);
        ui::Form3 dialog(module, view);
        open->form3 = &dialog;
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &ui::Form1::deleteNonExistRequested, &main,
      [&main, &module] {
        compare::WriteGatheredRecords();
        const Form1View view(main);
        ui::Form4 dialog(module, view);
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &ui::Form1::copyDifferenceRequested, &main,
      [&main, &module, open] {
        compare::WriteGatheredRecords();
        const Form1View view(main);
        ui::Form2 dialog(module, view);
        open->form2 = &dialog;
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &ui::Form1::closeFollowUpDialogsRequested, &main,
      [open] {
        if (open->form2) open->form2->close();
        if (open->form3) open->form3->close();
      },
      Qt::DirectConnection);
}

int ShowConfigDialog(forms::Module1& module, platform::MessageBox& messages, ui::Form1& main) {
  return ui::ShowConfigDialog(module, messages, main.frame2(), &main);
}

}  // namespace veltrane::app
