/*
 * Builds the configuration dialog at fixed twip positions and links its boxes to the settings in
 * Module1. The constructor creates the controls, then Load hides mainFrame2 and fills the boxes.
 * From there clicks and drops read the boxes as bytes and hand them to functions in forms, whose
 * answer is either shown in a box or decides whether the dialog closes. Leaving runs through done,
 * which calls Unload to bring mainFrame2 back.
 */
#include "ui/dialogs/Form5.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "forms/ConfigEdit.h"
#include "forms/DropRule.h"
#include "ui/common/CaptionFit.h"
#include "ui/common/Controls.h"
#include "ui/common/Fonts.h"
#include "ui/common/PathBox.h"
#include "ui/common/QtText.h"
#include "ui/common/Twips.h"

namespace veltrane::ui {

namespace {

constexpr double kLabelPoints = 11.25;
constexpr double kBoxPoints = 9.75;
constexpr CaptionStyle kCaptionStyle{kLabelPoints, Qt::AlignRight | Qt::AlignVCenter};

PathBox* MakeBox(QWidget* parent, const char* name, TwipsPlace place, const char* text) {
  auto* box = Make<PathBox>(parent, name, place);
  box->setFont(GothicFont(kBoxPoints));
  box->setText(QString::fromLatin1(text));
  return box;
}

}  // namespace

Form5::Form5(forms::Module1& module, platform::MessageBox& messages, QWidget* mainFrame2, QWidget* parent)
    : QDialog(parent), module_(module), messages_(messages), mainFrame2_(mainFrame2) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Veltrane - Config"));
  // The controls sit at fixed places; the window does not grow with them.
  setFixedSize(TwipsToPixels(9120), TwipsToPixels(2280));
  // SetTabOrder and Load use the pointers that CreateControls sets and that are null before it, so
  // it has to come first.
  CreateControls();
  SetTabOrder();
  Load();
}

// Covers a dialog destroyed without passing through done, for instance one that was built but not
// run. After done the flag is already false and this second Unload does nothing.
Form5::~Form5() { Unload(); }

void Form5::CreateControls() {
  frame1_[2] = MakeFrame(this, "Frame1(2)", {90, -60, 8985, 555});
  label1_[0] = MakeLabel(frame1_[2], "Label1(0)", {120, 210, 1845, 225}, "Text File Extension", kCaptionStyle);
  text2_[0] = MakeBox(frame1_[2], "Text2(0)", {2130, 180, 6705, 285}, "");

  frame1_[1] = MakeFrame(this, "Frame1(1)", {90, 405, 8985, 555});
  label1_[1] = MakeLabel(frame1_[1], "Label1(1)", {120, 210, 1845, 225}, "File Viewer", kCaptionStyle);
  text1_[1] = MakeBox(frame1_[1], "Text1(1)", {2130, 180, 6855, 285}, "");

  frame1_[0] = MakeFrame(this, "Frame1(0)", {90, 870, 8985, 555});
  label1_[2] = MakeLabel(frame1_[0], "Label1(2)", {120, 210, 1845, 225}, "Output Drive", kCaptionStyle);
  // The drive and file texts given here last just until Load, which overwrites them before the
  // constructor returns.
  text2_[1] = MakeBox(frame1_[0], "Text2(1)", {2130, 180, 855, 285}, " C:\\");
  label1_[3] = MakeLabel(frame1_[0], "Label1(3)", {3210, 210, 1155, 225}, "Output File", kCaptionStyle);
  text2_[2] = MakeBox(frame1_[0], "Text2(2)", {4590, 180, 4245, 285}, " Def1.txt");

  frame2_ = MakeFrame(this, "Frame2", {45, 1590, 9090, 615}, false);
  command1_ = MakeButton(frame2_, "Command1", {75, 60, 1170, 495}, "Add", kLabelPoints, true);
  frame1_[3] = MakeFrame(frame2_, "Frame1(3)", {1320, 0, 3285, 555});
  label1_[4] = MakeLabel(frame1_[3], "Label1(4)", {120, 210, 1455, 225}, "Add / Remove", kCaptionStyle);
  text1_[0] = MakeBox(frame1_[3], "Text1(0)", {1680, 180, 1455, 285}, "");
  command2_ = MakeButton(frame2_, "Command2", {4710, 60, 1170, 495}, "Remove", kLabelPoints, true);
  command3_ = MakeButton(frame2_, "Command3", {6390, 60, 1170, 495}, "Save", kBoxPoints, true);
  command4_ = MakeButton(frame2_, "Command4", {7740, 60, 1230, 495}, "Close", kBoxPoints, true);

  // Only the Text1 boxes take dropped files; the Text2 boxes refuse every
  // drop, so nothing is inserted into them either.
  for (PathBox* box : text2_) box->setAcceptsFileDrops(false);
  // The list and the Add/Remove box let their text be dragged out.
  text2_[0]->setDragEnabled(true);
  text1_[0]->setDragEnabled(true);

  for (int i = 0; i < static_cast<int>(text1_.size()); ++i)
    connect(text1_[static_cast<std::size_t>(i)], &PathBox::filesDropped, this,
            [this, i](const QStringList& paths) { Text1OLEDragDrop(i, paths); });
  connect(command1_, &QPushButton::clicked, this, &Form5::Command1Click);
  connect(command2_, &QPushButton::clicked, this, &Form5::Command2Click);
  connect(command3_, &QPushButton::clicked, this, &Form5::Command3Click);
  connect(command4_, &QPushButton::clicked, this, &Form5::Command4Click);
}

