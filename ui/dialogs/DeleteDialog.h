#pragma once
// What the two delete dialogs share: one line with the candidate, "Delete
// All", "Delete 1 File", "Skip", the ".frx" check box and "Close", working
// through the recorded pairs of one report line kind. Form3 and Form4 give
// their places, texts and delete step; Form3 adds "Folder Change".
#include <QDialog>
#include <QElapsedTimer>
#include <memory>
#include <optional>
#include <string>

#include "forms/DeleteChoice.h"
#include "forms/Module1.h"
#include "platform/MessageBox.h"
#include "ui/dialogs/FollowUpDialogs.h"

class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrane::ui {

// Everything the two delete dialogs differ in.
struct DeleteDialogSetup {
  const char* objectName;
  const char* title;
  int widthTwips;  // the height is the same for both (kDeleteDialogHeight)
  TwipsPlace frame1;
  TwipsPlace text1;
  TwipsPlace command1;
  TwipsPlace command2;
  TwipsPlace command3;
  TwipsPlace check2;
  TwipsPlace label2;
  TwipsPlace command4;
  TwipsPlace command5;  // used only with decisions.folderChange
  // The candidates, the delete step, the end-of-list text, "Folder Change".
  forms::DeleteKind decisions;
};

// The height of both delete dialogs in twips: their row of controls, and
// below it the status line (Label3) that says why a name in the box was
// kept.
inline constexpr int kDeleteDialogHeight = 1500;

class DeleteDialog : public QDialog {
  Q_OBJECT
 public:
  ~DeleteDialog() override;

  // Where the list of refused deletes goes (a modal box unless set).
  void setMessageBox(platform::MessageBox& messages) { messages_.Redirect(messages); }

  // Enables or disables "Delete All", "Delete 1 File", "Skip" and, where it
  // exists, "Folder Change". "Close" always stays enabled.
  void SetEnableBTN(bool enabled);
  // Shows the next candidate and returns it; at the end of the list shows
  // the end-of-list text and returns "".
  std::string InputFileName();

 protected:
  // During "Delete All", Esc and the window's close cancel it between files
  // instead of closing the dialog.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

  // Load runs here: the dialog is placed below the main window, the report
  // copy "delete.txt" is written into the cache folder, and the first
  // candidate is shown.
  DeleteDialog(forms::Module1& module, const MainWindowView& main, const DeleteDialogSetup& setup, QWidget* parent);

 private:
  void CreateControls();
  void SetTabOrder();
  void Load();
  // Shows what choice_ holds now: the candidate (at the end of the list
  // the end-of-list text, and the focus on "Close" once the dialog is
  // visible), the buttons' states and the status line.
  void ShowChoice();
  void ShowCandidate();
  void ShowButtons();
  // "Kept <name>: <why>" on one line, a long name cut in its middle.
  void ShowStatus();
  void TellRefusals(const std::string& message);
  // Called by "Delete All" before the first file and after each: shows how
  // far it got, handles the window's events, and says whether to go on.
  bool DeleteAllProgress(std::size_t done, std::size_t total);

  void Command1Click();  // Delete All
  void Command2Click();  // Delete 1 File
  void Command3Click();  // Skip
  void Command4Click();  // Close
  void Command5Click();  // Folder Change

  const DeleteDialogSetup setup_;
  forms::Module1& module_;
  const MainWindowView& main_;
  followup::DialogMessageBox messages_;
  std::optional<forms::DeleteChoice> choice_;  // from Load on
  followup::ShownPath candidate_;
  bool deletingAll_ = false;  // "Delete All" is between its files
  bool cancelAsked_ = false;  // Close or Esc was pressed meanwhile
  QElapsedTimer progressShown_;

  QFrame* frame1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* command5_ = nullptr;  // nullptr without folderChange
  QPushButton* command4_ = nullptr;
  QLabel* label3_ = nullptr;  // the status line
};

}  // namespace veltrane::ui
