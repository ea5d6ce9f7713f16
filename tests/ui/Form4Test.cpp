// The Delete Non Exist Files dialog after real runs on temporary trees, on
// the offscreen platform.
#include <sys/stat.h>
#include <sys/types.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "DeleteDialogTestSupport.h"
#include "FollowUpTestSupport.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"

using namespace veltrane;
using testsupport::ReadFile;
using uitest::AddMissingPairs;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

namespace {

// What happens to the tree after the run and before Delete All, what must
// still be there afterwards, and the refusal that must be listed.
struct LateChange {
  const char* name;
  bool withFrx;
  std::function<void(testsupport::TempTree&)> then;  // after the run
  std::vector<std::string> kept;
  std::string reason;  // a piece of the one refusal listed
};

const std::vector<LateChange>& LateChanges() {
  static const std::vector<LateChange> cases = {
      {"first-side folder turned into a link",
       false,
       [](auto& t) {
         std::filesystem::rename(t.Path("a/sub"), t.Path("a/sub.moved"));
         std::filesystem::create_directory_symlink(t.Path("outside"), t.Path("a/sub"));
       },
       {"outside/y.txt", "a/sub.moved/y.txt"},
       "a folder on its way from"},
      {"counterpart appeared", false, [](auto& t) { t.Add("b/sub/y.txt", "late"); }, {"a/sub/y.txt"}, "exists now"},
      {"counterpart is there but cannot be opened",
       false,
       [](auto& t) { ::mkfifo(t.Path("b/sub/y.txt").c_str(), 0644); },
       {"a/sub/y.txt"},
       "exists now"},
      {"counterpart's folder cannot be searched",
       false,
       [](auto& t) {
         std::filesystem::remove_all(t.Path("b/sub"));
         ::symlink("loop", t.Path("b/sub").c_str());
         ::symlink("sub", t.Path("b/loop").c_str());
       },
       {"a/sub/y.txt"},
       "it cannot be told whether its counterpart"},
      {"write-protected",
       false,
       [](auto& t) { ::chmod(t.Path("a/sub/y.txt").c_str(), 0444); },
       {"a/sub/y.txt"},
       "it is write-protected"},
      {"companion has a counterpart",
       true,
       [](auto& t) {
         t.Add({{"a/sub/m.frx", "x"}, {"b/sub/m.frx", "x"}});
       },
       {"a/sub/m.frx", "b/sub/m.frx"},
       "exists now"},
  };
  return cases;
}

bool ActionsEnabled(const QWidget* d, bool enabled) {
  for (const char* name : {"Command1", "Command2", "Command3"})
    if (Find<QPushButton>(d, name)->isEnabled() != enabled) return false;
  return true;
}

}  // namespace

class Form4Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }
  void cleanup() { platform::SetFaultHook({}); }

  void controls_data();
  void controls();
  void windowAndTabOrder();
  void candidatesAreFile2LinesInReportOrder();
  void buttonStates_data();
  void buttonStates();
  void emptyReportFocusesClose();
  void frxRuleAndTypedCandidate();
  void deleteAllAfterTwoSkips();
  void secondSideHasNoEffect();
  void hostileNames();
  void refusedDeleteIsListedOnce();
  void checkedAgainRightBeforeTheDelete_data();
  void checkedAgainRightBeforeTheDelete();
};

void Form4Test::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<double>("points");
  QTest::newRow("Frame1(0)") << "Frame1(0)"
                             << "" << QRect(60, -60, 8715, 555) << 0.0;
  QTest::newRow("Label1(0)") << "Label1(0)"
                             << "Delete" << QRect(60, 210, 930, 225) << 11.25;
  QTest::newRow("Text1") << "Text1"
                         << "" << QRect(1110, 180, 7455, 285) << 9.75;
  QTest::newRow("Command1") << "Command1"
                            << "Delete All" << QRect(60, 600, 1515, 495) << 11.25;
  QTest::newRow("Command2") << "Command2"
                            << "Delete 1 File" << QRect(1770, 600, 1515, 495) << 11.25;
  QTest::newRow("Command3") << "Command3"
                            << "Skip" << QRect(3500, 600, 1515, 495) << 11.25;
  QTest::newRow("Check2") << "Check2"
                          << "" << QRect(5265, 735, 225, 225) << 0.0;
  QTest::newRow("Label2(2)") << "Label2(2)"
                             << " with  *.frx" << QRect(5535, 705, 1200, 285) << 11.25;
  QTest::newRow("Command4") << "Command4"
                            << "Close" << QRect(7110, 600, 1515, 495) << 11.25;
}

