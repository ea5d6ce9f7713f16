#pragma once
// " Copy Different File": copies the first files of the pairs the report box
// lists as different (and on request those whose second file failed to
// open, and the ".frx" companions of ".frm" files) into one destination
// folder, which it creates first. The destination is used as typed: an
// empty one copies nothing, a relative one is taken in the working folder.
// No copy replaces another or anything standing in the destination (see
// compare::CopyDifferentFiles); "Keep folders" puts every copy below its
// folder, and the status line below the buttons tells what each Copy did.
#include <QDialog>
#include <QStringList>
#include <memory>
#include <string>

#include "forms/Module1.h"
#include "platform/MessageBox.h"
#include "ui/dialogs/FollowUpDialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace veltrane::ui {

class PathBox;

class Form2 : public QDialog {
  Q_OBJECT
 public:
  // Load runs here: the dialog is placed below the main window and the
  // destination is preset to BaseFolder + "Modify". main must outlive the
  // dialog.
  Form2(forms::Module1& module, const MainWindowView& main, QWidget* parent = nullptr);
  ~Form2() override;

  // Where the list of refused copies goes (a modal box unless set).
  void setMessageBox(platform::MessageBox& messages) { messages_.Redirect(messages); }

  // The folder of what "Compare File 1" named at opening, with a trailing
  // separator, or "".
  const std::string& baseFolder() const { return baseFolder_; }

 private:
  void CreateControls();
  void SetTabOrder();
  void Load();

  void Command1Click();  // Copy
  void Command2Click();  // Close
  void Text1OLEDragDrop(const QStringList& paths);
  // The status line: what the last Copy did.
  void ShowStatus(const std::string& status);

  static constexpr int kClientHeight = 1920;  // room for the status line

  forms::Module1& module_;
  const MainWindowView& main_;
  followup::DialogMessageBox messages_;
  std::string baseFolder_;
  followup::ShownPath destination_;

  QFrame* frame1_ = nullptr;
  QLabel* label1_ = nullptr;
  PathBox* text1_ = nullptr;
  QLabel* label2_0_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QLabel* label2_1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QLabel* label2_2_ = nullptr;
  QPushButton* command2_ = nullptr;
  QCheckBox* check3_ = nullptr;  // "Keep folders"
  QLabel* label2_3_ = nullptr;
  QLabel* label3_ = nullptr;  // the status line
};

}  // namespace veltrane::ui
