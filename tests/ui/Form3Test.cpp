// The Delete Same Files dialog after real runs on temporary trees, on the
// offscreen platform.
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "DeleteDialogTestSupport.h"
#include "FollowUpTestSupport.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/Form3.h"

using namespace veltrane;
using testsupport::ReadFile;
using uitest::AddSamePairs;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

namespace {

// What happens to the tree after the run and before Delete All, what must
// still be there afterwards, and the refusal that must be listed.
struct LateChange {
  const char* name;
  bool secondSide;                                   // Folder Change pressed first
  bool withFrx;                                      // " with  *.frx" ticked
  std::function<void(testsupport::TempTree&)> then;  // after the run
  std::vector<std::string> kept;
  std::string reason;  // a piece of the one refusal listed
};

void Replace(testsupport::TempTree& tree, const std::string& relative, const std::string& content) {
  std::filesystem::remove(tree.Path(relative));
  tree.Add(relative, content);
}

void FolderBecomesLink(testsupport::TempTree& tree, const std::string& folder) {
  std::filesystem::rename(tree.Path(folder), tree.Path(folder + ".moved"));
  std::filesystem::create_directory_symlink(tree.Path("outside"), tree.Path(folder));
}

const std::vector<LateChange>& LateChanges() {
  static const std::vector<LateChange> cases = {
      {"first-side folder turned into a link",
       false,
       false,
       [](auto& t) { FolderBecomesLink(t, "a/sub"); },
       {"outside/x.txt", "a/sub.moved/x.txt", "b/sub/x.txt"},
       "a folder on its way from"},
      {"second-side folder turned into a link",
       true,
       false,
       [](auto& t) { FolderBecomesLink(t, "b/sub"); },
       {"outside/x.txt", "b/sub.moved/x.txt", "a/sub/x.txt"},
       "a folder on its way from"},
      {"counterpart edited",
       false,
       false,
       [](auto& t) { Replace(t, "b/sub/x.txt", "edited\n"); },
       {"a/sub/x.txt", "b/sub/x.txt"},
       "is no longer the same as"},
      {"candidate edited",
       false,
       false,
       [](auto& t) { Replace(t, "a/sub/x.txt", "new work\n"); },
       {"a/sub/x.txt"},
       "is no longer the same as"},
      {"counterpart made unreadable",
       false,
       false,
       [](auto& t) {
         std::filesystem::remove(t.Path("b/sub/x.txt"));
         std::filesystem::create_directory(t.Path("b/sub/x.txt"));
       },
       {"a/sub/x.txt"},
       "is gone"},
      {"write-protected",
       false,
       false,
       [](auto& t) { ::chmod(t.Path("a/sub/x.txt").c_str(), 0444); },
       {"a/sub/x.txt"},
       "it is write-protected"},
      {"companion is its own counterpart",
       false,
       true,
       [](auto& t) {
         t.Add("a/sub/m.frx", "x");
         std::filesystem::create_symlink(t.Path("a/sub/m.frx"), t.Path("b/sub/m.frx"));
       },
       {"a/sub/m.frx"},
       "it is the very file it was compared with"},
      {"companion differs",
       false,
       true,
       [](auto& t) {
         t.Add({{"a/sub/m.frx", "x"}, {"b/sub/m.frx", "y"}});
       },
       {"a/sub/m.frx", "b/sub/m.frx"},
       "is no longer the same as"},
      {"companion without counterpart",
       false,
       true,
       [](auto& t) { t.Add("a/sub/m.frx", "x"); },
       {"a/sub/m.frx"},
       "is gone, so no copy would remain"},
  };
  return cases;
}

bool ActionsEnabled(const QWidget* d) {
  return Find<QPushButton>(d, "Command1")->isEnabled() && Find<QPushButton>(d, "Command2")->isEnabled() &&
         Find<QPushButton>(d, "Command3")->isEnabled();
}
bool ActionsDisabled(const QWidget* d) {
  return !Find<QPushButton>(d, "Command1")->isEnabled() && !Find<QPushButton>(d, "Command2")->isEnabled() &&
         !Find<QPushButton>(d, "Command3")->isEnabled();
}

}  // namespace

