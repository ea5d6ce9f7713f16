#pragma once
// The configuration dialog "Veltrane - Config": edits the output drive, the
// output file name, the viewer and the list of extensions compared as text.
// Add and Remove change the list in memory at once; Save takes every box over
// and writes veltrane.cfg, or, when a box holds what the file cannot keep,
// says so and changes nothing; Close leaves without writing. From opening to
// closing the main window's button strip is hidden.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>
#include <optional>
#include <string>

#include "forms/Module1.h"
#include "platform/MessageBox.h"

class QFrame;
class QLabel;
class QPushButton;

namespace veltrane::ui {

class PathBox;

class Form5 : public QDialog {
  Q_OBJECT
 public:
  // Load runs here: mainFrame2 (the main window's button strip) is hidden
  // and the boxes are filled from module.Settings. Whichever way the dialog
  // closes, mainFrame2 is shown again.
  Form5(forms::Module1& module, platform::MessageBox& messages, QWidget* mainFrame2, QWidget* parent = nullptr);
  ~Form5() override;

  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void Load();
  void Unload();

  void Command1Click();  // Add
  void Command2Click();  // Remove
  void Command3Click();  // Save
  void Command4Click();  // Close
  void Text1OLEDragDrop(int index, const QStringList& paths);

  void ShowListBox(const std::optional<std::string>& text);

  forms::Module1& module_;
  platform::MessageBox& messages_;
  QPointer<QWidget> mainFrame2_;
  bool mainFrame2Hidden_ = false;

  std::array<QFrame*, 4> frame1_{};
  QFrame* frame2_ = nullptr;
  std::array<QLabel*, 5> label1_{};
  // Text1(0) the Add/Remove box, Text1(1) the viewer box.
  std::array<PathBox*, 2> text1_{};
  // Text2(0) the list box, Text2(1) the drive box, Text2(2) the output file box.
  std::array<PathBox*, 3> text2_{};
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command4_ = nullptr;
};

// Opens Form5 modally over a main window given by its button strip and its
// window (owner may be null); returns the dialog's result
// (QDialog::Accepted after Save).
int ShowConfigDialog(forms::Module1& module, platform::MessageBox& messages, QWidget* mainFrame2, QWidget* owner);

}  // namespace veltrane::ui
