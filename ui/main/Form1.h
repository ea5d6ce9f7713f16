#pragma once
// The main window: the two places to compare and the output file, the
// options, the report box and the command buttons.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/FeatureLevel.h"
#include "forms/Module1.h"
#include "forms/RunInputs.h"
#include "forms/ViewerCommand.h"
#include "forms/WindowMemory.h"
#include "platform/MessageBox.h"
#include "platform/Status.h"
#include "ui/main/Form1Layout.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QStringListModel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrane::ui {

class Form1RunHost;
class PathBox;
class ReportBox;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  // Starts a program detached, without a shell (platform::StartDetached).
  using ProgramStarter = forms::ProgramStarter;

  // Builds every control and runs Load; the window may stay hidden.
  Form1(forms::Module1& module, platform::MessageBox& messages, QWidget* parent = nullptr);
  ~Form1() override;

  QWidget* frame2() const;
  QString text1Text(int index) const;
  ReportBox* reportBox() const { return text2_; }
  // The report box as shown, CR LF line ends, as bytes.
  std::string reportBoxText() const;
  // Whether reportBoxText() is the bytes the box was given (see ReportBox).
  bool reportBoxTextIsExact() const;
  bool isRunning() const { return running_; }

  // Hides every control group whose threshold lies above level.
  void ApplyFeatureLevel(double level);
  // The same at the level of VersionText.
  void ApplyFeatureLevel();

  // The controls' values as a run reads them, and the same shown.
  forms::Form1Controls Controls() const;
  void ShowControls(const forms::Form1Controls& controls);

  // From now on the window remembers itself in the file at path (see
  // forms::WindowMemory): what the file holds is shown now, in the controls
  // this edition shows; every run and the close write it anew; the path
  // boxes offer their recent places and folder names as the user types.
  // Without this call nothing is read or written.
  void Remember(const std::string& path);
  const forms::WindowMemory& memory() const { return memory_; }

  // Fills "Compare File 1" and "Compare File 2" with the places given, in order.
  void FillPlaces(const std::vector<std::string>& places);
  // Presses "Compare".
  void Compare() { Command1Click(); }

  // Replaces the way the viewer is started (tests capture the call).
  void setProgramStarter(ProgramStarter starter) { startProgram_ = std::move(starter); }

 signals:
  void configRequested();
  void deleteSameRequested();
  void deleteNonExistRequested();
  void copyDifferenceRequested();
  void closeFollowUpDialogsRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreatePlaceBoxes();
  void CreateOptions();
  void CreateButtonRow();
  void SetFocusOrder();
  void Load();
  // The controls of one feature-level group, in the order they are hidden.
  std::vector<QWidget*> GroupControls(forms::ControlGroup group) const;

  void Check4Click(int index);
  void Text1DblClick(int index);
  // "Show Details" on a report line: the viewer at that pair's record.
  void ShowDetails(const std::string& path1, const std::string& path2);
  void StartViewer(const forms::ViewerCommand& command);
  void Text1OLEDragDrop(int index, const QStringList& paths);
  void Command1Click();
  void Command2Click();
  void Command4Click();
  void SetInputsEnabled(bool enabled);
  // The boxes' suggestions for what box index holds now.
  void OfferPlaces(int index);
  void SaveMemory();

  forms::Module1& module_;
  platform::MessageBox& messages_;
  ProgramStarter startProgram_;

  std::array<QFrame*, 3> frame1_{};
  std::array<PathBox*, 3> text1_{};
  std::array<QLabel*, 3> label1_{};
  std::array<QCheckBox*, 6> check4_{};
  std::array<QLabel*, 8> label2_{};
  QLineEdit* text3_ = nullptr;
  QLineEdit* text4_ = nullptr;
  QCheckBox* check5_ = nullptr;  // "New Files"
  QLabel* label3_ = nullptr;
  QLineEdit* text5_ = nullptr;  // "Exclude"
  QLabel* label4_ = nullptr;
  QComboBox* combo1_ = nullptr;
  ReportBox* text2_ = nullptr;
  QFrame* frame2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command4_ = nullptr;
  QPushButton* command5_ = nullptr;
  QPushButton* command6_ = nullptr;
  QPushButton* command7_ = nullptr;

  std::unique_ptr<Form1RunHost> host_;

  LayoutBaselines baselines_;  // recorded by Load

  double level_ = 0;        // the feature level applied last
  std::string memoryPath_;  // "" until Remember
  forms::WindowMemory memory_;
  std::array<QCompleter*, 3> completers_{};
  std::array<QStringListModel*, 3> suggestionModels_{};
  forms::PlaceSuggester suggester_;

  std::string lastOutputPath_;   // the output file of the last run
  std::string lastWordOptions_;  // its ignore letters, for the viewer's changed words
  bool running_ = false;
  bool closeAfterRun_ = false;  // Exit or the close box came during a run
};

}  // namespace veltrane::ui