class Form3Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }
  void cleanup() { platform::SetFaultHook({}); }

  void controls_data();
  void controls();
  void tabOrderAndPlace();
  void candidatesInReportOrderAndReportCopy();
  void buttonStates_data();
  void buttonStates();
  void folderChangeTwice();
  void reopenedDialogKeepsTheSide();
  void frxRule();
  void typedCandidate();
  void deleteAllAfterTwoSkips();
  void deleteOneFileKeepsTheFocus();
  void emptyReportFocusesFolderChange();
  void openedDuringARun();
  void hostileNames();
  void refusedDeleteIsListedOnce();
  void aFolderComparedWithItselfKeepsEverything();
  void bothSidesAreNeverDeleted();
  void nameThatIsNotUtf8();
  void unwritableReportCopy();
  void reportCopyReplacesWhatStandsAtItsName_data();
  void reportCopyReplacesWhatStandsAtItsName();
  void checkedAgainRightBeforeTheDelete_data();
  void checkedAgainRightBeforeTheDelete();
};

void Form3Test::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("rightAligned");
  QTest::newRow("Frame1(0)") << "Frame1(0)"
                             << "" << QRect(60, -60, 9015, 555) << 0.0 << false;
  QTest::newRow("Label1(0)") << "Label1(0)"
                             << "Delete" << QRect(60, 210, 930, 225) << 11.25 << true;
  QTest::newRow("Text1") << "Text1"
                         << "" << QRect(1110, 180, 7755, 285) << 9.75 << false;
  QTest::newRow("Command1") << "Command1"
                            << "Delete All" << QRect(60, 600, 1425, 495) << 11.25 << false;
  QTest::newRow("Command2") << "Command2"
                            << "Delete 1 File" << QRect(1620, 600, 1440, 495) << 11.25 << false;
  QTest::newRow("Command3") << "Command3"
                            << "Skip" << QRect(3200, 600, 1335, 495) << 11.25 << false;
  QTest::newRow("Check2") << "Check2"
                          << "" << QRect(5070, 540, 225, 225) << 0.0 << false;
  QTest::newRow("Label2(2)") << "Label2(2)"
                             << " with  *.frx" << QRect(4710, 810, 1155, 255) << 11.25 << false;
  QTest::newRow("Command5") << "Command5"
                            << "Folder Change" << QRect(6015, 585, 1575, 495) << 11.25 << false;
  QTest::newRow("Command4") << "Command4"
                            << "Close" << QRect(7725, 600, 1335, 495) << 11.25 << false;
}

void Form3Test::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(double, points);
  QFETCH(bool, rightAligned);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  ui::Form3 dialog(f.module, f.main);
  auto* control = dialog.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  // A caption may be set smaller to fit its place; a box keeps the size.
  if (points > 0 && qobject_cast<QLineEdit*>(control)) QCOMPARE(control->font().pointSizeF(), points);
  if (points > 0) QVERIFY(control->font().pointSizeF() <= points);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    QVERIFY(check->text().isEmpty());
    QVERIFY(!check->isChecked());
  }
  if (name.startsWith("Label1") || name == "Text1") QCOMPARE(control->parentWidget()->objectName(), "Frame1(0)");
}

void Form3Test::tabOrderAndPlace() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  ui::Form3 dialog(f.module, f.main);
  QCOMPARE(dialog.windowTitle(), QString("Delete Same Files"));
  QCOMPARE(dialog.size(), QSize(ui::TwipsToPixels(9150), ui::TwipsToPixels(1155)));
  QCOMPARE(dialog.pos(), f.main.frame.topLeft() + QPoint(10, 90));
  QCOMPARE(uitest::FocusChain(Find<QPushButton>(&dialog, "Command1")),
           QStringList({"Command1", "Command2", "Command3", "Command5", "Command4", "Text1", "Check2"}));
}

void Form3Test::candidatesInReportOrderAndReportCopy() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 2);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
  // Compared last, listed first; different and missing pairs never come.
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s2.txt"));
  QCOMPARE(dialog.InputFileName(), f.tree.Path("a/s1.txt"));
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  QCOMPARE(dialog.InputFileName(), std::string());
  QCOMPARE(BoxText(&dialog, "Text1"), QString(" No Same File!!"));
}

void Form3Test::buttonStates_data() {
  QTest::addColumn<int>("samePairs");
  QTest::addColumn<QString>("action");
  QTest::addColumn<bool>("actionsEnabled");
  QTest::addColumn<bool>("folderChangeEnabled");
  QTest::newRow("opening, a candidate") << 2 << "" << true << true;
  QTest::newRow("opening, no candidate") << 0 << "" << false << true;
  QTest::newRow("Delete 1 File, next found") << 2 << "Command2" << true << true;
  QTest::newRow("Delete 1 File, no next") << 1 << "Command2" << false << false;
  QTest::newRow("Delete All") << 2 << "Command1" << false << false;
  QTest::newRow("Skip, next found") << 2 << "Command3" << true << true;
  QTest::newRow("Skip, no next") << 1 << "Command3" << false << false;
  QTest::newRow("Folder Change, a candidate") << 1 << "Command5" << true << true;
  QTest::newRow("Folder Change, no candidate") << 0 << "Command5" << false << true;
}

