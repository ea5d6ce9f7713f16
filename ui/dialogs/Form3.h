#pragma once
// "Delete Same Files": offers, one after the other, the files the last run
// found the same as their counterparts, from the first side or (after
// "Folder Change") the second, to delete one by one, all at once, or skip.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "compare/FollowUp.h"
#include "platform/MessageBox.h"
#include "ui/dialogs/FollowUpDialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrane::ui {

class Form3 : public QDialog {
  Q_OBJECT
 public:
  // Load runs here: the dialog is placed below the main window, the report
  // copy "delete.txt" is written, and the first candidate is shown.
  Form3(app::Module1& module, Form1& main, QWidget* parent = nullptr);
  Form3(app::Module1& module, const MainWindowView& main, QWidget* parent = nullptr);
  ~Form3() override;

  // Where the list of refused deletes goes (a modal box unless set).
  void setMessageBox(platform::MessageBox& messages) { messages_ = &messages; }

  // Enables or disables "Delete All", "Delete 1 File", "Skip" and
  // "Folder Change". "Close" always stays enabled.
  void SetEnableBTN(bool enabled);
  // Shows the next candidate (the first or second path of the next "Same"
  // pair, as SecondSide says) and returns it; at the end of the list shows
  // " No Same File!!" and returns "".
  std::string InputFileName();

 private:
  Form3(app::Module1& module, std::unique_ptr<MainWindowView> main, QWidget* parent);
  void CreateControls();
  void SetTabOrder();
  void Load();
  void TellRefusals(const std::vector<compare::Refusal>& refusals);

  void Command1_Click();  // Delete All
  void Command2_Click();  // Delete 1 File
  void Command3_Click();  // Skip
  void Command4_Click();  // Close
  void Command5_Click();  // Folder Change

  app::Module1& module_;
  std::unique_ptr<MainWindowView> main_;
  std::unique_ptr<platform::MessageBox> ownMessages_;
  platform::MessageBox* messages_ = nullptr;
  compare::CandidateWalk walk_{{}};
  followup::ShownPath candidate_;

  QFrame* frame1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* command5_ = nullptr;
  QPushButton* command4_ = nullptr;
};

}  // namespace veltrane::ui
