#pragma once
// What the follow-up dialogs' tests share: a real run on a temporary tree,
// a main window stand-in that shows that run's report box, a message box
// that records, a temporary working folder, and control lookup.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

#include "CacheHome.h"
#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "forms/Module1.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/compare/FollowUpRun.h"
#include "ui/common/Fonts.h"
#include "ui/dialogs/FollowUpDialogs.h"

namespace veltrane::uitest {

// Boxes as "title|text" strings.
using RecordingBox = testsupport::RecordingMessageBox<std::string>;

using testsupport::WorkingFolder;

// The main window as the dialogs see it: its place, "Compare File 1" and the
// report box as the run left it (or as a test edits it).
class FakeMain : public ui::MainWindowView {
 public:
  ui::TwipsRectangle windowFrame() const override {
    return {ui::PixelsToTwips(frame.x()), ui::PixelsToTwips(frame.y()), ui::PixelsToTwips(frame.width()),
            ui::PixelsToTwips(frame.height())};
  }
  std::string compareFile1Text() const override { return ui::ToBytes(compareFile1); }
  std::string reportBoxText() const override { return box ? *box : ownBox; }
  compare::ReadBack reportBoxReadBack() const override { return nullptr; }

  QRect frame{200, 150, 613, 339};
  QString compareFile1;
  const std::string* box = nullptr;  // the run's box when set
  std::string ownBox;
};

// A module, a real run on a temporary tree, and a main window stand-in.
struct RunFixture {
  RunFixture() { main.box = &run.host.box; }
  // Compares tree a/ with b/, the details going to tree out.txt.
  void Run(bool sub = false) {
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"), sub);
    main.compareFile1 = QString::fromStdString(tree.Path("a/"));
  }

  testsupport::CacheHome cache;  // the dialogs' scratch files go there
  testsupport::TempTree tree;
  forms::Module1 module;
  compare::FollowUpRun run{module.RunState};
  FakeMain main;
  RecordingBox messages;

  // The boxes shown, but for Delete All's question before it starts (which
  // the recording box answers OK).
  std::vector<std::string> Told() const {
    std::vector<std::string> told;
    for (const std::string& box : messages.shown)
      if (box.find("|Move ") == std::string::npos || !box.ends_with(" to the trash?")) told.push_back(box);
    return told;
  }
};

template <typename Control>
Control* Find(const QWidget* dialog, const char* name) {
  auto* control = dialog->findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

inline void Click(const QWidget* dialog, const char* name) { Find<QPushButton>(dialog, name)->click(); }
inline QString BoxText(const QWidget* dialog, const char* name) { return Find<QLineEdit>(dialog, name)->text(); }

// The focus chain from first, as object names, up to the first repeat.
inline QStringList FocusChain(QWidget* first) {
  QStringList names;
  QWidget* w = first;
  do {
    if (w->focusPolicy() != Qt::NoFocus) names << w->objectName();
    w = w->nextInFocusChain();
  } while (w != first && names.size() < 40);
  return names;
}

// Delivers a drag of data onto widget as the shell would.
inline void DropOn(QWidget* widget, const QMimeData& data) {
  const QPoint at = widget->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
}

inline void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  ui::InstallFontSubstitutes();
}

}  // namespace veltrane::uitest
