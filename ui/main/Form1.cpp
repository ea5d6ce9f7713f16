/*
 * Builds the main window, fits its layout to the height and runs a comparison from its controls.
 * The constructor makes the controls, then the run host, then calls Load, which hides what the
 * feature level leaves out and records the baselines resizeEvent works from. Command1Click takes a
 * snapshot with Controls, passes it to forms::RunFromControls and keeps the output path and word
 * options for ShowDetails. Events can arrive while that run is on the stack, so running_ and
 * closeAfterRun_ hold back a second run and a close. Once Remember is called, controls and places
 * are also kept in a file.
 */
#include "ui/main/Form1.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringListModel>

#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"
#include "forms/DropRule.h"
#include "forms/FeatureLevel.h"
#include "forms/RunInputs.h"
#include "forms/ViewerCommand.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "settings/Startup.h"
#include "ui/common/CaptionFit.h"
#include "ui/common/Controls.h"
#include "ui/common/Fonts.h"
#include "ui/common/PathBox.h"
#include "ui/common/QtText.h"
#include "ui/common/Twips.h"
#include "ui/main/Form1Icon.xpm.h"
#include "ui/main/Form1RunHost.h"
#include "ui/main/ReportBox.h"

namespace veltrane::ui {

namespace {

constexpr int kClientWidth = 9195;
// The button row ends at 4455 + 615 = 5070 twips, just above this. Load adds kBothSidesRowHeight
// where the extra row is shown, giving 5085 + 330 = 5415.
constexpr int kClientHeight = 5085;
// The row of "New Files" and "Exclude" below the options, in an edition
// that shows them: the report box, the button row and the window's bottom
// move down by as much.
constexpr int kBothSidesRowHeight = 330;
constexpr double kSmallFont = 9.75;
constexpr double kLargeFont = 11.25;

// The title of the window's own message boxes.
constexpr const char* kViewerTitle = " Viewer/Veltrane";

const char* const kFileTypeEntries[] = {
    "*.*",         "*.txt *.csv", "*.c *.cpp *.h *.def", "*.bas",
    "*.bas *.frm", "*.frm *.frx", "*.bas *.frm *.frx",   "*.exe *.dll",
};

}  // namespace

Form1::Form1(forms::Module1& module, platform::MessageBox& messages, QWidget* parent)
    : QWidget(parent), module_(module), messages_(messages), startProgram_(&platform::StartDetached) {
  setObjectName(QStringLiteral("Form1"));
  resize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  setWindowIcon(QIcon(QPixmap(kForm1IconXpm)));
  CreateControls();
  SetFocusOrder();
  host_ = std::make_unique<Form1RunHost>(*text2_, module_.RunState.Report, messages_,
                                         [this](bool enabled) { SetInputsEnabled(enabled); });
  Load();
}

Form1::~Form1() = default;

void Form1::CreateControls() {
  CreatePlaceBoxes();
  CreateOptions();
  text2_ = Make<ReportBox>(this, "Text2", {90, 2280, 9015, 2115});
  text2_->setTabChangesFocus(true);
  connect(text2_, &ReportBox::showDetailsRequested, this, &Form1::ShowDetails);

  CreateButtonRow();
}

// The three frames with the place and output boxes and their labels.
void Form1::CreatePlaceBoxes() {
  // The frame indices run opposite to the box indices: Frame1(2) holds
  // Text1(0) at the top, Frame1(0) holds Text1(2) below.
  static const char* const kFrameNames[] = {"Frame1(0)", "Frame1(1)", "Frame1(2)"};
  static const char* const kBoxNames[] = {"Text1(0)", "Text1(1)", "Text1(2)"};
  static const char* const kLabelNames[] = {"Label1(0)", "Label1(1)", "Label1(2)"};
  static const char* const kLabelCaptions[] = {"Compare File 1", "Compare File 2", "Output File"};
  static const int kFrameTops[] = {870, 405, -60};
  for (int i = 0; i < 3; ++i) {
    QFrame* frame = Make<QFrame>(this, kFrameNames[i], {90, kFrameTops[i], 8985, 555});
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame1_[i] = frame;
  }
  for (int i = 0; i < 3; ++i) {
    QFrame* frame = frame1_[2 - i];
    PathBox* box = Make<PathBox>(frame, kBoxNames[i], {1980, 180, 6855, 285});
    box->setFont(GothicFont(kSmallFont));
    text1_[i] = box;
    label1_[i] = MakeLabel(frame, kLabelNames[i], {420, 210, 1455, 225}, kLabelCaptions[i],
                           {kLargeFont, Qt::AlignRight | Qt::AlignVCenter});
    connect(box, &PathBox::doubleClicked, this, [this, i] { Text1DblClick(i); });
    connect(box, &PathBox::filesDropped, this, [this, i](const QStringList& paths) { Text1OLEDragDrop(i, paths); });
  }
  text1_[2]->setText(ToQt(settings::DefaultOutputDrive() + settings::kDefaultOutputFileName));
}

// The option boxes with their labels, the comment marker, the Same Line and
// File Type boxes, New Files and Exclude.
void Form1::CreateOptions() {
  struct Option {
    const char* box;
    int boxLeft, top;
    const char* label;
    const char* caption;
    int labelLeft, labelWidth;
  };
  // The row number is the index into check4_ and label2_, which Check4Click and GroupControls rely
  // on, so rows cannot be reordered alone. "Ignore Comment" has its label at 4020 rather than
  // close to its box, because the marker box text3_ fills 3450 to 3945 between them.
  static const Option kOptions[] = {
      {"Check4(0)", 210, 1590, "Label2(0)", "Ignore Case", 450, 1005},
      {"Check4(1)", 1620, 1590, "Label2(1)", "Ignore Space", 1890, 1125},
      {"Check4(2)", 3180, 1590, "Label2(2)", "Ignore Comment", 4020, 1275},
      {"Check4(3)", 210, 1920, "Label2(3)", "Sub Folder", 450, 1005},
      {"Check4(4)", 1620, 1920, "Label2(4)", "Binary Comp", 1890, 1005},
      {"Check4(5)", 3180, 1920, "Label2(5)", "Text Comp", 3450, 1005},
  };
  for (int i = 0; i < 6; ++i) {
    const Option& option = kOptions[i];
    check4_[i] = Make<QCheckBox>(this, option.box, {option.boxLeft, option.top, 195, 195});
    FitCaption(check4_[i]);
    label2_[i] = MakeLabel(this, option.label, {option.labelLeft, option.top, option.labelWidth, 195}, option.caption);
    // toggled also fires when code changes a box, unlike clicked, so the exclusion in Check4Click
    // holds for values set by ShowControls too.
    connect(check4_[i], &QCheckBox::toggled, this, [this, i] { Check4Click(i); });
  }
  label2_[6] = MakeLabel(this, "Label2(6)", {5640, 1590, 735, 195}, "File Type");
  label2_[7] = MakeLabel(this, "Label2(7)", {5220, 1920, 840, 195}, "Same Line", {0, Qt::AlignCenter});

  text3_ = Make<QLineEdit>(this, "Text3", {3450, 1560, 495, 270});
  text3_->setText(QStringLiteral("/"));
  text4_ = Make<QLineEdit>(this, "Text4", {4755, 1890, 390, 270});
  text4_->setText(QStringLiteral("7"));
  text4_->setAlignment(Qt::AlignCenter);

  combo1_ = Make<QComboBox>(this, "Combo1", {6420, 1530, 2655, 315});
  combo1_->setEditable(true);
  combo1_->setInsertPolicy(QComboBox::NoInsert);  // typing a list does not add an entry
  combo1_->setFont(GothicFont(kSmallFont));
  combo1_->setEditText(QStringLiteral("*.*"));

  check5_ = Make<QCheckBox>(this, "Check5", {210, 2250, 195, 195});
  FitCaption(check5_);
  label3_ = MakeLabel(this, "Label3", {450, 2250, 1005, 195}, "New Files");
  label3_->setToolTip(QStringLiteral("Also the files only in Compare File 2"));
  label4_ = MakeLabel(this, "Label4", {1890, 2250, 1200, 195}, "Exclude");
  text5_ = Make<QLineEdit>(this, "Text5", {3180, 2220, 5895, 270});
  text5_->setFont(GothicFont(kSmallFont));
  text5_->setToolTip(QStringLiteral("Names left out on both sides, patterns separated by blanks (*.o build)"));
  label4_->setBuddy(text5_);
}

// Frame2, the button row, and its buttons' wiring.
void Form1::CreateButtonRow() {
  frame2_ = Make<QFrame>(this, "Frame2", {45, 4455, 9090, 615});
  frame2_->setFrameStyle(QFrame::NoFrame);
  command1_ = MakeButton(frame2_, "Command1", {45, 60, 1470, 495}, "Compare", kLargeFont);
  command2_ = MakeButton(frame2_, "Command2", {1650, 60, 885, 495}, "Stop", kLargeFont);
  command7_ = MakeButton(frame2_, "Command7", {2910, 60, 885, 495}, "Config", kLargeFont);
  command3_ = MakeButton(frame2_, "Command3", {4155, 60, 1095, 495}, "Del Same", kSmallFont);
  command6_ = MakeButton(frame2_, "Command6", {5385, 60, 1095, 495}, "Del Non Exist", kSmallFont);
  command5_ = MakeButton(frame2_, "Command5", {6645, 60, 1095, 495}, "Copy Difference", kSmallFont);
  command4_ = MakeButton(frame2_, "Command4", {7935, 60, 1095, 495}, "Exit", kLargeFont);

  connect(command1_, &QPushButton::clicked, this, &Form1::Command1Click);
  connect(command2_, &QPushButton::clicked, this, &Form1::Command2Click);
  connect(command7_, &QPushButton::clicked, this, &Form1::configRequested);
  connect(command3_, &QPushButton::clicked, this, &Form1::deleteSameRequested);
  connect(command6_, &QPushButton::clicked, this, &Form1::deleteNonExistRequested);
  connect(command5_, &QPushButton::clicked, this, &Form1::copyDifferenceRequested);
  connect(command4_, &QPushButton::clicked, this, &Form1::Command4Click);
}

void Form1::SetFocusOrder() {
  // The controls that take the focus, in focus order; frames and labels
  // hold places in between but never take it.
  const std::vector<QWidget*> order = {
      text1_[2], text1_[1],  text1_[0], text2_,     check4_[0], check4_[1], check4_[2], text3_,
      combo1_,   command4_,  command5_, command3_,  command2_,  command1_,  check4_[3], text4_,
      command6_, check4_[4], command7_, check4_[5], check5_,    text5_,
  };
  // Controls that ApplyFeatureLevel hides later can stay in this chain, since Qt passes over
  // hidden widgets when Tab is pressed.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  text1_[2]->setFocus();
}

// Hides but does not show again: a second call with a level that hides fewer groups would leave
// the earlier ones hidden. level_ is kept for Load and for the window memory, which treat hidden
// controls differently.
void Form1::ApplyFeatureLevel(double level) {
  level_ = level;
  for (const forms::ControlGroup group : forms::HiddenGroups(level))
    for (QWidget* control : GroupControls(group)) control->hide();
}

std::vector<QWidget*> Form1::GroupControls(forms::ControlGroup group) const {
  switch (group) {
    case forms::ControlGroup::DeleteButtons:
      return {command3_, command6_};
    case forms::ControlGroup::BothSides:
      return {label3_, check5_, label4_, text5_};
    case forms::ControlGroup::SameLine:
      return {label2_[7], text4_};
    case forms::ControlGroup::ModeChoice:
      return {label2_[4], check4_[4], label2_[5], check4_[5]};
    case forms::ControlGroup::CommentAndConfig:
      return {label2_[2], check4_[2], text3_, command7_};
    case forms::ControlGroup::IgnoreSpace:
      return {label2_[1], check4_[1]};
    case forms::ControlGroup::IgnoreCase:
      return {label2_[0], check4_[0]};
    case forms::ControlGroup::CopyDifference:
      return {command5_};
    case forms::ControlGroup::SubFolder:
      return {label2_[3], check4_[3]};
  }
  // Reached by a group without a case above. Its controls would then stay visible whatever the
  // level, so a new group needs its own case.
  return {};
}

void Form1::ApplyFeatureLevel() { ApplyFeatureLevel(forms::FeatureLevelOf(forms::VersionText())); }

void Form1::Load() {
  ApplyFeatureLevel();
  // Needs level_, set by the call above. Unshifted, the report box starts at 2280 twips and would
  // cover the extra row, whose Text5 reaches down to 2220 + 270 = 2490; moved by 330 it starts at
  // 2610.
  if (forms::GroupShown(forms::ControlGroup::BothSides, level_)) {
    const int row = TwipsToPixels(kBothSidesRowHeight);
    text2_->move(text2_->x(), text2_->y() + row);
    frame2_->move(frame2_->x(), frame2_->y() + row);
    resize(width(), height() + row);
  }
  // Measured after the shift, so that the extra row does not count as growth. Once windowHeight is
  // not zero, resizeEvent starts to move things.
  baselines_.reportHeight = PixelsToTwips(text2_->height());
  // The client height stands for the outer height: the two differ by the
  // frame, which is not known until the window is first shown, and growth
  // is a difference of heights.
  baselines_.windowHeight = PixelsToTwips(height());
  baselines_.frameTop = PixelsToTwips(frame2_->y());
  // Load asks the engine for its version once and discards it, as the
  // program always has; nothing depends on the text.
  (void)compare::GetEngineVersion();
  setWindowTitle(QStringLiteral(" Veltrane") + QString(33, QLatin1Char(' ')));
  for (const char* entry : kFileTypeEntries) combo1_->addItem(QString::fromLatin1(entry));
  combo1_->setEditText(QStringLiteral("*.*"));
}

QWidget* Form1::frame2() const { return frame2_; }

QString Form1::text1Text(int index) const {
  if (index < 0 || index >= static_cast<int>(text1_.size())) return {};
  return text1_[index]->text();
}

std::string Form1::reportBoxText() const { return text2_->Text(); }
bool Form1::reportBoxTextIsExact() const { return text2_->TextIsExact(); }

void Form1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (baselines_.windowHeight == 0) return;  // before Load
  // Worked out from the fixed baselines rather than from the last layout, so rounding between
  // twips and pixels does not add up over many resizes. Widths are left as they are.
  const ButtonRowLayout layout = LayoutForHeight(baselines_, PixelsToTwips(height()));
  frame2_->move(frame2_->x(), TwipsToPixels(layout.frameTop));
  text2_->resize(text2_->width(), TwipsToPixels(layout.reportHeight));
}