void Form3Test::buttonStates() {
  QFETCH(int, samePairs);
  QFETCH(QString, action);
  QFETCH(bool, actionsEnabled);
  QFETCH(bool, folderChangeEnabled);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, samePairs);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  if (!action.isEmpty()) Click(&dialog, action.toLatin1().constData());
  QVERIFY(actionsEnabled ? ActionsEnabled(&dialog) : ActionsDisabled(&dialog));
  QCOMPARE(Find<QPushButton>(&dialog, "Command5")->isEnabled(), folderChangeEnabled);
  QVERIFY(Find<QPushButton>(&dialog, "Command4")->isEnabled());
}

void Form3Test::folderChangeTwice() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 2);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  Click(&dialog, "Command2");  // deletes a/s2.txt
  QVERIFY(!platform::FileExists(f.tree.Path("a/s2.txt")));
  Click(&dialog, "Command5");
  QCOMPARE(f.module.SecondSide, 1);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("b/s2.txt"));
  Click(&dialog, "Command5");
  QCOMPARE(f.module.SecondSide, 0);
  // From the top again: the deleted file is offered, and deletes nothing.
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s2.txt"));
  Click(&dialog, "Command2");
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  QVERIFY(platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("b/s2.txt")));
  QVERIFY(f.messages.shown.empty());
}

void Form3Test::reopenedDialogKeepsTheSide() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 1);
  f.Run();
  {
    ui::Form3 dialog(f.module, f.main);
    Click(&dialog, "Command5");
    Click(&dialog, "Command4");
  }
  ui::Form3 reopened(f.module, f.main);
  QCOMPARE(BoxText(&reopened, "Text1").toStdString(), f.tree.Path("b/s1.txt"));
  QVERIFY(!Find<QCheckBox>(&reopened, "Check2")->isChecked());
}

void Form3Test::frxRule() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  // The .frx files come after the run, so they are no candidates; a/Main.frx
  // has its same counterpart.
  f.tree.Add({{"a/Main.frm", "f"}, {"b/Main.frm", "f"}, {"a/Up.FRM", "F"}, {"b/Up.FRM", "F"}});
  f.Run();
  f.tree.Add({{"a/Main.frx", "x"}, {"b/Main.frx", "x"}, {"a/Up.frx", "x"}, {"a/Up.FRX", "x"}});
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);
  Click(&dialog, "Command1");
  QVERIFY(!platform::FileExists(f.tree.Path("a/Main.frm")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/Main.frx")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/Up.FRM")));
  QVERIFY(platform::FileExists(f.tree.Path("a/Up.frx")));
  QVERIFY(platform::FileExists(f.tree.Path("a/Up.FRX")));
  QVERIFY(platform::FileExists(f.tree.Path("b/Main.frm")));
  QVERIFY(platform::FileExists(f.tree.Path("b/Main.frx")));
  QVERIFY(f.messages.shown.empty());
}

void Form3Test::typedCandidate() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 3);
  f.tree.Add("a/other.txt", "o");
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  auto* box = Find<QLineEdit>(&dialog, "Text1");
  box->setText(QString::fromStdString(f.tree.Path("a/other.txt")));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/other.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s3.txt")));
  QCOMPARE(box->text().toStdString(), f.tree.Path("a/s2.txt"));
  box->clear();
  Click(&dialog, "Command2");
  QVERIFY(platform::FileExists(f.tree.Path("a/s2.txt")));
  QCOMPARE(box->text().toStdString(), f.tree.Path("a/s1.txt"));
}

void Form3Test::deleteAllAfterTwoSkips() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 4);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  Click(&dialog, "Command3");
  Click(&dialog, "Command3");
  Click(&dialog, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/s4.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s3.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/s2.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("b/s1.txt")));
  QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(&dialog, "Command4"));
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void Form3Test::deleteOneFileKeepsTheFocus() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 2);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  auto* button = Find<QPushButton>(&dialog, "Command2");
  button->setFocus();
  button->click();
  QCOMPARE(dialog.focusWidget(), button);
  button->click();  // the end of the list: the focus goes to Close
  QCOMPARE(dialog.focusWidget(), Find<QPushButton>(&dialog, "Command4"));
}

void Form3Test::emptyReportFocusesFolderChange() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;  // no run yet
  ui::Form3 dialog(f.module, f.main);
  QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), std::string("\r\n"));
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCOMPARE(BoxText(&dialog, "Text1"), QString(" No Same File!!"));
  QVERIFY(ActionsDisabled(&dialog));
  QCOMPARE(dialog.focusWidget(), Find<QPushButton>(&dialog, "Command5"));
}