void Form4Test::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(double, points);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  ui::Form4 dialog(f.module, f.main);
  auto* control = dialog.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  // A caption may be set smaller to fit its place; a box keeps the size.
  if (points > 0 && qobject_cast<QLineEdit*>(control)) QCOMPARE(control->font().pointSizeF(), points);
  if (points > 0) QVERIFY(control->font().pointSizeF() <= points);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), name == "Label1(0)");
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  if (auto* check = qobject_cast<QCheckBox*>(control)) QVERIFY(check->text().isEmpty() && !check->isChecked());
}

void Form4Test::windowAndTabOrder() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  ui::Form4 dialog(f.module, f.main);
  QCOMPARE(dialog.windowTitle(), QString("Delete Non Exist Files"));
  QCOMPARE(dialog.size(), QSize(ui::TwipsToPixels(8850), ui::TwipsToPixels(1155)));
  QCOMPARE(dialog.pos(), f.main.frame.topLeft() + QPoint(10, 90));
  QVERIFY(dialog.findChild<QWidget*>("Command5") == nullptr);
  QCOMPARE(uitest::FocusChain(Find<QPushButton>(&dialog, "Command1")),
           QStringList({"Command1", "Command2", "Command3", "Command4", "Text1", "Check2"}));
}

void Form4Test::candidatesAreFile2LinesInReportOrder() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, 2);
  f.Run();
  ui::Form4 dialog(f.module, f.main);
  QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/m2.txt"));
  QCOMPARE(dialog.InputFileName(), f.tree.Path("a/m1.txt"));
  QCOMPARE(dialog.InputFileName(), std::string());
  QCOMPARE(BoxText(&dialog, "Text1"), QString(" No Non-Exist File!!"));
}

void Form4Test::buttonStates_data() {
  QTest::addColumn<int>("missingPairs");
  QTest::addColumn<QString>("action");
  QTest::addColumn<bool>("actionsEnabled");
  QTest::newRow("opening, a candidate") << 2 << "" << true;
  QTest::newRow("opening, no candidate") << 0 << "" << false;
  QTest::newRow("Delete 1 File, next found") << 2 << "Command2" << true;
  QTest::newRow("Delete 1 File, no next") << 1 << "Command2" << false;
  QTest::newRow("Delete All") << 2 << "Command1" << false;
  QTest::newRow("Skip, next found") << 2 << "Command3" << true;
  QTest::newRow("Skip, no next") << 1 << "Command3" << false;
}

void Form4Test::buttonStates() {
  QFETCH(int, missingPairs);
  QFETCH(QString, action);
  QFETCH(bool, actionsEnabled);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, missingPairs);
  f.Run();
  ui::Form4 dialog(f.module, f.main);
  if (!action.isEmpty()) Click(&dialog, action.toLatin1().constData());
  QVERIFY(ActionsEnabled(&dialog, actionsEnabled));
  QVERIFY(Find<QPushButton>(&dialog, "Command4")->isEnabled());
}

void Form4Test::emptyReportFocusesClose() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, 0);  // a run without File2 lines opens like no run
  f.Run();
  ui::Form4 dialog(f.module, f.main);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCOMPARE(BoxText(&dialog, "Text1"), QString(" No Non-Exist File!!"));
  QVERIFY(ActionsEnabled(&dialog, false));
  QCOMPARE(dialog.focusWidget(), Find<QPushButton>(&dialog, "Command4"));
}

void Form4Test::frxRuleAndTypedCandidate() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/Main.frm", "f"},
              {"a/Up.FRM", "F"},
              {"a/t.txt", "t"},
              {"b/Up.frx", "x"},
              {"a/other.txt", "o"},
              {"b/other.txt", "o"}});
  f.Run();  // File2 lines, newest first: t.txt, Up.FRM, Main.frm
  // The companions come beside the candidates after the run.
  f.tree.Add({{"a/Main.frx", "x"}, {"a/Up.frx", "x"}});
  ui::Form4 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/t.txt"));
  // A typed path is what gets deleted.
  Find<QLineEdit>(&dialog, "Text1")->setText(QString::fromStdString(f.tree.Path("a/other.txt")));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/other.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/t.txt")));
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/Up.FRM"));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/Up.FRM")));
  QVERIFY(platform::FileExists(f.tree.Path("a/Up.frx")));
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/Main.frm"));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/Main.frm")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/Main.frx")));
  QVERIFY(f.messages.shown.empty());
}