void Form1::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run is on the stack below us: let it end after its current pair,
    // then close (Command1Click does).
    module_.RunState.StopRequested = 1;
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  if (!memoryPath_.empty()) {
    // Until Remember is called the path is empty and nothing is written. Controls hidden at this
    // level are not copied, so memory_ keeps the values it had for them.
    forms::CopyShownControls(Controls(), memory_.controls, level_);
    SaveMemory();
  }
  QWidget::closeEvent(event);
}

// Unchecking the other box fires toggled and comes back here once more: checking 4 while 5 is on
// clears 5, and the call for 5 finds it unchecked and stops. Both boxes may be off together.
void Form1::Check4Click(int index) {
  // "Binary Comp" and "Text Comp" exclude each other.
  if (index == 4 && check4_[4]->isChecked()) check4_[5]->setChecked(false);
  if (index == 5 && check4_[5]->isChecked()) check4_[4]->setChecked(false);
}

void Form1::Text1DblClick(int index) {
  if (index != 2) return;
  StartViewer(forms::OutputBoxViewer(module_, ToBytes(text1_[2]->text())));
}

// lastOutputPath_ stays empty until a run has completed in this window, and the word options are
// then passed as empty too.
void Form1::ShowDetails(const std::string& path1, const std::string& path2) {
  // The run's ignore letters go with the run's own output file only.
  StartViewer(forms::DetailsViewer(module_, lastOutputPath_, ToBytes(text1_[2]->text()), platform::ExecutableFolder(),
                                   path1, path2, lastOutputPath_.empty() ? std::string() : lastWordOptions_));
}

