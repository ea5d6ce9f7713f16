#include "ui/dialogs/Form3.h"

#include "ui/common/QtMessageBox.h"

namespace veltrane::ui {

using namespace followup;

namespace {
constexpr const char* kEndOfList = " No Same File!!";
constexpr const char* kMessageTitle = " Delete Same Files/Veltrane";
}  // namespace

Form3::Form3(app::Module1& module, const MainWindowView& main, QWidget* parent)
    : Form3(module, BorrowView(main), parent) {}

Form3::Form3(app::Module1& module, std::unique_ptr<MainWindowView> main, QWidget* parent)
    : QDialog(parent), module_(module), main_(std::move(main)) {
  ownMessages_ = std::make_unique<QtMessageBox>(this);
  messages_ = ownMessages_.get();
  CreateControls();
  SetTabOrder();
  Load();
}

Form3::~Form3() = default;

void Form3::CreateControls() {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Delete Same Files"));
  setFixedSize(TwipsToPixels(9150), TwipsToPixels(1155));

  frame1_ = MakeFrame(this, "Frame1(0)", 60, -60, 9015, 555);
  label1_ = MakeLabel(frame1_, "Label1(0)", "Delete", true, 60, 210, 930, 225);
  text1_ = new QLineEdit(frame1_);
  PrepareBox(text1_, "Text1", 1110, 180, 7755, 285);
  text1_->setAcceptDrops(false);
  command1_ = MakeButton(this, "Command1", "Delete All", 60, 600, 1425, 495);
  command2_ = MakeButton(this, "Command2", "Delete 1 File", 1620, 600, 1440, 495);
  command3_ = MakeButton(this, "Command3", "Skip", 3200, 600, 1335, 495);
  check2_ = MakeBareCheckBox(this, "Check2", 5070, 540, 225, 225);
  label2_ = MakeLabel(this, "Label2(2)", " with  *.frx", false, 4710, 810, 1155, 255);
  command5_ = MakeButton(this, "Command5", "Folder Change", 6015, 585, 1575, 495);
  command4_ = MakeButton(this, "Command4", "Close", 7725, 600, 1335, 495);

  connect(command1_, &QPushButton::clicked, this, &Form3::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &Form3::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &Form3::Command3_Click);
  connect(command4_, &QPushButton::clicked, this, &Form3::Command4_Click);
  connect(command5_, &QPushButton::clicked, this, &Form3::Command5_Click);
}

void Form3::SetTabOrder() {
  // Frame and labels hold places 5, 7 and 9 but never take the focus.
  QWidget* const order[] = {command1_, command2_, command3_, command5_, command4_, text1_, check2_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void Form3::Load() {
  PlaceBelowMainWindow(this, *main_);
  // The copy is for the user; candidates come from the run's record, so a
  // working folder that cannot be written changes nothing here.
  compare::WriteReportCopy(compare::kDeleteReportCopy, module_.RunState.Report.Text());
  walk_ = compare::CandidateWalk(compare::PairsOfKind(module_.RunState.Report, compare::LineKind::Same));
  if (InputFileName().empty()) {
    command1_->setEnabled(false);
    command2_->setEnabled(false);
    command3_->setEnabled(false);
  }
  // The focus starts on the first enabled control in tab order.
  (command1_->isEnabled() ? command1_ : command5_)->setFocus();
}

void Form3::SetEnableBTN(bool enabled) {
  command1_->setEnabled(enabled);
  command2_->setEnabled(enabled);
  command3_->setEnabled(enabled);
  command5_->setEnabled(enabled);
}

std::string Form3::InputFileName() {
  const std::string candidate = walk_.Next(module_.SecondSide != 0);
  candidate_.Show(text1_, candidate);
  if (!candidate.empty()) return candidate;
  text1_->setText(QString::fromLatin1(kEndOfList));
  // Before the dialog is shown there is no focus to move.
  if (isVisible()) command4_->setFocus();
  return {};
}

void Form3::TellRefusals(const std::vector<compare::Refusal>& refusals) {
  if (!refusals.empty()) messages_->Show(compare::RefusalMessage("Could not delete:", refusals), kMessageTitle);
}

void Form3::Command1_Click() {
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  {
    WaitCursor wait;
    // To the end of the list without handling events in between.
    do {
      compare::DeleteSameStep(candidate_.Read(text1_), walk_.Current(), check2_->isChecked(), refusals);
    } while (!InputFileName().empty());
  }
  command4_->setFocus();
  TellRefusals(refusals);
}

void Form3::Command2_Click() {
  QWidget* const focused = focusWidget();  // disabling moves it; it comes back
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  {
    WaitCursor wait;
    compare::DeleteSameStep(candidate_.Read(text1_), walk_.Current(), check2_->isChecked(), refusals);
    if (!InputFileName().empty()) {
      SetEnableBTN(true);
      if (focused != nullptr && focused->isEnabled()) focused->setFocus();
    }
  }
  TellRefusals(refusals);
}

void Form3::Command3_Click() {
  if (InputFileName().empty()) SetEnableBTN(false);
}

void Form3::Command4_Click() { close(); }

void Form3::Command5_Click() {
  module_.SecondSide = module_.SecondSide == 0 ? 1 : 0;
  walk_.Restart();
  const bool found = !InputFileName().empty();
  command1_->setEnabled(found);
  command2_->setEnabled(found);
  command3_->setEnabled(found);
}

}  // namespace veltrane::ui
