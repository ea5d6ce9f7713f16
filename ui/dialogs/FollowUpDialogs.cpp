/*
 * Opens the follow-up dialogs on the main window's request signals and gives them a plain view of
 * that window. Each opening handler first calls WriteGatheredAccounts, then builds view and dialog
 * on its stack and runs exec(). Form2 and Form3 are also noted in a shared OpenDialogs, through
 * which the close request reaches them while exec() is still running.
 */
#include "ui/dialogs/FollowUpDialogs.h"

#include <QPointer>

#include "compare/PairComparer.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "ui/main/Form1.h"
#include "ui/main/ReportBox.h"

namespace veltrane::ui {

namespace {

class Form1View : public MainWindowView {
 public:
  explicit Form1View(Form1& main) : main_(main) {}
  // Pixels become twips here: a window at (100, 40) gives (1500, 600), and PlaceBelowMainWindow
  // makes that (1650, 1950), which is pixel (110, 130).
  TwipsRectangle windowFrame() const override {
    const QRect frame = main_.frameGeometry();
    return {PixelsToTwips(frame.x()), PixelsToTwips(frame.y()), PixelsToTwips(frame.width()),
            PixelsToTwips(frame.height())};
  }
  std::string compareFile1Text() const override { return ToBytes(main_.text1Text(0)); }
  std::string reportBoxText() const override { return main_.reportBoxText(); }
  compare::ReadBack reportBoxReadBack() const override {
    return main_.reportBoxTextIsExact() ? nullptr : &ReportBox::AsReadBack;
  }

 private:
  Form1& main_;
};

// The dialogs open now, for the main window's Exit.
struct OpenDialogs {
  // The dialogs live on a handler's stack; QPointer turns null when one is destroyed, so a later
  // close request finds nothing to close.
  QPointer<Form2> form2;
  QPointer<Form3> form3;
};

}  // namespace

std::unique_ptr<MainWindowView> ViewOfMainWindow(Form1& main) { return std::make_unique<Form1View>(main); }

void ConnectFollowUpDialogs(Form1& main, forms::Module1& module) {
  // The lambdas hold copies of this pointer, which keep the record alive after this function
  // returns.
  auto open = std::make_shared<OpenDialogs>();
  // Direct connections: the button's click returns once the dialog closed.
  QObject::connect(
      &main, &Form1::deleteSameRequested, &main,
      [&main, &module, open] {
        compare::WriteGatheredAccounts();
        // Declared before the dialog, which keeps a reference to it, and so destroyed after it.
        const Form1View view(main);
        Form3 dialog(module, view);
        open->form3 = &dialog;
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &Form1::deleteNonExistRequested, &main,
      [&main, &module] {
        compare::WriteGatheredAccounts();
        const Form1View view(main);
        Form4 dialog(module, view);
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &Form1::copyDifferenceRequested, &main,
      [&main, &module, open] {
        compare::WriteGatheredAccounts();
        const Form1View view(main);
        Form2 dialog(module, view);
        open->form2 = &dialog;
        dialog.exec();
      },
      Qt::DirectConnection);
  QObject::connect(
      &main, &Form1::closeFollowUpDialogsRequested, &main,
      [open] {
        if (open->form2) open->form2->close();
        if (open->form3) open->form3->close();
      },
      Qt::DirectConnection);
}

}  // namespace veltrane::ui