void Form1::StartViewer(const forms::ViewerCommand& command) {
  const std::string problem = forms::StartViewer(command, startProgram_);
  if (!problem.empty()) messages_.Show(problem, kViewerTitle);
}

void Form1::Text1OLEDragDrop(int index, const QStringList& paths) {
  if (paths.isEmpty()) return;
  text1_[index]->setText(
      ToQt(forms::DropOnPathBox(module_, static_cast<std::size_t>(index), PathToBytes(paths.first()))));
}

forms::Form1Controls Form1::Controls() const {
  // A copy of the controls, hidden ones included. Command1Click runs on such a copy, so options
  // changed during a run do not reach it.
  forms::Form1Controls controls;
  for (std::size_t i = 0; i < text1_.size(); ++i) controls.text1[i] = ToBytes(text1_[i]->text());
  controls.combo1 = ToBytes(combo1_->currentText());
  for (std::size_t i = 0; i < check4_.size(); ++i) controls.check4[i] = check4_[i]->isChecked();
  controls.text3 = ToBytes(text3_->text());
  controls.text4 = ToBytes(text4_->text());
  controls.check5 = check5_->isChecked();
  controls.text5 = ToBytes(text5_->text());
  return controls;
}

void Form1::ShowControls(const forms::Form1Controls& controls) {
  for (std::size_t i = 0; i < text1_.size(); ++i) text1_[i]->setText(ToQt(controls.text1[i]));
  combo1_->setEditText(ToQt(controls.combo1));
  // A changed state fires Check4Click. Should both 4 and 5 be set in controls, 4 is checked first
  // and then 5, which clears 4 again, so "Text Comp" wins.
  for (std::size_t i = 0; i < check4_.size(); ++i) check4_[i]->setChecked(controls.check4[i]);
  text3_->setText(ToQt(controls.text3));
  text4_->setText(ToQt(controls.text4));
  check5_->setChecked(controls.check5);
  text5_->setText(ToQt(controls.text5));
}

