// What only the Delete Same Files dialog does, or is tested for, after real
// runs on temporary trees, on the offscreen platform: Folder Change and the
// second side, the rule that both sides of a pair never go, and the report
// copy. What it shares with Delete Non Exist Files is in DeleteDialogTest.cpp.
#include <sys/stat.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>

#include "DeleteDialogTestSupport.h"
#include "FollowUpTestSupport.h"
#include "PosixCalls.h"
#include "ui/dialogs/Form3.h"

using namespace veltrane;
using testsupport::ReadFile;
using uitest::AddSamePairs;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

// A typical test builds two small sides, a/ and b/, in a temporary tree, runs a real comparison
// and opens Form3 on the report left in f.module. The dialog walks that report from its last pair
// to its first: Command2 deletes the file shown in Text1, Command1 goes through the files of the
// chosen side in one sweep, and Command5 switches sides through f.module.SecondSide. The side is
// kept in the module, so it outlasts a dialog, and a test that reopens one has to count on it.
class Form3Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }
  // A failed check returns from its test at once, so the hook is taken off here and not at the end
  // of the test. The hook set in unwritableReportCopy refers to that test's fixture and must not
  // outlive it into the next test.
  void cleanup() { platform::SetFaultHook({}); }

  void folderChangeTwice();
  void reopenedDialogKeepsTheSide();
  void openedDuringARun();
  void aFolderComparedWithItselfKeepsEverything();
  void bothSidesAreNeverDeleted();
  void nameThatIsNotUtf8();
  void unwritableReportCopy();
  void reportCopyReplacesWhatStandsAtItsName_data();
  void reportCopyReplacesWhatStandsAtItsName();
};

// Each Command5 starts the walk again at the last pair, whatever was done before it. After
// a/s2.txt is deleted, the first switch shows b/s2.txt and the second lands on a/s1.txt.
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
  // From the top again: the deleted file is gone, so it is passed over.
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  // Command3 must leave the shown file on disk, unlike Command2.
  Click(&dialog, "Command3");
  QVERIFY(platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("b/s2.txt")));
  QVERIFY(f.Told().empty());
}

// The inner block destroys the first dialog before the second is built, so the side can only have
// come through f.module.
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
  // Check2 does not follow the kept side: it starts unchecked although Text1 already shows a file
  // from b/.
  QVERIFY(!Find<QCheckBox>(&reopened, "Check2")->isChecked());
}

