#include "ui/main/Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

#include "compare/BackgroundComparer.h"
#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"
#include "compare/ViewerCommand.h"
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
#include "ui/main/FeatureLevel.h"
#include "ui/main/Form1Icon.xpm.h"
#include "ui/main/Form1RunHost.h"
#include "ui/main/ReportBox.h"

namespace veltrane::ui {

namespace {

constexpr int kClientWidth = 9195;
constexpr int kClientHeight = 5085;
constexpr double kSmallFont = 9.75;
constexpr double kLargeFont = 11.25;

// Titles of the window's own message boxes.
constexpr const char* kViewerTitle = " Viewer/Veltrane";
constexpr const char* kCompareTitle = " Compare/Veltrane";

const char* const kFileTypeEntries[] = {
    "*.*",         "*.txt *.csv", "*.c *.cpp *.h *.def", "*.bas",
    "*.bas *.frm", "*.frm *.frx", "*.bas *.frm *.frx",   "*.exe *.dll",
};

}  // namespace

Form1::Form1(ui::Module1& module, platform::MessageBox& messages, QWidget* parent)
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

  struct Option {
    const char* box;
    int boxLeft, top;
    const char* label;
    const char* caption;
    int labelLeft, labelWidth;
  };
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

  text2_ = Make<ReportBox>(this, "Text2", {90, 2280, 9015, 2115});
  text2_->setTabChangesFocus(true);
  connect(text2_, &ReportBox::showDetailsRequested, this, &Form1::ShowDetails);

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
      text1_[2], text1_[1], text1_[0], text2_,    check4_[0], check4_[1], check4_[2], text3_,     combo1_,   command4_,
      command5_, command3_, command2_, command1_, check4_[3], text4_,     command6_,  check4_[4], command7_, check4_[5],
  };
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  text1_[2]->setFocus();
}

void Form1::ApplyFeatureLevel(double level) {
  struct Row {
    double threshold;
    std::vector<QWidget*> controls;
  };
  const Row rows[] = {
      {2.7, {command3_, command6_}},
      {2.5, {label2_[7], text4_}},
      {2.3, {label2_[4], check4_[4], label2_[5], check4_[5]}},
      {2.1, {label2_[2], check4_[2], text3_, command7_}},
      {1.7, {label2_[1], check4_[1]}},
      {1.5, {label2_[0], check4_[0]}},
      {1.3, {command5_}},
      {1.1, {label2_[3], check4_[3]}},
  };
  for (const Row& row : rows) {
    if (level >= row.threshold) break;
    for (QWidget* control : row.controls) control->hide();
  }
}

void Form1::ApplyFeatureLevel() { ApplyFeatureLevel(FeatureLevelOf(VersionText())); }

void Form1::Load() {
  ApplyFeatureLevel();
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
  QWidget::closeEvent(event);
}

void Form1::Check4Click(int index) {
  // "Binary Comp" and "Text Comp" exclude each other.
  if (index == 4 && check4_[4]->isChecked()) check4_[5]->setChecked(false);
  if (index == 5 && check4_[5]->isChecked()) check4_[4]->setChecked(false);
}

void Form1::Text1DblClick(int index) {
  if (index != 2) return;
  StartViewer(compare::OutputFileViewer(module_.Settings.ViewerPath, OutputFileNamed()));
}

void Form1::ShowDetails(const std::string& path1, const std::string& path2) {
  // The record is in the output file of the run that made the report.
  const std::string output = !lastOutputPath_.empty() ? lastOutputPath_ : OutputFileNamed();
  StartViewer(compare::PairViewer(module_.Settings.ViewerPath, platform::ExecutableFolder(), output, path1, path2));
}

std::string Form1::OutputFileNamed() const {
  // As a run resolves it: a folder gets the configured file name.
  return compare::ResolveOutputPath(platform::NativeSeparators(ToBytes(text1_[2]->text())),
                                    module_.Settings.OutputFileName, module_.DroppedPaths[0]);
}

void Form1::StartViewer(const compare::ViewerCommand& command) {
  if (!command.problem.empty()) {
    messages_.Show(command.problem, kViewerTitle);
    return;
  }
  compare::WriteGatheredRecords();  // a viewer opened during a run sees every pair reported so far
  const platform::Status started = startProgram_(command.program, command.args);
  if (!started.ok())
    messages_.Show("Cannot start the viewer " + command.program + ": " + started.description, kViewerTitle);
}

void Form1::Text1OLEDragDrop(int index, const QStringList& paths) {
  if (paths.isEmpty()) return;
  const std::string dropped = PathToBytes(paths.first());
  module_.DroppedPaths[static_cast<std::size_t>(index)] = dropped;
  // Anything that is not an existing file is taken for a folder.
  text1_[index]->setText(platform::FileExists(dropped) ? paths.first()
                                                       : paths.first() + QLatin1Char(platform::kSeparator));
}

void Form1::Command1Click() {
  if (running_) return;
  compare::CompareInputs inputs;
  inputs.place1 = ToBytes(text1_[0]->text());
  inputs.place2 = ToBytes(text1_[1]->text());
  inputs.outputBox = ToBytes(text1_[2]->text());
  inputs.fileTypes = ToBytes(combo1_->currentText());
  inputs.ignoreCase = check4_[0]->isChecked();
  inputs.ignoreSpace = check4_[1]->isChecked();
  inputs.ignoreComment = check4_[2]->isChecked();
  inputs.commentMarker = ToBytes(text3_->text());
  inputs.subFolder = check4_[3]->isChecked();
  inputs.binary = check4_[4]->isChecked();
  inputs.text = check4_[5]->isChecked();
  inputs.sameLineText = ToBytes(text4_->text());

  const compare::CompareEnvironment environment{module_.Settings.OutputFileName, module_.Settings.Extensions,
                                                module_.DroppedPaths[0]};
  compare::EngineComparer engine;
  // The pairs are compared off the window's thread: a long one freezes
  // nothing, and Stop ends it.
  compare::BackgroundComparer comparer(engine, *host_, module_.RunState.StopRequested);
  running_ = true;
  const compare::CompareOutcome outcome = compare::RunCompare(inputs, environment, module_.RunState, *host_, comparer);
  running_ = false;
  if (outcome.kind == compare::CompareOutcome::Kind::Completed) lastOutputPath_ = outcome.outputPath;

  if (outcome.kind == compare::CompareOutcome::Kind::Completed && outcome.outputFaults > 0)
    messages_.Show("The details of " + std::to_string(outcome.outputFaults) +
                       " pairs could not be written to the output file " + outcome.outputPath + ".",
                   kCompareTitle);
  if (outcome.outputReplaced) messages_.Show(outcome.message, kCompareTitle);
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void Form1::Command2Click() { compare::StopCommand(module_.RunState, command1_->isEnabled(), *host_); }

void Form1::Command4Click() {
  emit closeFollowUpDialogsRequested();
  close();
}

void Form1::SetInputsEnabled(bool enabled) {
  for (QFrame* frame : frame1_) frame->setEnabled(enabled);
  command1_->setEnabled(enabled);
}

}  // namespace veltrane::ui