void Form4Test::deleteAllAfterTwoSkips() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, 4);
  f.Run();
  ui::Form4 dialog(f.module, f.main);
  Click(&dialog, "Command3");
  Click(&dialog, "Command3");
  Click(&dialog, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/m4.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/m3.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/m2.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("a/m1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/d.txt")));
}

void Form4Test::secondSideHasNoEffect() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, 1);
  f.Run();
  {
    ui::Form3 same(f.module, f.main);
    Click(&same, "Command5");
  }
  QCOMPARE(f.module.SecondSide, 1);
  ui::Form4 dialog(f.module, f.main);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/m1.txt"));
  QCOMPARE(f.module.SecondSide, 1);
}

void Form4Test::hostileNames() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/x> and <y", "h"},
              {"a/x", "sibling"},
              {"a/q,r.txt", "c"},
              {"a/q", "sibling"},
              {"a/n\nx", "n"},
              {"a/n", "sibling"},
              {"b/keep.txt", "k"}});
  // Only the hostile names are missing on the second side.
  f.tree.Add({{"b/x", "sibling"}, {"b/q", "sibling"}, {"b/n", "sibling"}});
  f.Run();
  ui::Form4 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  for (const char* gone : {"a/x> and <y", "a/q,r.txt", "a/n\nx"})
    QVERIFY2(!platform::FileExists(f.tree.Path(gone)), gone);
  for (const char* kept : {"a/x", "a/q", "a/n", "b/x", "b/q", "b/n"})
    QVERIFY2(platform::FileExists(f.tree.Path(kept)), kept);
  QVERIFY(f.messages.shown.empty());
}

void Form4Test::refusedDeleteIsListedOnce() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/m.frm", "f"}, {"a/n.txt", "n"}});
  f.Run();                     // File2 lines: n.txt, m.frm
  f.tree.Add("a/m.frx", "x");  // a companion, no candidate
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Delete && (path == f.tree.Path("a/n.txt") || path == f.tree.Path("a/m.frx")) ? EPERM
                                                                                                                : 0;
  });
  ui::Form4 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);
  Click(&dialog, "Command1");
  QVERIFY(!platform::FileExists(f.tree.Path("a/m.frm")));
  QCOMPARE(f.messages.shown, (std::vector<std::string>{" Delete Non Exist Files/Veltrane|Could not delete:\n" +
                                                       f.tree.Path("a/n.txt") + ": Operation not permitted\n" +
                                                       f.tree.Path("a/m.frx") + ": Operation not permitted"}));
}

void Form4Test::checkedAgainRightBeforeTheDelete_data() {
  QTest::addColumn<int>("row");
  for (std::size_t i = 0; i < LateChanges().size(); ++i) QTest::newRow(LateChanges()[i].name) << static_cast<int>(i);
}

// The run found no counterpart; what changed since decides, right before
// each delete, whether the file may go.
void Form4Test::checkedAgainRightBeforeTheDelete() {
  QFETCH(int, row);
  const LateChange& change = LateChanges()[static_cast<std::size_t>(row)];
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/sub/y.txt", "only here"}, {"b/sub/", ""}, {"outside/y.txt", "never compared"}});
  if (change.withFrx) f.tree.Add("a/sub/m.frm", "f");
  f.Run(true);
  change.then(f.tree);
  ui::Form4 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(change.withFrx);
  Click(&dialog, "Command1");
  for (const std::string& kept : change.kept)
    QVERIFY2(std::filesystem::exists(std::filesystem::symlink_status(f.tree.Path(kept))), kept.c_str());
  // The ".frm" itself has no counterpart and goes; only its companion is kept.
  if (change.withFrx) QVERIFY(!platform::FileExists(f.tree.Path("a/sub/m.frm")));
  QCOMPARE(f.messages.shown.size(), std::size_t(1));
  QVERIFY2(f.messages.shown[0].find(change.reason) != std::string::npos, f.messages.shown[0].c_str());
}

QTEST_MAIN(Form4Test)
#include "Form4Test.moc"
