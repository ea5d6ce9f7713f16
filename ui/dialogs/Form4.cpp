#include "ui/dialogs/Form4.h"

#include "ui/common/QtMessageBox.h"

namespace veltrane::ui {

using namespace followup;

namespace {
constexpr const char* kEndOfList = " No Non-Exist File!!";
constexpr const char* kMessageTitle = " Delete Non Exist Files/Veltrane";
}  // namespace

Form4::Form4(app::Module1& module, const MainWindowView& main, QWidget* parent)
    : Form4(module, BorrowView(main), parent) {}

Form4::Form4(app::Module1& module, std::unique_ptr<MainWindowView> main, QWidget* parent)
    : QDialog(parent), module_(module), main_(std::move(main)) {
  ownMessages_ = std::make_unique<QtMessageBox>(this);
  messages_ = ownMessages_.get();
  CreateControls();
  SetTabOrder();
  Load();
}

Form4::~Form4() = default;

void Form4::CreateControls() {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Delete Non Exist Files"));
  setFixedSize(TwipsToPixels(8850), TwipsToPixels(1155));

  frame1_ = MakeFrame(this, "Frame1(0)", 60, -60, 8715, 555);
  label1_ = MakeLabel(frame1_, "Label1(0)", "Delete", true, 60, 210, 930, 225);
  text1_ = new QLineEdit(frame1_);
  PrepareBox(text1_, "Text1", 1110, 180, 7455, 285);
  text1_->setAcceptDrops(false);
  command1_ = MakeButton(this, "Command1", "Delete All", 60, 600, 1515, 495);
  command2_ = MakeButton(this, "Command2", "Delete 1 File", 1770, 600, 1515, 495);
  command3_ = MakeButton(this, "Command3", "Skip", 3500, 600, 1515, 495);
  check2_ = MakeBareCheckBox(this, "Check2", 5265, 735, 225, 225);
  label2_ = MakeLabel(this, "Label2(2)", " with  *.frx", false, 5535, 705, 1200, 285);
  command4_ = MakeButton(this, "Command4", "Close", 7110, 600, 1515, 495);

  connect(command1_, &QPushButton::clicked, this, &Form4::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &Form4::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &Form4::Command3_Click);
  connect(command4_, &QPushButton::clicked, this, &Form4::Command4_Click);
}

void Form4::SetTabOrder() {
  // Frame and labels hold places 4, 6 and 8 but never take the focus.
  QWidget* const order[] = {command1_, command2_, command3_, command4_, text1_, check2_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void Form4::Load() {
  PlaceBelowMainWindow(this, *main_);
  // The copy is for the user; candidates come from the run's record, so a
  // working folder that cannot be written changes nothing here.
  compare::WriteReportCopy(compare::kDeleteReportCopy, module_.RunState.Report.Text());
  walk_ = compare::CandidateWalk(compare::PairsOfKind(module_.RunState.Report, compare::LineKind::File2OpenError));
  if (InputFileName().empty()) {
    command1_->setEnabled(false);
    command2_->setEnabled(false);
    command3_->setEnabled(false);
  }
  // The focus starts on the first enabled control in tab order.
  (command1_->isEnabled() ? command1_ : command4_)->setFocus();
}

void Form4::SetEnableBTN(bool enabled) {
  command1_->setEnabled(enabled);
  command2_->setEnabled(enabled);
  command3_->setEnabled(enabled);
}

std::string Form4::InputFileName() {
  const std::string candidate = walk_.Next(false);
  candidate_.Show(text1_, candidate);
  if (!candidate.empty()) return candidate;
  text1_->setText(QString::fromLatin1(kEndOfList));
  // Before the dialog is shown there is no focus to move.
  if (isVisible()) command4_->setFocus();
  return {};
}

void Form4::TellRefusals(const std::vector<compare::Refusal>& refusals) {
  if (!refusals.empty()) messages_->Show(compare::RefusalMessage("Could not delete:", refusals), kMessageTitle);
}

void Form4::Command1_Click() {
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  {
    WaitCursor wait;
    // To the end of the list without handling events in between.
    do {
      compare::DeleteStep(candidate_.Read(text1_), check2_->isChecked(), refusals);
    } while (!InputFileName().empty());
  }
  command4_->setFocus();
  TellRefusals(refusals);
}

void Form4::Command2_Click() {
  QWidget* const focused = focusWidget();  // disabling moves it; it comes back
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  {
    WaitCursor wait;
    compare::DeleteStep(candidate_.Read(text1_), check2_->isChecked(), refusals);
    if (!InputFileName().empty()) {
      SetEnableBTN(true);
      if (focused != nullptr && focused->isEnabled()) focused->setFocus();
    }
  }
  TellRefusals(refusals);
}

void Form4::Command3_Click() {
  if (InputFileName().empty()) SetEnableBTN(false);
}

void Form4::Command4_Click() { close(); }

}  // namespace veltrane::ui
