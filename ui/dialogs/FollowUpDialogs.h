#pragma once
// The three follow-up dialogs of the main window: Delete Same Files (Form3),
// Delete Non Exist Files (Form4) and Copy Different File (Form2), and what
// they share.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "compare/CopyDifference.h"
#include "forms/Module1.h"
#include "platform/MessageBox.h"
#include "ui/common/CaptionFit.h"
#include "ui/common/Controls.h"
#include "ui/common/Fonts.h"
#include "ui/common/QtMessageBox.h"
#include "ui/common/QtText.h"
#include "ui/common/Twips.h"

namespace veltrane::ui {

// A place on the screen, in twips.
struct TwipsRectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// What a follow-up dialog reads of the main window, in plain types; the
// program that opens the dialog (app/) converts from the main window's
// widgets.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  // The main window's outer place on the screen.
  virtual TwipsRectangle windowFrame() const = 0;
  // "Compare File 1" (Text1(0)) as it reads now, as bytes.
  virtual std::string compareFile1Text() const = 0;
  // The report box as shown: bytes, CR LF line ends.
  virtual std::string reportBoxText() const = 0;
  // What a text put into the report box reads back as, when
  // reportBoxText() is its document read back rather than the bytes it was
  // given; nullptr when it is those bytes.
  virtual compare::ReadBack reportBoxReadBack() const = 0;
};

namespace followup {

inline constexpr double kCaptionPoints = 11.25;
inline constexpr double kBoxPoints = 9.75;

// Every dialog opens 1350 twips below and 150 twips right of the main
// window's outer top left corner.
inline void PlaceBelowMainWindow(QWidget* dialog, const MainWindowView& main) {
  const TwipsRectangle frame = main.windowFrame();
  dialog->move(TwipsToPixels(frame.left + 150), TwipsToPixels(frame.top + 1350));
}

// Name, caption and fixed size (in twips) of a dialog.
inline void SetUpDialogWindow(QDialog* dialog, const char* name, const char* title, int widthTwips, int heightTwips) {
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setWindowTitle(QString::fromUtf8(title));
  dialog->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

// Tab order through the controls as listed; frames and labels are left out
// since they never take the focus.
inline void ChainTabOrder(QWidget* window, const std::vector<QWidget*>& order) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i) window->setTabOrder(order[i], order[i + 1]);
}

inline constexpr CaptionStyle kRightCaption{kCaptionPoints, Qt::AlignRight | Qt::AlignVCenter};
inline constexpr CaptionStyle kLeftCaption{kCaptionPoints, Qt::AlignLeft | Qt::AlignVCenter};

// A button of a follow-up dialog: Enter presses none of them.
inline QPushButton* MakeDialogButton(QWidget* parent, const char* name, TwipsPlace place, const char* caption) {
  return MakeButton(parent, name, place, caption, kCaptionPoints);
}

// A text box of a follow-up dialog, in the boxes' face.
template <class Box>
Box* MakeDialogBox(QWidget* parent, const char* name, TwipsPlace place) {
  auto* box = Make<Box>(parent, name, place);
  box->setFont(GothicFont(kBoxPoints));
  return box;
}

// The hourglass pointer for the lifetime of the object.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A box asked while the hourglass is up shows the ordinary pointer, and the
// hourglass comes back once it is answered.
class AskingOverWaitCursor : public platform::MessageBox {
 public:
  explicit AskingOverWaitCursor(platform::MessageBox& boxes) : boxes_(boxes) {}
  void Show(const std::string& text, const std::string& title) override {
    PointerBack pointer;
    boxes_.Show(text, title);
  }
  bool Confirm(const std::string& text, const std::string& title) override {
    PointerBack pointer;
    return boxes_.Confirm(text, title);
  }

 private:
  class PointerBack {
   public:
    PointerBack() : wait_(QApplication::overrideCursor() != nullptr) {
      if (wait_) QApplication::restoreOverrideCursor();
    }
    ~PointerBack() {
      if (wait_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    PointerBack(const PointerBack&) = delete;
    PointerBack& operator=(const PointerBack&) = delete;

   private:
    const bool wait_;
  };
  platform::MessageBox& boxes_;
};

// Where a dialog tells the user what it could not do: a modal box over the
// dialog unless redirected (tests hand in a recording box).
class DialogMessageBox {
 public:
  explicit DialogMessageBox(QWidget* dialog) : own_(dialog), current_(&own_) {}
  void Redirect(platform::MessageBox& messages) { current_ = &messages; }
  platform::MessageBox* operator->() const { return current_; }
  platform::MessageBox& operator*() const { return *current_; }

 private:
  QtMessageBox own_;
  platform::MessageBox* current_;
};

// A path shown in a box: the exact bytes as long as the box still shows
// them, else what the user typed. Keeps names that are not valid UTF-8
// exact.
class ShownPath {
 public:
  void Show(QLineEdit* box, const std::string& bytes) {
    bytes_ = bytes;
    box->setText(ToQt(bytes));
    shown_ = box->text();  // as the box keeps it, should it change the text
  }
  std::string Read(const QLineEdit* box) const {
    const QString text = box->text();
    return text == shown_ ? bytes_ : ToBytes(text);
  }

 private:
  std::string bytes_;
  QString shown_;
};

}  // namespace followup
}  // namespace veltrane::ui
