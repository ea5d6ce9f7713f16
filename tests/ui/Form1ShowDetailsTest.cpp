// "Show Details" in the report box's context menu: the viewer started at the
// pair of the line under the cursor, without a shell.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "Form1TestSupport.h"
#include "PosixCalls.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "ui/main/ReportBox.h"

using namespace veltrane;

namespace {

// Runs a comparison in the shown window, puts the text cursor on a chosen report line, builds the
// context menu there and triggers its "Show Details" action. In most tests a replacement program
// starter records program and arguments as StartCall entries, so the exact command can be compared
// and nothing is launched. The last test leaves the form's own starter in place and waits for a
// status file from a script. Run has to come before MenuAt, which searches the lines the run left
// in the box.
struct StartCall {
  std::string program;
  std::vector<std::string> args;
};

// The starter set in the constructor keeps a pointer to this fixture, so a fixture must stay where
// it was built and not be copied or moved.
struct DetailsFixture : uitest::Form1Fixture {
  testsupport::TempTree tree;
  std::vector<StartCall> calls;

  DetailsFixture() {
    module.Settings.OutputFileName = "Def1.txt";
    module.Settings.Extensions.Assign({"txt"});
    // The blank in "a b.txt" shows whether a path stays one argument. The programs in bin can be
    // empty files because the recording starter never runs them.
    tree.Add({{"old/a b.txt", "1\n"},
              {"new/a b.txt", "2\n"},
              {"old/same.txt", "s\n"},
              {"new/same.txt", "s\n"},
              {"bin/" + platform::ProgramFileName("veltrane-view"), ""},
              {"bin/other-viewer", ""}});
    form->setProgramStarter([this](const std::string& p, const std::vector<std::string>& a) {
      calls.push_back({p, a});
      return platform::Status::Success();
    });
    form->resize(900, 600);
    form->show();
    // A warning is all that fits here: QVERIFY in a constructor would leave the constructor, but
    // the test would go on.
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
  }
  void Run() {
    Find<QLineEdit>("Text1(0)")->setText(QString::fromStdString(tree.Path("old/")));
    Find<QLineEdit>("Text1(1)")->setText(QString::fromStdString(tree.Path("new/")));
    Find<QLineEdit>("Text1(2)")->setText(QString::fromStdString(tree.Path("out.txt")));
    Find<QPushButton>("Command1")->click();
    // MenuAt reads the document's blocks, so the document must have caught up with the report
    // before the search.
    Box()->SyncDocument();
  }
  ui::ReportBox* Box() { return Find<ui::ReportBox>("Text2"); }
  // The menu for the box's line that starts with prefix.
  std::unique_ptr<QMenu> MenuAt(const QString& prefix) {
    for (QTextBlock block = Box()->document()->begin(); block.isValid(); block = block.next()) {
      if (!block.text().startsWith(prefix)) continue;
      QTextCursor cursor(block);
      // Moves three characters into the line so that the point handed to the menu lies within its
      // text, not at its edge.
      cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
      Box()->setTextCursor(cursor);
      // Must come before cursorRect: scrolling changes the rectangle, and a line out of view would
      // give a point outside the visible box.
      Box()->ensureCursorVisible();
      return std::unique_ptr<QMenu>(Box()->CreateContextMenu(Box()->cursorRect().center()));
    }
    // No line starts with the prefix; the tests check for this before they use the menu.
    return nullptr;
  }
  static QAction* Details(QMenu& menu) { return menu.findChild<QAction*>(QStringLiteral("showDetails")); }
};

}  // namespace