void Form3Test::openedDuringARun() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 4);  // walk: d, m, s1, s2, s3, s4
  std::vector<std::string> seen;
  std::size_t pairsWhenOpen = 0;
  bool opened = false;
  f.run.host.onEvents = [&](int) {
    if (opened || f.module.RunState.Report.LineCount() != 4) return;
    opened = true;
    pairsWhenOpen = f.module.RunState.Report.LineCount();
    ui::Form3 dialog(f.module, f.main);
    dialog.setMessageBox(f.messages);
    QTimer::singleShot(0, &dialog, [&] {
      std::string candidate = BoxText(&dialog, "Text1").toStdString();
      while (!candidate.empty() && candidate[0] != ' ') {
        seen.push_back(candidate);
        candidate = dialog.InputFileName();
      }
      dialog.close();
    });
    dialog.exec();
    QCOMPARE(f.module.RunState.Report.LineCount(), pairsWhenOpen);  // the run waited
  };
  f.Run();
  QCOMPARE(pairsWhenOpen, std::size_t(4));
  QCOMPARE(seen, (std::vector<std::string>{f.tree.Path("a/s2.txt"), f.tree.Path("a/s1.txt")}));
  QCOMPARE(f.module.RunState.Report.LineCount(), std::size_t(6));
}

void Form3Test::hostileNames() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  const std::string hostile = "x> and <y";
  f.tree.Add({{"a/" + hostile, "h"},
              {"b/" + hostile, "h"},
              {"a/x", "sibling"},
              {"b/y", "other"},
              {"a/c,1.txt", "c"},
              {"b/c,1.txt", "c"},
              {"a/c", "sibling"},
              {"a/n\nx", "n"},
              {"b/n\nx", "n"},
              {"a/n", "sibling"}});
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/" + hostile));
  Click(&dialog, "Command1");
  for (const char* gone : {"a/x> and <y", "a/c,1.txt", "a/n\nx"})
    QVERIFY2(!platform::FileExists(f.tree.Path(gone)), gone);
  for (const char* kept : {"a/x", "b/y", "a/c", "a/n", "b/x> and <y", "b/c,1.txt", "b/n\nx"})
    QVERIFY2(platform::FileExists(f.tree.Path(kept)), kept);
  QVERIFY(f.messages.shown.empty());
}

void Form3Test::refusedDeleteIsListedOnce() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 3);
  f.Run();
  const std::string locked = f.tree.Path("a/s2.txt");
  int deletesUnderHourglass = 0;
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    const QCursor* cursor = QApplication::overrideCursor();
    if (op == platform::FileOp::Delete && cursor != nullptr && cursor->shape() == Qt::WaitCursor)
      ++deletesUnderHourglass;
    return op == platform::FileOp::Delete && path == locked ? EACCES : 0;
  });
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QCOMPARE(deletesUnderHourglass, 3);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(!platform::FileExists(f.tree.Path("a/s3.txt")));
  QVERIFY(platform::FileExists(locked));
  QVERIFY(!platform::FileExists(f.tree.Path("a/s1.txt")));
  QCOMPARE(f.messages.shown, (std::vector<std::string>{" Delete Same Files/Veltrane|Could not delete:\n" + locked +
                                                       ": Permission denied"}));
}

void Form3Test::aFolderComparedWithItselfKeepsEverything() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/one.txt", "1"}, {"a/two.txt", "2"}});
  f.run.Run(f.tree.Path("a/"), f.tree.Path("a/"), f.tree.Path("out.txt"));
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/one.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/two.txt")));
  QCOMPARE(f.messages.shown.size(), std::size_t(1));
  QVERIFY(f.messages.shown[0].find(f.tree.Path("a/two.txt") + ": it is the very file") != std::string::npos);
}

