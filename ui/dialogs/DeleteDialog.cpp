/*
 * Drives a delete dialog from one state object, choice_: a handler changes it first, then redraws
 * the box, the buttons and the status line from it. The path in the box goes through candidate_,
 * which hands back its exact bytes unless the user edited the text. "Delete All" runs in the
 * window's own thread and handles events between files, so a Close or Esc arriving then only sets
 * cancelAsked_, which the progress callback passes on as "stop". Messages about refused deletes
 * come last, after the wait cursor is gone.
 */
#include "ui/dialogs/DeleteDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>

namespace veltrane::ui {

using namespace followup;

DeleteDialog::DeleteDialog(forms::Module1& module, const MainWindowView& main, const DeleteDialogSetup& setup,
                           QWidget* parent)
    : QDialog(parent), setup_(setup), module_(module), main_(main), messages_(this) {
  // Load writes into the controls and creates choice_, so the controls must exist before it runs.
  CreateControls();
  SetTabOrder();
  Load();
}

DeleteDialog::~DeleteDialog() = default;

void DeleteDialog::CreateControls() {
  SetUpDialogWindow(this, setup_.objectName, setup_.title, setup_.widthTwips, kDeleteDialogHeight);

  frame1_ = MakeFrame(this, "Frame1(0)", setup_.frame1);
  label1_ = MakeLabel(frame1_, "Label1(0)", {60, 210, 930, 225}, "Delete", kRightCaption);
  text1_ = MakeDialogBox<QLineEdit>(frame1_, "Text1", setup_.text1);
  text1_->setAcceptDrops(false);
  command1_ = MakeDialogButton(this, "Command1", setup_.command1, "Delete All");
  command2_ = MakeDialogButton(this, "Command2", setup_.command2, "Delete 1 File");
  command3_ = MakeDialogButton(this, "Command3", setup_.command3, "Skip");
  check2_ = MakeBareCheckBox(this, "Check2", setup_.check2);
  label2_ = MakeLabel(this, "Label2(2)", setup_.label2, " with  *.frx", kLeftCaption);
  // Without folderChange command5_ stays nullptr, so every later use tests it first.
  if (setup_.decisions.folderChange) command5_ = MakeDialogButton(this, "Command5", setup_.command5, "Folder Change");
  command4_ = MakeDialogButton(this, "Command4", setup_.command4, "Close");
  // Leaves 60 twips free on both sides: in a dialog 9150 wide the label is 9030 wide and ends at
  // 9090.
  label3_ = MakeLabel(this, "Label3", {60, 1155, setup_.widthTwips - 120, 285}, "",
                      {kBoxPoints, Qt::AlignLeft | Qt::AlignVCenter});
  label3_->setTextFormat(Qt::PlainText);  // names may hold "<"

  connect(command1_, &QPushButton::clicked, this, &DeleteDialog::Command1Click);
  connect(command2_, &QPushButton::clicked, this, &DeleteDialog::Command2Click);
  connect(command3_, &QPushButton::clicked, this, &DeleteDialog::Command3Click);
  connect(command4_, &QPushButton::clicked, this, &DeleteDialog::Command4Click);
  if (command5_ != nullptr) connect(command5_, &QPushButton::clicked, this, &DeleteDialog::Command5Click);
}

void DeleteDialog::SetTabOrder() {
  // Frame and labels hold places in between but never take the focus.
  std::vector<QWidget*> order = {command1_, command2_, command3_};
  if (command5_ != nullptr) order.push_back(command5_);
  order.insert(order.end(), {command4_, text1_, check2_});
  ChainTabOrder(this, order);
}

void DeleteDialog::Load() {
  PlaceBelowMainWindow(this, main_);
  choice_.emplace(module_, setup_.decisions);
  ShowChoice();
  // The focus starts on the first enabled control in tab order.
  (command1_->isEnabled() ? command1_ : command5_ != nullptr ? command5_ : command4_)->setFocus();
}

void DeleteDialog::ShowChoice() {
  ShowCandidate();
  ShowButtons();
  ShowStatus();
}

void DeleteDialog::ShowCandidate() {
  candidate_.Show(text1_, choice_->Candidate());
  if (!choice_->AtEnd()) return;
  // Set on the box directly, not through candidate_, so that this text is not recorded as a path.
  text1_->setText(ToQt(choice_->Box()));
  // Before the dialog is shown there is no focus to move.
  if (isVisible()) command4_->setFocus();
}

void DeleteDialog::ShowButtons() {
  command1_->setEnabled(choice_->ActionsEnabled());
  command2_->setEnabled(choice_->ActionsEnabled());
  command3_->setEnabled(choice_->ActionsEnabled());
  if (command5_ != nullptr) command5_->setEnabled(choice_->FolderChangeEnabled());
}

void DeleteDialog::SetEnableBTN(bool enabled) {
  // The state lives in choice_; setting only the widgets would be undone by the next ShowButtons.
  choice_->SetEnableBTN(enabled);
  ShowButtons();
}

std::string DeleteDialog::InputFileName() {
  // Next moves choice_ on, and only the box is redrawn here; buttons and status line keep what
  // they showed.
  const std::string candidate = choice_->Next();
  ShowCandidate();
  return candidate;
}

void DeleteDialog::ShowStatus() {
  const forms::KeptStatus& status = choice_->Status();
  if (status.Empty()) {
    label3_->clear();
    label3_->setToolTip({});
    return;
  }
  const QString head = QString::fromLatin1(forms::KeptStatus::kHead), tail = ToQt(status.Tail());
  // One line: a long name is cut in its middle, a line break in it shown
  // as a sign; the tool tip holds the whole text.
  QString shown = ToQt(status.name);
  shown.replace(QLatin1Char('\n'), QChar(0x21b5));
  const QFontMetrics metrics = label3_->fontMetrics();
  // Only the name is shortened, head and tail stay whole. With a label 602 pixels wide and 250
  // taken by head and tail, the name gets 352; if they need more than 602, the negative room
  // becomes 0.
  const int room = label3_->width() - metrics.horizontalAdvance(head + tail);
  label3_->setText(head + metrics.elidedText(shown, Qt::ElideMiddle, room > 0 ? room : 0) + tail);
  label3_->setToolTip(head + ToQt(status.name) + tail);
}

void DeleteDialog::TellRefusals(const std::string& message) {
  if (!message.empty()) messages_->Show(message, setup_.decisions.messageTitle);
}

bool DeleteDialog::DeleteAllProgress(std::size_t done, std::size_t total) {
  // Up to this many files every one is shown; beyond, the line changes at
  // most every kProgressMs.
  constexpr std::size_t kShownOneByOne = 100;
  constexpr qint64 kProgressMs = 50;
  if (done == 0) ShowButtons();  // the actions are off until it ends
  // With 100 files each call updates the line; with 5000 the first and last do, and those between
  // only once 50 ms have passed since the last update. The call with done == 0 starts the timer,
  // so it is running before hasExpired is asked.
  if (total <= kShownOneByOne || done == 0 || done == total || progressShown_.hasExpired(kProgressMs)) {
    label3_->setText(ToQt(forms::DeleteChoice::DeleteAllProgress(done, total)));
    label3_->setToolTip({});
    progressShown_.start();
  }
  // Lets the line repaint and a waiting click on Close or an Esc be handled. It must come before
  // the return, which reads the flag those handlers set.
  QCoreApplication::processEvents();
  return !cancelAsked_;
}

void DeleteDialog::Command1Click() {
  std::string message;
  {
    // The block ends before TellRefusals, so the message box opens under the ordinary pointer;
    // questions asked inside the block go through asking, which lifts the hourglass meanwhile.
    WaitCursor wait;
    AskingOverWaitCursor asking(*messages_);
    deletingAll_ = true;
    // Clears a cancel left from an earlier run, which would otherwise stop this one at its first
    // progress call.
    cancelAsked_ = false;
    const forms::DeleteChoice::Outcome outcome =
        choice_->DeleteAll(candidate_.Read(text1_), check2_->isChecked(), asking,
                           [this](std::size_t done, std::size_t total) { return DeleteAllProgress(done, total); });
    // Must be cleared before the early return below, or Close and Esc would go on asking for a
    // cancel instead of closing the dialog.
    deletingAll_ = false;
    if (!outcome.acted) return;  // the user said Cancel: nothing changed
    message = outcome.message;
    // Comes before the "stopped" text, because ShowStatus rewrites label3_ and would wipe it. A
    // kept file's status takes precedence over that text.
    ShowChoice();
    if (outcome.cancelled && choice_->Status().Empty())
      label3_->setText(ToQt(forms::DeleteChoice::DeleteAllStopped(outcome.moved)));
  }
  command4_->setFocus();
  TellRefusals(message);
}

void DeleteDialog::Command2Click() {
  QWidget* const focused = focusWidget();  // disabling moves it; it comes back
  // Turns the actions off before the delete; ShowChoice then sets them again from what choice_
  // says.
  SetEnableBTN(false);
  std::string message;
  {
    WaitCursor wait;
    AskingOverWaitCursor asking(*messages_);
    message = choice_->DeleteOne(candidate_.Read(text1_), check2_->isChecked(), asking);
    ShowChoice();
    // At the end of the list ShowCandidate has moved the focus to "Close", and it stays there.
    // Otherwise the earlier control gets it back, provided it is enabled again, since a disabled
    // one cannot take it.
    if (!choice_->AtEnd() && focused != nullptr && focused->isEnabled()) focused->setFocus();
  }
  TellRefusals(message);
}

void DeleteDialog::Command3Click() {
  choice_->Skip();
  ShowChoice();
}

void DeleteDialog::Command4Click() {
  if (deletingAll_)
    cancelAsked_ = true;
  else
    close();
}

// Esc arrives here without passing through Command4Click, so it needs the same test of
// deletingAll_.
void DeleteDialog::reject() {
  if (deletingAll_)
    cancelAsked_ = true;
  else
    QDialog::reject();
}

// Ignoring the event keeps the window open while DeleteAll is still running on this object's
// members; the run ends at its next progress call.
void DeleteDialog::closeEvent(QCloseEvent* event) {
  if (!deletingAll_) return QDialog::closeEvent(event);
  cancelAsked_ = true;
  event->ignore();
}

void DeleteDialog::Command5Click() {
  choice_->FolderChange();
  ShowChoice();
}

}  // namespace veltrane::ui
