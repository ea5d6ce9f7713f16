/*
 * Collects the destination and the check boxes, asks forms::CopyRefusal whether the copy may
 * start, and if so hands them with the report box's text to forms::CopyDifferent. The result's
 * status goes to the line below the buttons, its message, if there is one, to a message box.
 * Preset and dropped destinations both pass through destination_, so an unedited path keeps its
 * exact bytes. The copy runs in the window's own thread, with "Copy" and the destination box
 * disabled meanwhile.
 */
#include "ui/dialogs/Form2.h"

#include "forms/CopyDifferent.h"
#include "forms/DropRule.h"
#include "ui/common/PathBox.h"
#include "ui/common/QtText.h"

namespace veltrane::ui {

using namespace followup;

Form2::Form2(forms::Module1& module, const MainWindowView& main, QWidget* parent)
    : QDialog(parent), module_(module), main_(main), messages_(this) {
  CreateControls();
  SetTabOrder();
  Load();
}

Form2::~Form2() = default;

void Form2::CreateControls() {
  SetUpDialogWindow(this, "Form2", " Copy Different File", 8850, kClientHeight);

  frame1_ = MakeFrame(this, "Frame1(0)", {60, -60, 8715, 555});
  label1_ = MakeLabel(frame1_, "Label1(0)", {60, 210, 1785, 225}, "Destination Folder", kRightCaption);
  text1_ = MakeDialogBox<PathBox>(frame1_, "Text1(0)", {1920, 180, 6645, 285});
  label2_0_ = MakeLabel(this, "Label2(0)", {180, 600, 5475, 285},
                        "Create destination folder  and  Copy Different Files and ", kRightCaption);
  check1_ = MakeBareCheckBox(this, "Check1", {5820, 630, 225, 225});
  label2_1_ = MakeLabel(this, "Label2(1)", {6090, 600, 1785, 285}, "Open Err. Files", kLeftCaption);
  command1_ = MakeDialogButton(this, "Command1", {60, 990, 1665, 495}, "Copy");
  check2_ = MakeBareCheckBox(this, "Check2", {4515, 1020, 225, 225});
  label2_2_ = MakeLabel(this, "Label2(2)", {4815, 990, 1200, 285}, " with  *.frx", kLeftCaption);
  command2_ = MakeDialogButton(this, "Command2", {7110, 990, 1665, 495}, "Close");
  // Beyond the classic layout: the folder option and the status line below
  // the buttons.
  check3_ = MakeBareCheckBox(this, "Check3", {1905, 1020, 225, 225});
  label2_3_ = MakeLabel(this, "Label2(3)", {2205, 990, 2200, 285}, "Keep folders", kLeftCaption);
  label2_3_->setToolTip(
      QStringLiteral("Copy every file below its folder in \"Compare File 1\". Without it only a name already copied "
                     "by this Copy goes below its folder."));
  check3_->setToolTip(label2_3_->toolTip());
  // Ends at 1845 twips, inside the client height of 1920.
  label3_ = MakeLabel(this, "Label3", {60, 1560, 8715, 285}, "", kLeftCaption);
  label3_->setTextFormat(Qt::PlainText);

  connect(command1_, &QPushButton::clicked, this, &Form2::Command1Click);
  connect(command2_, &QPushButton::clicked, this, &Form2::Command2Click);
  connect(text1_, &PathBox::filesDropped, this, &Form2::Text1OLEDragDrop);
}

void Form2::SetTabOrder() {
  // Frame and labels hold places 2, 4, 6, 7 and 9 but never take the focus.
  ChainTabOrder(this, {command1_, command2_, text1_, check1_, check2_, check3_});
}

void Form2::Load() {
  PlaceBelowMainWindow(this, main_);
  const forms::CopyOpening opening = forms::CopyOpeningFor(main_.compareFile1Text());
  // Kept as it was at opening; Command1Click reads "Compare File 1" afresh and does not use this.
  baseFolder_ = opening.baseFolder;
  destination_.Show(text1_, opening.destination);
  command1_->setFocus();
}

void Form2::Command1Click() {
  // Read returns the stored bytes while the box is unedited: a folder name with the byte 0xFF
  // shows U+FFFD but is still passed on as 0xFF. After an edit the box's text is taken as UTF-8.
  const forms::CopyControls controls{destination_.Read(text1_), check1_->isChecked(), check2_->isChecked(),
                                     check3_->isChecked()};
  // Read once, so the refusal check and the copy work from the same text.
  const std::string compareFile1 = main_.compareFile1Text();
  const std::string refusal = forms::CopyRefusal(module_, controls.destination, compareFile1);
  // Nothing has been disabled yet, so this return has nothing to restore.
  if (!refusal.empty()) {
    ShowStatus("Copied nothing.");
    messages_->Show(refusal, forms::kCopyTitle);
    return;
  }
  QWidget* const focused = focusWidget();  // disabling moves it; it comes back
  command1_->setEnabled(false);
  text1_->setEnabled(false);
  // Declared outside the block so that the result outlives the wait cursor, which must be gone
  // before a message box opens.
  forms::CopyResult result;
  {
    WaitCursor wait;
    result = forms::CopyDifferent(module_, controls, {main_.reportBoxText(), main_.reportBoxReadBack()}, compareFile1);
  }
  // Both are enabled before the focus is given back, because a disabled control cannot take it.
  command1_->setEnabled(true);
  text1_->setEnabled(true);
  if (focused != nullptr) focused->setFocus();
  ShowStatus(result.status);
  if (!result.message.empty()) messages_->Show(result.message, forms::kCopyTitle);
}

void Form2::ShowStatus(const std::string& status) {
  // Plain text: the paths it names may hold "<" and ">". The tip shows a
  // line too long for the dialog in full.
  label3_->setText(ToQt(status));
  // The paragraph tags make Qt treat the tip as rich text, which wraps long lines; the escaping
  // then keeps a "<" in a path from being read as markup.
  label3_->setToolTip(QStringLiteral("<p>") + label3_->text().toHtmlEscaped() + QStringLiteral("</p>"));
}

void Form2::Command2Click() { close(); }

void Form2::Text1OLEDragDrop(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // Only the first dropped path counts, and the box gets what DropOnPathBox makes of it. Going
  // through Show records the new bytes, so the next Read does not compare with the old
  // destination.
  destination_.Show(text1_, forms::DropOnPathBox(module_, 0, PathToBytes(paths.front())));
}

}  // namespace veltrane::ui