void Form1::Remember(const std::string& path) {
  memoryPath_ = path;
  memory_ = {};
  memory_.controls = Controls();
  if (forms::LoadWindowMemory(path, memory_)) {
    // Starting from the present values leaves controls hidden at this level as they are, instead
    // of letting a remembered setting act unseen.
    forms::Form1Controls shown = Controls();
    forms::CopyShownControls(memory_.controls, shown, level_);
    ShowControls(shown);
  }
  for (int i = 0; i < static_cast<int>(text1_.size()); ++i) {
    // On a second call the completers are there already; going on would connect textEdited twice.
    // The new path and memory still take effect, as OfferPlaces reads memory_ at the time of the
    // edit.
    if (completers_[i] != nullptr) continue;
    suggestionModels_[i] = new QStringListModel(this);
    completers_[i] = new QCompleter(suggestionModels_[i], this);
    // The list is made for what is typed (forms::PlaceSuggester): shown whole.
    completers_[i]->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completers_[i]->setMaxVisibleItems(static_cast<int>(forms::kRecentLimit));
    text1_[i]->setCompleter(completers_[i]);
    // textEdited reports typing and not setText, so filling a box from code opens no list.
    connect(text1_[i], &QLineEdit::textEdited, this, [this, i] { OfferPlaces(i); });
  }
}