void Form3Test::bothSidesAreNeverDeleted() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 2);
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command5");
  Click(&dialog, "Command1");  // the second side goes
  QVERIFY(!platform::FileExists(f.tree.Path("b/s1.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("b/s2.txt")));
  Click(&dialog, "Command5");  // Delete All disabled it; reopen to go on
  QVERIFY(!Find<QPushButton>(&dialog, "Command5")->isEnabled());
  dialog.close();
  ui::Form3 again(f.module, f.main);
  again.setMessageBox(f.messages);
  Click(&again, "Command5");
  QCOMPARE(BoxText(&again, "Text1").toStdString(), f.tree.Path("a/s2.txt"));
  Click(&again, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s2.txt")));
  QCOMPARE(f.messages.shown,
           (std::vector<std::string>{
               " Delete Same Files/Veltrane|Could not delete:\n" + f.tree.Path("a/s2.txt") + ": its counterpart " +
               f.tree.Path("b/s2.txt") + " is gone, so no copy would remain\n" + f.tree.Path("a/s1.txt") +
               ": its counterpart " + f.tree.Path("b/s1.txt") + " is gone, so no copy would remain"}));
}

void Form3Test::nameThatIsNotUtf8() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  const std::string name = "caf\xe9.txt";  // Latin-1, not UTF-8
  f.tree.Add({{"a/" + name, "x"}, {"b/" + name, "x"}, {"a/caf\xef\xbf\xbd.txt", "lookalike"}});
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/" + name)));
  QVERIFY(platform::FileExists(f.tree.Path("a/caf\xef\xbf\xbd.txt")));
  QVERIFY(f.messages.shown.empty());
}

void Form3Test::unwritableReportCopy() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 1);
  f.Run();
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Write && path == f.cache.ScratchPath("delete.txt") ? EROFS : 0;
  });
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QVERIFY(!platform::FileExists(f.cache.ScratchPath("delete.txt")));
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(f.messages.shown.empty());
}

void Form3Test::reportCopyReplacesWhatStandsAtItsName_data() {
  QTest::addColumn<QString>("entry");  // what stands at delete.txt in the cache folder
  QTest::newRow("a link to the user's file") << "link";
  QTest::newRow("a FIFO nobody reads") << "fifo";
  QTest::newRow("a folder") << "folder";
}

// The report copy goes to the cache folder as a new file renamed over its
// name: a link there is replaced, not written through; a FIFO neither
// blocks the dialog nor gets the report; a folder is left alone. The user's
// own delete.txt in the working folder is never touched.
void Form3Test::reportCopyReplacesWhatStandsAtItsName() {
  QFETCH(QString, entry);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 1);
  f.Run();
  folder.tree().Add({{"delete.txt", "the user's own"}, {"victim.txt", "keep me"}});
  std::filesystem::create_directories(f.cache.ScratchPath(""));
  const std::string scratch = f.cache.ScratchPath("delete.txt");
  if (entry == "link") std::filesystem::create_symlink(folder.Path("victim.txt"), scratch);
  if (entry == "fifo") QCOMPARE(::mkfifo(scratch.c_str(), 0644), 0);
  if (entry == "folder") std::filesystem::create_directory(scratch);
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  QCOMPARE(ReadFile(folder.Path("victim.txt")), std::string("keep me"));
  QCOMPARE(ReadFile(folder.Path("delete.txt")), std::string("the user's own"));
  if (entry == "folder")
    QVERIFY(std::filesystem::is_directory(scratch));
  else
    QCOMPARE(ReadFile(scratch), f.module.RunState.Report.Text() + "\r\n");
  QVERIFY(!std::filesystem::is_symlink(scratch));
}

void Form3Test::checkedAgainRightBeforeTheDelete_data() {
  QTest::addColumn<int>("row");
  for (std::size_t i = 0; i < LateChanges().size(); ++i) QTest::newRow(LateChanges()[i].name) << static_cast<int>(i);
}

// The run found the pairs the same; what changed since decides, right
// before each delete, whether the file may go.
void Form3Test::checkedAgainRightBeforeTheDelete() {
  QFETCH(int, row);
  const LateChange& change = LateChanges()[static_cast<std::size_t>(row)];
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/sub/x.txt", "same\n"}, {"b/sub/x.txt", "same\n"}, {"outside/x.txt", "same\n"}});
  if (change.withFrx) f.tree.Add({{"a/sub/m.frm", "f"}, {"b/sub/m.frm", "f"}});
  f.Run(true);
  change.then(f.tree);
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  if (change.secondSide) Click(&dialog, "Command5");
  Find<QCheckBox>(&dialog, "Check2")->setChecked(change.withFrx);
  Click(&dialog, "Command1");
  for (const std::string& kept : change.kept)
    QVERIFY2(std::filesystem::exists(std::filesystem::symlink_status(f.tree.Path(kept))), kept.c_str());
  // A ".frm" whose pair is untouched goes; only its companion is kept.
  if (change.withFrx) QVERIFY(!platform::FileExists(f.tree.Path("a/sub/m.frm")));
  QCOMPARE(f.messages.shown.size(), std::size_t(1));
  QVERIFY2(f.messages.shown[0].find(change.reason) != std::string::npos, f.messages.shown[0].c_str());
}

QTEST_MAIN(Form3Test)
#include "Form3Test.moc"
