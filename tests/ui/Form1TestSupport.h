#pragma once
// What the main window's tests share: a message box that records instead of
// blocking, the shared state, a window built on them, and control lookup by
// the names the window gives its controls.
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "forms/FeatureLevel.h"
#include "forms/Module1.h"
#include "platform/MessageBox.h"
#include "ui/common/Fonts.h"
#include "ui/main/Form1.h"

namespace veltrane::uitest {

// Boxes as "title|text" strings.
using RecordingMessages = testsupport::RecordingMessageBox<std::string>;

struct Form1Fixture {
  Form1Fixture() : form(std::make_unique<ui::Form1>(module, messages)) {}

  template <typename Control>
  Control* Find(const char* name) const {
    return form->findChild<Control*>(QString::fromLatin1(name));
  }

  forms::Module1 module;
  RecordingMessages messages;
  std::unique_ptr<ui::Form1> form;
};

// A viewer for tests that start the real one: a script bin/<name> in tree
// that runs veltrane-view (viewPath) until it has loaded its file, handing
// on all its arguments (passAll) or only its first, as a viewer that takes
// one file would; then it writes its exit status and its arguments, blank
// separated, to the file statusPath. Returns the script's path.
inline std::string WriteViewerScript(testsupport::TempTree& tree, const std::string& name, const std::string& viewPath,
                                     bool passAll, const std::string& statusPath) {
  const std::string script = tree.Path("bin/" + name);
  tree.Add("bin/" + name, "#!/bin/sh\ntimeout 60 '" + viewPath + "' --exit-after=loaded " +
                              (passAll ? "\"$@\"" : "\"$1\"") + " >/dev/null 2>&1\necho $? \"$@\" > '" + statusPath +
                              ".new'\nmv '" + statusPath + ".new' '" + statusPath + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// How far the report box, the button row and the window's bottom lie below
// their places at Load in this edition: by the row of "New Files" and
// "Exclude" where the edition shows them.
inline int BothSidesRowTwips() {
  return forms::GroupShown(forms::ControlGroup::BothSides, forms::FeatureLevelOf(forms::VersionText())) ? 330 : 0;
}

// Once per test program, before any window exists.
inline void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  ui::InstallFontSubstitutes();
}

}  // namespace veltrane::uitest