void Form5::SetTabOrder() {
  const std::array<QWidget*, 9> order = {command1_, command2_, command3_, text2_[1], text1_[1],
                                         text2_[0], text2_[2], text1_[0], command4_};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  command1_->setFocus();
}

void Form5::Load() {
  // mainFrame2 may be null. The flag records that the hiding was done here, so Unload shows
  // nothing that Load did not hide.
  if (mainFrame2_ != nullptr) {
    mainFrame2_->hide();
    mainFrame2Hidden_ = true;
  }
  const forms::ConfigBoxes boxes = forms::BoxesOf(module_.Settings);
  text2_[1]->setText(ToQt(boxes.drive));
  text2_[2]->setText(ToQt(boxes.outputFile));
  text1_[1]->setText(ToQt(boxes.viewer));
  text2_[0]->setText(ToQt(boxes.list));
  text1_[0]->setText(QString());
  // Long values show from their start, as typed, not scrolled to the end.
  for (PathBox* box : {text2_[0], text2_[1], text2_[2], text1_[1]}) box->setCursorPosition(0);
}

void Form5::Unload() {
  // The QPointer turns null when the strip is destroyed while the dialog is open; there is then
  // nothing to show. Clearing the flag afterwards lets Unload run again without effect.
  if (mainFrame2Hidden_ && mainFrame2_ != nullptr) mainFrame2_->show();
  mainFrame2Hidden_ = false;
}

void Form5::done(int result) {
  // accept, reject and the title bar's close button all end in done, so one call here serves them.
  Unload();
  QDialog::done(result);
}

void Form5::keyPressEvent(QKeyEvent* event) {
  // Enter in a box presses no button; a focused button takes Enter itself.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
    // Without this, QDialog would take Enter as a press on its default button, if it has one.
    // Other keys still reach the base class, Escape among them, which rejects the dialog.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Form5::ShowListBox(const std::optional<std::string>& text) {
  if (text) text2_[0]->setText(ToQt(*text));
}

void Form5::Command1Click() {
  ShowListBox(forms::AddExtension(module_, ToBytes(text1_[0]->text()), ToBytes(text2_[0]->text()), messages_));
}

void Form5::Command2Click() {
  ShowListBox(forms::RemoveExtension(module_, ToBytes(text1_[0]->text()), ToBytes(text2_[0]->text()), messages_));
}

void Form5::Command3Click() {
  // Filled by position from the same boxes Load writes: drive, output file, viewer, list. Texts
  // passed in another order would be saved as the wrong settings.
  const forms::ConfigBoxes boxes{ToBytes(text2_[1]->text()), ToBytes(text2_[2]->text()), ToBytes(text1_[1]->text()),
                                 ToBytes(text2_[0]->text())};
  // On false the dialog stays open with the texts as typed, so the user can correct them.
  if (forms::SaveConfig(module_, boxes, messages_)) accept();
}

void Form5::Command4Click() { reject(); }

void Form5::Text1OLEDragDrop(int index, const QStringList& paths) {
  if (paths.isEmpty()) return;
  // Of several dropped files the first one counts. The index tells ConfigBoxAfterDrop which box
  // was hit, and its answer replaces the box's whole text.
  text1_[static_cast<std::size_t>(index)]->setText(ToQt(forms::ConfigBoxAfterDrop(index, PathToBytes(paths.first()))));
}

int ShowConfigDialog(forms::Module1& module, platform::MessageBox& messages, QWidget* mainFrame2, QWidget* owner) {
  Form5 dialog(module, messages, mainFrame2, owner);
  return dialog.exec();
}

}  // namespace veltrane::ui