void Form3Test::openedDuringARun() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 4);  // walk: d, m, s1, s2, s3, s4
  std::vector<std::string> seen;
  std::size_t pairsWhenOpen = 0;
  bool opened = false;
  // Called from inside the run, so the run stands still until this returns. At four lines the
  // report covers d, m, s1 and s2, which leaves two pairs to offer. The opened flag keeps later
  // events from opening a second dialog.
  f.run.host.onEvents = [&](int) {
    if (opened || f.module.RunState.Report.LineCount() != 4) return;
    opened = true;
    pairsWhenOpen = f.module.RunState.Report.LineCount();
    ui::Form3 dialog(f.module, f.main);
    dialog.setMessageBox(f.messages);
    // Queued before exec(), so it runs inside the dialog's own event loop. Without the close() at
    // its end, exec() would not return and the run could not go on.
    QTimer::singleShot(0, &dialog, [&] {
      std::string candidate = BoxText(&dialog, "Text1").toStdString();
      // A text that is empty or starts with a blank is no path and ends the walk. Otherwise
      // InputFileName moves on to the next candidate and returns it.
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
  // A failed check inside the callback leaves only the callback. This one, made after the run,
  // also proves that the dialog was opened at all, since pairsWhenOpen starts at 0.
  QCOMPARE(pairsWhenOpen, std::size_t(4));
  QCOMPARE(seen, (std::vector<std::string>{f.tree.Path("a/s2.txt"), f.tree.Path("a/s1.txt")}));
  // s3 and s4 add the last two lines once the dialog is closed, so opening it did not cut the run
  // short.
  QCOMPARE(f.module.RunState.Report.LineCount(), std::size_t(6));
}

void Form3Test::aFolderComparedWithItselfKeepsEverything() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  f.tree.Add({{"a/one.txt", "1"}, {"a/two.txt", "2"}});
  // With a/ on both sides, each file is paired with itself, and deleting one side would delete the
  // only copy.
  f.run.Run(f.tree.Path("a/"), f.tree.Path("a/"), f.tree.Path("out.txt"));
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/one.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/two.txt")));
  // Both refusals are gathered into one message, not one box per file.
  QCOMPARE(f.Told().size(), std::size_t(1));
  QVERIFY(f.Told()[0].find(f.tree.Path("a/two.txt") + ": it is the very file") != std::string::npos);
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
  // SecondSide is still 1 from the closed dialog, so this click leads back to a/, not to b/.
  Click(&again, "Command5");
  QCOMPARE(BoxText(&again, "Text1").toStdString(), f.tree.Path("a/s2.txt"));
  Click(&again, "Command1");
  QVERIFY(platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s2.txt")));
  // The list runs in walking order, s2 before s1, and each line names the missing counterpart that
  // made the dialog keep the file.
  QCOMPARE(f.Told(),
           (std::vector<std::string>{
               " Delete Same Files/Veltrane|Could not delete:\n" + f.tree.Path("a/s2.txt") + ": its counterpart " +
               f.tree.Path("b/s2.txt") + " is gone, so no copy would remain\n" + f.tree.Path("a/s1.txt") +
               ": its counterpart " + f.tree.Path("b/s1.txt") + " is gone, so no copy would remain"}));
}

void Form3Test::nameThatIsNotUtf8() {
  if (testsupport::kOnWindows) QSKIP("Windows names are UTF-16: bytes that are not UTF-8 name nothing there");
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  const std::string name = "caf\xe9.txt";  // Latin-1, not UTF-8
  // A path that went through a lossy text conversion would have its byte E9 turned into U+FFFD,
  // which is EF BF BD in UTF-8. The lookalike bears exactly that name, so such a mistake would hit
  // a real file and show up here.
  f.tree.Add({{"a/" + name, "x"}, {"b/" + name, "x"}, {"a/caf\xef\xbf\xbd.txt", "lookalike"}});
  f.Run();
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/" + name)));
  QVERIFY(platform::FileExists(f.tree.Path("a/caf\xef\xbf\xbd.txt")));
  QVERIFY(f.Told().empty());
}

void Form3Test::unwritableReportCopy() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 1);
  f.Run();
  // Set after the run and before the dialog, so only the dialog's report copy meets the error.
  // Returning 0 lets other operations through, including the deletion below.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Write && path == f.cache.ScratchPath("delete.txt") ? EROFS : 0;
  });
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  // The constructor tries to write the copy. Its failure is silent, and the dialog works on from
  // the report in memory.
  QVERIFY(!platform::FileExists(f.cache.ScratchPath("delete.txt")));
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  Click(&dialog, "Command2");
  QVERIFY(!platform::FileExists(f.tree.Path("a/s1.txt")));
  QVERIFY(f.Told().empty());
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
  if (entry == "fifo" && testsupport::kOnWindows) QSKIP("Windows has no FIFOs");
  if (entry == "link" && !testsupport::SymbolicLinksWork())
    QSKIP("symbolic links cannot be made here (Wine makes none)");
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddSamePairs(f.tree, 1);
  f.Run();
  folder.tree().Add({{"delete.txt", "the user's own"}, {"victim.txt", "keep me"}});
  // The cache folder has to exist before an entry can be planted in it.
  std::filesystem::create_directories(f.cache.ScratchPath(""));
  const std::string scratch = f.cache.ScratchPath("delete.txt");
  if (entry == "link") std::filesystem::create_symlink(folder.Path("victim.txt"), scratch);
  // Opening a FIFO for writing blocks until someone reads it, so a dialog that wrote straight to
  // this name would hang here.
  if (entry == "fifo") QCOMPARE(::mkfifo(scratch.c_str(), 0644), 0);
  if (entry == "folder") std::filesystem::create_directory(scratch);
  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s1.txt"));
  QCOMPARE(ReadFile(folder.Path("victim.txt")), std::string("keep me"));
  QCOMPARE(ReadFile(folder.Path("delete.txt")), std::string("the user's own"));
  // The folder must survive as a folder. In the other cases a regular file has taken the name,
  // holding the report text and one more line end.
  if (entry == "folder")
    QVERIFY(std::filesystem::is_directory(scratch));
  else
    QCOMPARE(ReadFile(scratch), f.module.RunState.Report.Text() + "\r\n");
  QVERIFY(!std::filesystem::is_symlink(scratch));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(Form3Test)
#include "Form3Test.moc"