void Form1::OfferPlaces(int index) {
  QStringList offered;
  for (const std::string& place :
       suggester_.Suggestions(ToBytes(text1_[index]->text()), memory_.recent[static_cast<std::size_t>(index)]))
    offered << ToQt(place);
  // The model is filled before complete, which pops up what it holds. An empty offer hides a list
  // left open by the previous edit.
  suggestionModels_[index]->setStringList(offered);
  if (offered.isEmpty())
    completers_[index]->popup()->hide();
  else
    completers_[index]->complete();
}

void Form1::SaveMemory() {
  // Remembering is a convenience: a file that cannot be written costs the
  // next start its suggestions, never this run.
  (void)forms::SaveWindowMemory(memoryPath_, memory_);
}

void Form1::FillPlaces(const std::vector<std::string>& places) {
  // At most two places are used and the output box is not touched. With one place, Compare File 2
  // keeps its text.
  for (std::size_t i = 0; i < places.size() && i < 2; ++i) text1_[i]->setText(ToQt(places[i]));
}

void Form1::Command1Click() {
  // Events can be handled during a run, so a call can arrive while an earlier one is still at
  // work; a nested run is refused.
  if (running_) return;
  forms::Form1Controls controls = Controls();
  const std::vector<std::string> problems = forms::PreparePlaces(controls);
  // PreparePlaces may alter the places in controls. Writing them back before the test shows the
  // user the altered places also when problems stop the run.
  for (std::size_t i = 0; i < 2; ++i) text1_[i]->setText(ToQt(controls.text1[i]));
  if (!problems.empty()) {
    for (const std::string& problem : problems) messages_.Show(problem, forms::kCompareTitle);
    return;
  }
  // Noted before the run, so that the places are remembered however the run ends.
  if (!memoryPath_.empty()) {
    forms::NoteRun(memory_, controls, level_);
    SaveMemory();
  }

  running_ = true;
  const forms::RunResult result = forms::RunFromControls(controls, module_, *host_, *host_);
  running_ = false;
  // The path and the word options belong to the same run and change together. After another
  // outcome the pair from the last completed run stays in use for ShowDetails.
  if (result.outcome.kind == compare::CompareOutcome::Kind::Completed) {
    lastOutputPath_ = result.outcome.outputPath;
    lastWordOptions_ = forms::WordOptionsOf(forms::RunInputs(controls));
  }
  for (const std::string& message : result.messages) messages_.Show(message, forms::kCompareTitle);
  // A close asked for during the run was refused by closeEvent. running_ is false again by now, so
  // this close takes the ordinary way, and the messages have been shown before the window goes.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void Form1::Command2Click() { compare::StopCommand(module_.RunState, command1_->isEnabled(), *host_); }

void Form1::Command4Click() {
  // Sent before close, so that follow-up dialogs are asked to go first. During a run the close is
  // put off until the run has ended, yet this signal has already gone out.
  emit closeFollowUpDialogsRequested();
  close();
}

void Form1::SetInputsEnabled(bool enabled) {
  // Disabling a frame disables the path box inside it. The option boxes are children of the window
  // and the Stop button sits in frame2_, so those stay usable during a run.
  for (QFrame* frame : frame1_) frame->setEnabled(enabled);
  command1_->setEnabled(enabled);
}

}  // namespace veltrane::ui