class Form1ShowDetailsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void startsTheViewerAtThePair() {
    DetailsFixture f;
    f.module.Settings.ViewerPath = f.tree.Path("bin/" + platform::ProgramFileName("veltrane-view"));
    f.Run();
    // "  Same" begins with two blanks, as the report writes it. A pair without differences must
    // open in the viewer just as a different one does.
    for (const QString& prefix : {QStringLiteral("Different"), QStringLiteral("  Same")}) {
      f.calls.clear();
      const std::unique_ptr<QMenu> menu = f.MenuAt(prefix);
      QVERIFY(menu);
      // The standard items stay, the new one comes last.
      QVERIFY(menu->actions().size() > 3);
      QCOMPARE(menu->actions().last(), DetailsFixture::Details(*menu));
      QVERIFY(DetailsFixture::Details(*menu)->isEnabled());
      DetailsFixture::Details(*menu)->trigger();
      QCOMPARE(f.calls.size(), std::size_t{1});
      QCOMPARE(f.calls[0].program, f.tree.Path("bin/" + platform::ProgramFileName("veltrane-view")));
      const std::string name = prefix.startsWith(QStringLiteral("D")) ? "a b.txt" : "same.txt";
      // Both paths and the output file are separate arguments with no quoting, so "old/a b.txt"
      // arrives whole. The "--" keeps the output file's name from being read as an option.
      QCOMPARE(f.calls[0].args,
               (std::vector<std::string>{"--pair", f.tree.Path("old/" + name), f.tree.Path("new/" + name), "--base",
                                         platform::CurrentFolder(), "--", f.tree.Path("out.txt")}));
    }
  }

  // The count line at the top of the box names no pair. The action is still in the menu there, but
  // disabled.
  void linesOfNoPair() {
    DetailsFixture f;
    f.module.Settings.ViewerPath = f.tree.Path("bin/" + platform::ProgramFileName("veltrane-view"));
    f.Run();
    const std::unique_ptr<QMenu> menu = f.MenuAt(QStringLiteral("Compare "));
    QVERIFY(menu);
    QVERIFY(!DetailsFixture::Details(*menu)->isEnabled());
  }

  // The typed x turns the first line into "xCompare ...", so the box no longer equals the report.
  // The pair of an untouched line must still be found, with the blank in its path.
  void editedBoxIsReadByTheReadersRules() {
    DetailsFixture f;
    f.module.Settings.ViewerPath = f.tree.Path("bin/" + platform::ProgramFileName("veltrane-view"));
    f.Run();
    QTextCursor cursor(f.Box()->document());
    f.Box()->setTextCursor(cursor);
    QTest::keyClicks(f.Box(), "x");
    const std::unique_ptr<QMenu> menu = f.MenuAt(QStringLiteral("Different"));
    QVERIFY(menu);
    DetailsFixture::Details(*menu)->trigger();
    QCOMPARE(f.calls.size(), std::size_t{1});
    QCOMPARE(f.calls[0].args[1], f.tree.Path("old/a b.txt"));
  }

  void anotherViewerGetsTheFile() {
    // A configured viewer that cannot go to a pair: the veltrane-view beside
    // the program when there is one (the build has one beside the tests),
    // else the configured viewer with the output file, as a double-click.
    DetailsFixture f;
    f.module.Settings.ViewerPath = f.tree.Path("bin/other-viewer");
    f.Run();
    const std::unique_ptr<QMenu> menu = f.MenuAt(QStringLiteral("Different"));
    QVERIFY(menu);
    DetailsFixture::Details(*menu)->trigger();
    QCOMPARE(f.calls.size(), std::size_t{1});
    const std::string beside = platform::ExecutableFolder() + platform::ProgramFileName("veltrane-view");
    if (platform::FileExists(beside)) {
      QCOMPARE(f.calls[0].program, beside);
      // The same seven as in startsTheViewerAtThePair: --pair, two paths, --base, the folder, "--"
      // and the output file.
      QCOMPARE(f.calls[0].args.size(), std::size_t{7});
      return;
    }
    QCOMPARE(f.calls[0].program, f.tree.Path("bin/other-viewer"));
    QCOMPARE(f.calls[0].args, (std::vector<std::string>{f.tree.Path("out.txt")}));
  }

  // The real viewer, started by the real program starter, opens at the
  // pair of an output file whose name reads like an option.
  void realViewerAtThePairOfAFileNamedLikeAnOption() {
    if (testsupport::kOnWindows) QSKIP("the viewer stand-in that reports what it got is a POSIX shell script");
    // The places below are relative, and the viewer gets them unchanged, so the run and the viewer
    // depend on the same current folder.
    testsupport::WorkingFolder folder;
    testsupport::TempTree& tree = folder.tree();
    tree.Add({{"old/-a.txt", "1\n"}, {"new/-a.txt", "2\n"}});
    const std::string status = tree.Path("status");
    uitest::Form1Fixture f;
    f.module.Settings.ViewerPath = uitest::WriteViewerScript(tree, "veltrane-view", VELTRANE_VIEW_PATH, true, status);
    f.module.Settings.OutputFileName = "Def1.txt";
    f.Find<QLineEdit>("Text1(0)")->setText("old/");
    f.Find<QLineEdit>("Text1(1)")->setText("new/");
    f.Find<QLineEdit>("Text1(2)")->setText("-r.out");
    f.form->resize(900, 600);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.Find<QPushButton>("Command1")->click();
    auto* box = f.Find<ui::ReportBox>("Text2");
    box->SyncDocument();
    // Goes on to the end without a break, which does no harm as the single pair gives one such
    // line. If none matched, the cursor would stay elsewhere and the check for an enabled action
    // would fail.
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
      if (!block.text().startsWith(QStringLiteral("Different"))) continue;
      QTextCursor cursor(block);
      cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
      box->setTextCursor(cursor);
    }
    const std::unique_ptr<QMenu> menu(box->CreateContextMenu(box->cursorRect().center()));
    QAction* details = DetailsFixture::Details(*menu);
    QVERIFY(details != nullptr && details->isEnabled());
    details->trigger();
    QVERIFY(f.messages.shown.empty());
    // The viewer runs as a process of its own and trigger() does not wait for its result, so the
    // test polls for the status file for up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(platform::FileExists(status), 60000);
    const std::string got = testsupport::ReadFile(status);
    // The viewer is told the folder the run read "old/" and "new/" from.
    QCOMPARE(got, "0 --pair old/-a.txt new/-a.txt --base " + platform::CurrentFolder() + " -- -r.out\n");
  }
};

QTEST_MAIN(Form1ShowDetailsTest)
#include "Form1ShowDetailsTest.moc"
