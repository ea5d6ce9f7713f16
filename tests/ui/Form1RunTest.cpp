// Runs from the main window with the real engine on real folders: the
// report box, the locked inputs, Stop and its two-press rule, and closing
// the window in the middle of a run.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "Form1RunSupport.h"
#include "PosixCalls.h"
#include "SparseFile.h"
#include "TempTree.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "ui/main/ReportBox.h"

using namespace veltrane;
using uitest::AddSamePairs;
using uitest::DuringRun;
using uitest::Lines;
using uitest::RunFixture;

// Drives the main window's controls by object name against real folder trees, then checks the box
// text, the module's run state, the messages and the output file. A press of Command1 returns when
// the run is over, so whatever must happen in mid-run hangs on a timer that fires in the run's own
// event passes. Expected reports put the newest line first, and after a run the box has a pair
// count line above them. Several refusal tests also check that a file from before the run keeps
// its content. A slot ending in _data supplies the rows for the slot of the same name.
class Form1RunTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void wholeRun();
  void hiddenControlsAreRead();
  void inputsLockedDuringRun();
  void selectFile();
  void stopDuringRun();
  void twoPressRuleAfterCompletedRun();
  void modalDialogHoldsTheRun();
  void userEditIsKept();
  void closeDuringRun_data();
  void closeDuringRun();
  void outputNotWritable();
  void namesKeepTheirBytesInTheBox();
  void outputThatIsACompareFileIsRefused();
  void outputSwappedDuringTheRun();
  void patternWithASeparatorIsRefused();
  void folderWithoutSeparatorIsThatFolder();
  void missingPlaceIsNamedBeforeTheRun_data();
  void missingPlaceIsNamedBeforeTheRun();
  void longPairEndsPartWay_data();
  void longPairEndsPartWay();
};

// Puts several outcomes into one run: equal text, different text, a file without a partner, an
// empty folder and equal binary files in a subfolder. The empty folder gets a report line but is
// no pair, so five lines go with a count of 4.
void Form1RunTest::wholeRun() {
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "x\n"},
            {"new/a.txt", "x\n"},
            {"old/b.txt", "1\n"},
            {"new/b.txt", "2\n"},
            {"old/c.txt", "only here\n"},
            {"old/empty/", ""},
            {"new/empty/", ""},
            {"old/sub/d.bin", "\x01\x02"},
            {"new/sub/d.bin", "\x01\x02"}});
  RunFixture fixture;
  const std::string old = tree.Path("old/"), now = tree.Path("new/"), out = tree.Path("out.txt");
  // Written before the run so that the check at the end can tell replacing from appending: this
  // text must be gone from the file afterwards.
  tree.Add("out.txt", "stale details");
  fixture.SetPlaces(old, now, out);
  fixture.Find<QCheckBox>("Check4(3)")->setChecked(true);  // Sub Folder, hidden at level 1.0
  fixture.Press("Command1");

  // Read from the bottom up this is the order of the walk: a.txt, b.txt, c.txt, then the folders
  // empty and sub. A change in the walk's order shows up here as a failure.
  const std::string report = Lines({
      "  Same <" + tree.Path("old/sub/d.bin") + "> and <" + tree.Path("new/sub/d.bin") + ">",
      "No Files " + tree.Path("old/empty/"),
      "File2 Open Err.<" + old + "c.txt> and <" + now + "c.txt>",
      "Different <" + old + "b.txt> and <" + now + "b.txt>",
      "  Same <" + old + "a.txt> and <" + now + "a.txt>",
  });
  QCOMPARE(fixture.form->reportBoxText(), "Compare  4 pair files.\r\n" + report);
  QCOMPARE(fixture.Box()->DocumentText(), fixture.form->reportBoxText());
  // The count line belongs to the box; the module's report holds the five lines without it.
  QCOMPARE(fixture.module.RunState.Report.Text(), report);
  QCOMPARE(fixture.module.RunState.PairCount, 4LL);
  QVERIFY(fixture.InputsEnabled());
  QVERIFY(!fixture.form->isRunning());
  QVERIFY(fixture.messages.shown.empty());
  // The old output file went first; the engine wrote this run's details.
  const std::string details = testsupport::ReadFile(out);
  QVERIFY(details.find("stale details") == std::string::npos);
  QVERIFY(details.find(old + "b.txt") != std::string::npos);
}

// The two a.txt differ in the case of one letter, so "Same" proves that Ignore Case took effect
// although its control is hidden. The csv pair would raise the count to 2 if the pattern in Combo1
// were not read.
void Form1RunTest::hiddenControlsAreRead() {
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "A\n"}, {"new/a.txt", "a\n"}, {"old/skip.csv", "1"}, {"new/skip.csv", "1"}});
  RunFixture fixture;
  const std::string old = tree.Path("old/"), now = tree.Path("new/");
  fixture.SetPlaces(old, now, tree.Root());                // a folder: OutputFileName is appended
  fixture.Find<QCheckBox>("Check4(0)")->setChecked(true);  // Ignore Case
  fixture.Find<QCheckBox>("Check4(5)")->setChecked(true);  // Text Comp
  fixture.Find<QComboBox>("Combo1")->setEditText(QStringLiteral("*.txt"));
  fixture.Press("Command1");
  // The line ends in /tu here, while the runs without these two boxes checked give lines without a
  // suffix.
  QCOMPARE(fixture.form->reportBoxText(),
           "Compare  1 pair files.\r\n" + Lines({"  Same <" + old + "a.txt> and <" + now + "a.txt> /tu"}));
  QVERIFY(platform::FileExists(tree.Path("Def1.txt")));
}

void Form1RunTest::inputsLockedDuringRun() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 20);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  int checks = 0;
  {
    // A failing QVERIFY in this lambda returns from the lambda, not from the test; the failure is
    // still recorded. The inner block ends the timer before the checks after the run.
    DuringRun during([&] {
      // The timer does not know about runs, so a pass outside one must not be held to the rules
      // for locked inputs.
      if (!fixture.form->isRunning()) return;
      ++checks;
      QVERIFY(!fixture.InputsEnabled());
      // These must stay usable in mid-run: Command2 stops the run and Command4 leaves the program,
      // as other tests here do while pairs are being compared.
      for (const char* name : {"Command2", "Command4", "Check4(0)", "Combo1", "Text2", "Text3", "Text4"})
        QVERIFY2(fixture.Find<QWidget>(name)->isEnabled(), name);
      // Wherever events are processed the box shows the report exactly, or,
      // while a pair is compared, the progress text on top of it; the
      // document agrees with it.
      const std::string box = fixture.form->reportBoxText(), report = fixture.module.RunState.Report.Text();
      // rfind with position 0 tests for a prefix. The size test has to come before compare,
      // because box.size() - report.size() would wrap around if the box were the shorter one.
      // Together they say: progress text first, then the unchanged report as the tail.
      const bool progressOnTop = box.rfind("Compare ", 0) == 0 && box.size() > report.size() &&
                                 box.compare(box.size() - report.size(), report.size(), report) == 0;
      QVERIFY2(box == report || progressOnTop, box.c_str());
      QCOMPARE(fixture.Box()->DocumentText(), fixture.form->reportBoxText());
    });
    fixture.Press("Command1");
  }
  // Guards against a test that passes without looking: with 20 pairs, at least one event pass per
  // pair is expected.
  QVERIFY(checks >= 20);
  // The box must follow a growing report by partial changes; one full rendering during the 20
  // pairs already fails the test.
  QCOMPARE(fixture.Box()->WholeRenders(), 0);
  QVERIFY(fixture.InputsEnabled());
  QCOMPARE(fixture.module.RunState.PairCount, 20LL);
}

// With the first place empty no run starts, yet the old text in the box is cleared. That differs
// from a place that is filled in but does not exist, where missingPlaceIsNamedBeforeTheRun expects
// the text to stay.
void Form1RunTest::selectFile() {
  RunFixture fixture;
  fixture.Box()->setPlainText(QStringLiteral("left over"));
  fixture.SetPlaces("", "/somewhere/", "/tmp/x.txt");
  fixture.Press("Command1");
  QCOMPARE(fixture.messages.shown, std::vector<std::string>{"|Select File"});
  QCOMPARE(fixture.form->reportBoxText(), std::string());
  QVERIFY(fixture.InputsEnabled());
}

void Form1RunTest::stopDuringRun() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 30);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  {
    DuringRun during([&] {
      // Stop is pressed at the first pass that sees three lines. The StopRequested test keeps it
      // to one press, since several passes may see the same line count and a second press has a
      // meaning of its own.
      if (fixture.form->isRunning() && fixture.module.RunState.Report.LineCount() == 3 &&
          fixture.module.RunState.StopRequested == 0)
        fixture.Press("Command2");
    });
    fixture.Press("Command1");
  }
  // The pair under way when Stop came is the last one.
  QCOMPARE(fixture.module.RunState.PairCount, 3LL);
  const std::string report = fixture.module.RunState.Report.Text();
  QCOMPARE(fixture.form->reportBoxText(), "Compare  3 pair files.\r\n" + report);
  QVERIFY(fixture.InputsEnabled());
  // Pressed again after a stopped run: the box empties, the report stays.
  fixture.Press("Command2");
  QCOMPARE(fixture.form->reportBoxText(), std::string());
  QCOMPARE(fixture.module.RunState.StopRequested, 0);
  QCOMPARE(fixture.module.RunState.Report.Text(), report);
}

// After a run that ended by itself the first press of Command2 just sets StopRequested to 1 and
// leaves the box alone; the second one empties it. The module's report keeps its two lines through
// both presses.
void Form1RunTest::twoPressRuleAfterCompletedRun() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 2);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  fixture.Press("Command1");
  const std::string shown = fixture.form->reportBoxText();
  QVERIFY(shown.rfind("Compare  2 pair files.\r\n", 0) == 0);
  fixture.Press("Command2");
  QCOMPARE(fixture.form->reportBoxText(), shown);
  QCOMPARE(fixture.module.RunState.StopRequested, 1);
  fixture.Press("Command2");
  QCOMPARE(fixture.form->reportBoxText(), std::string());
  QCOMPARE(fixture.module.RunState.Report.LineCount(), std::size_t{2});
}

// The dialog is opened from within an event pass of the run, so the run waits further down the
// call stack until exec returns. The pair count must therefore be 3 both when the dialog opens and
// when it closes, and reach 10 afterwards.
void Form1RunTest::modalDialogHoldsTheRun() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 10);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  std::string seenByDialog;
  long long pairsWhenOpened = -1, pairsWhenClosing = -1;
  // Main opens the follow-up dialogs modally from these signals.
  connect(fixture.form.get(), &ui::Form1::deleteSameRequested, this, [&] {
    QDialog dialog(fixture.form.get());
    // Has to be scheduled before exec, which blocks; it then runs inside the dialog's own event
    // loop. With the dialog as context object it cannot fire after the dialog is gone.
    QTimer::singleShot(0, &dialog, [&] {
      pairsWhenOpened = fixture.module.RunState.PairCount;
      seenByDialog = fixture.form->reportBoxText();
      // Gives the run several sync intervals in which it could wrongly go on, so that equal counts
      // before and after mean something.
      QTest::qWait(3 * ui::ReportBox::kSyncIntervalMs);
      pairsWhenClosing = fixture.module.RunState.PairCount;
      dialog.reject();
    });
    dialog.exec();
  });
  {
    DuringRun during([&] {
      // pairsWhenOpened turns from -1 to 3 in the dialog. Without that test a later pass that
      // still sees three lines would open a second dialog.
      if (fixture.form->isRunning() && fixture.module.RunState.Report.LineCount() == 3 && pairsWhenOpened < 0)
        fixture.Press("Command3");
    });
    fixture.Press("Command1");
  }
  QCOMPARE(pairsWhenOpened, 3LL);
  QCOMPARE(pairsWhenClosing, 3LL);
  std::string firstThree;
  // The condition lowers i before the body uses it, so i is 2, 1, 0: the third line first, as in
  // the box. By now the report has ten lines, but counting from the oldest still finds the first
  // three.
  for (std::size_t i = 3; i-- > 0;) firstThree += fixture.module.RunState.Report.Oldest(i).text + "\r\n";
  QCOMPARE(seenByDialog, firstThree);
  QCOMPARE(fixture.module.RunState.PairCount, 10LL);
}

void Form1RunTest::userEditIsKept() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 2);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  fixture.Press("Command1");
  const std::string before = fixture.form->reportBoxText();
  ui::ReportBox* box = fixture.Box();
  box->setFocus();
  // Typing goes in at the text cursor, so it is moved to the start to make the expected text
  // simply "note " plus the old content.
  box->moveCursor(QTextCursor::Start);
  QTest::keyClicks(box, QStringLiteral("note "));
  QCOMPARE(fixture.form->reportBoxText(), "note " + before);
  // The next run starts from an empty box again.
  fixture.Press("Command1");
  QCOMPARE(fixture.form->reportBoxText(), before);
}

void Form1RunTest::closeDuringRun_data() {
  QTest::addColumn<bool>("byExit");
  QTest::newRow("close box") << false;
  QTest::newRow("Exit button") << true;
}

// Asking to close in mid-run acts as a stop first: the window is still visible right after the
// request and goes away once the run has ended. Both ways of closing must leave a report of two
// pairs.
void Form1RunTest::closeDuringRun() {
  QFETCH(bool, byExit);
  testsupport::TempTree tree;
  AddSamePairs(tree, 30);
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  int followUpsClosed = 0;
  connect(fixture.form.get(), &ui::Form1::closeFollowUpDialogsRequested, this, [&] { ++followUpsClosed; });
  bool stillOpenAfterRequest = false;
  {
    DuringRun during([&] {
      // Acts once, at two lines. After the request StopRequested is no longer 0, so later passes
      // return here and do not close again.
      if (!fixture.form->isRunning() || fixture.module.RunState.Report.LineCount() != 2 ||
          fixture.module.RunState.StopRequested != 0)
        return;
      if (byExit)
        fixture.Press("Command4");
      else
        fixture.form->close();
      // Read at once, while the run is still on the call stack; after Command1 returns it would be
      // too late to see that the window stayed open.
      stillOpenAfterRequest = fixture.form->isVisible();
    });
    fixture.Press("Command1");
  }
  QVERIFY(stillOpenAfterRequest);
  QCOMPARE(fixture.module.RunState.PairCount, 2LL);
  QCOMPARE(fixture.form->reportBoxText(), "Compare  2 pair files.\r\n" + fixture.module.RunState.Report.Text());
  QVERIFY(!fixture.form->isVisible());
  QVERIFY(!fixture.form->isRunning());
  // The Exit button asks for the follow-up dialogs to be closed, exactly once; the window's close
  // box does not send that signal.
  QCOMPARE(followUpsClosed, byExit ? 1 : 0);
  // Every pair in the report has its account in the output file.
  const std::string details = testsupport::ReadFile(tree.Path("out.txt"));
  for (std::size_t i = 0; i < fixture.module.RunState.Report.LineCount(); ++i)
    QVERIFY(details.find(fixture.module.RunState.Report.Oldest(i).path1) != std::string::npos);
}

// The folder "missing" does not exist, so the output file cannot be created. The run is not
// refused for that: both pairs are compared, and a single message afterwards gives the number of
// pairs whose details were lost.
void Form1RunTest::outputNotWritable() {
  testsupport::TempTree tree;
  AddSamePairs(tree, 2);
  RunFixture fixture;
  const std::string out = tree.Path("missing/out.txt");
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), out);
  fixture.Press("Command1");
  QCOMPARE(fixture.module.RunState.PairCount, 2LL);
  QCOMPARE(fixture.messages.shown,
           std::vector<std::string>{
               " Compare/Veltrane|The details of 2 pairs could not be written to the output file " + out + "."});
}

void Form1RunTest::namesKeepTheirBytesInTheBox() {
  // The command line and the output file quote a name that holds a line
  // break; the report box shows the report's own text, the name's bytes.
  if (testsupport::kOnWindows) QSKIP("Windows names hold no line break");
  testsupport::TempTree tree;
  const std::string name = "x\ny.txt";
  tree.Add({{"old/" + name, "1\n"}, {"new/" + name, "2\n"}});
  RunFixture fixture;
  const std::string old = tree.Path("old/"), now = tree.Path("new/");
  fixture.SetPlaces(old, now, tree.Path("out.txt"));
  fixture.Press("Command1");
  QCOMPARE(fixture.form->reportBoxText(),
           "Compare  1 pair files.\r\n" + Lines({"Different <" + old + name + "> and <" + now + name + ">"}));
  // In the C++ literal \\n is a backslash and the letter n, so the output file keeps the name on
  // one line in quotes, whereas the box text above has the real line break.
  QVERIFY(testsupport::ReadFile(tree.Path("out.txt")).find("--- \"" + old + "x\\ny.txt\"\n") != std::string::npos);
}

// A run replaces the old output file, which here would destroy one side of the comparison. So the
// refusal has to come before anything is written, and the file must still read "x\n".
void Form1RunTest::outputThatIsACompareFileIsRefused() {
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "x\n"}, {"new/a.txt", "y\n"}});
  RunFixture fixture;
  const std::string first = tree.Path("old/a.txt");
  fixture.SetPlaces(first, tree.Path("new/a.txt"), first);
  fixture.Press("Command1");
  QCOMPARE(fixture.messages.shown, std::vector<std::string>{"|The output file " + first + " is the compared file " +
                                                            first + ". Choose another output file."});
  QCOMPARE(testsupport::ReadFile(first), std::string("x\n"));
  QCOMPARE(fixture.module.RunState.PairCount, 0LL);
  QVERIFY(fixture.InputsEnabled());
}

void Form1RunTest::outputSwappedDuringTheRun() {
  // A link put in the output file's place in the middle of a run gets none
  // of its records, and one box tells the user after the run.
  if (testsupport::kOnWindows) QSKIP("Windows holds the output file open against renames: nothing takes its place");
  testsupport::TempTree tree;
  AddSamePairs(tree, 40);
  tree.Add("victim.txt", "victim\n");
  RunFixture fixture;
  const std::string out = tree.Path("out.txt");
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), out);
  bool swapped = false;
  DuringRun swap([&] {
    // Waits for ten pairs so that the output file is in use, with up to 30 pairs still to come
    // whose records could go astray. The flag keeps later passes from swapping again.
    if (swapped || fixture.module.RunState.PairCount < 10) return;
    swapped = true;
    // Made under another name first, because create_symlink fails on an existing name while rename
    // replaces it. The relative target still fits after the rename, as both names are in the same
    // folder.
    std::filesystem::create_symlink("victim.txt", tree.Path("link"));
    std::filesystem::rename(tree.Path("link"), out);
  });
  fixture.Press("Command1");
  QVERIFY(swapped);
  QCOMPARE(fixture.module.RunState.PairCount, 40LL);
  // The link now stands under the output file's name, so anything written by that name after the
  // swap would end up in victim.txt.
  QCOMPARE(testsupport::ReadFile(tree.Path("victim.txt")), std::string("victim\n"));
  QCOMPARE(fixture.messages.shown,
           std::vector<std::string>{" Compare/Veltrane|The output file " + out +
                                    " was moved or replaced during the run: the details of this run are not in the "
                                    "file of that name."});
}

void Form1RunTest::patternWithASeparatorIsRefused() {
  testsupport::TempTree tree;
  tree.Add({{"old/s/a.txt", "x\n"}, {"new/s/a.txt", "x\n"}, {"out.txt", "last run\n"}});
  RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  fixture.Find<QComboBox>("Combo1")->setCurrentText(QStringLiteral("s/*"));
  fixture.Press("Command1");
  QCOMPARE(fixture.messages.shown.size(), std::size_t{1});
  QVERIFY(fixture.messages.shown[0].find("s/* holds a folder separator") != std::string::npos);
  QCOMPARE(fixture.module.RunState.PairCount, 0LL);
  // wholeRun shows that a run discards the old output, so the surviving text proves that the
  // pattern was refused before that step.
  QCOMPARE(testsupport::ReadFile(tree.Path("out.txt")), std::string("last run\n"));
  QVERIFY(fixture.InputsEnabled());
}

void Form1RunTest::folderWithoutSeparatorIsThatFolder() {
  // As a drop gives it and as the command line takes it: the box gets the
  // separator and the folder's pairs are compared.
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "x\n"}, {"new/a.txt", "y\n"}});
  RunFixture fixture;
  std::string old = tree.Path("old/"), now = tree.Path("new/");
  // Takes off the trailing separator, so the window has to find out for itself that the place is a
  // folder.
  old.pop_back();
  now.pop_back();
  fixture.SetPlaces(old, now, tree.Path("out.txt"));
  fixture.Press("Command1");
  QCOMPARE(fixture.Find<QLineEdit>("Text1(0)")->text().toStdString(), tree.Path("old/"));
  QCOMPARE(fixture.Find<QLineEdit>("Text1(1)")->text().toStdString(), tree.Path("new/"));
  QCOMPARE(fixture.module.RunState.PairCount, 1LL);
  QVERIFY(fixture.messages.shown.empty());
}

// The temporary folder is not known when the rows are made, so {root} stands for it and the test
// fills it in. The rows cover a missing folder and a missing file as first place, and a missing
// folder as second.
void Form1RunTest::missingPlaceIsNamedBeforeTheRun_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<QString>("message");
  QTest::newRow("first missing") << "nothing/"
                                 << "new/"
                                 << "Compare File 1 {root}nothing/: there is no such file or folder";
  QTest::newRow("first file missing") << "gone.txt"
                                      << "new/"
                                      << "Compare File 1 {root}gone.txt: there is no such file or folder";
  QTest::newRow("second missing") << "old/"
                                  << "nowhere/"
                                  << "Compare File 2 {root}nowhere/: there is no such file or folder";
}

void Form1RunTest::missingPlaceIsNamedBeforeTheRun() {
  // Named in a box before the run, instead of a run of no pairs; the report
  // and the old output file stay as they were.
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QString, message);
  testsupport::TempTree tree;
  tree.Add({{"old/a.txt", "x\n"}, {"new/a.txt", "y\n"}, {"out.txt", "last run\n"}});
  RunFixture fixture;
  fixture.Box()->setPlainText(QStringLiteral("left over"));
  fixture.SetPlaces(tree.Path(first.toStdString()), tree.Path(second.toStdString()), tree.Path("out.txt"));
  fixture.Press("Command1");
  // indexOf counts QString characters and replace counts bytes; they agree because the text before
  // {root} is plain ASCII, 15 characters long. The 6 is the length of "{root}". Separators are
  // converted last, over the finished message, to match the platform's form.
  const std::string wanted =
      platform::NativeSeparators(message.toStdString().replace(message.indexOf("{root}"), 6, tree.Path("")));
  QCOMPARE(fixture.messages.shown, std::vector<std::string>{" Compare/Veltrane|" + wanted});
  QCOMPARE(fixture.form->reportBoxText(), std::string("left over"));
  QCOMPARE(testsupport::ReadFile(tree.Path("out.txt")), std::string("last run\n"));
  QVERIFY(fixture.InputsEnabled());
}

// The folder column chooses between giving the two files directly and reaching them through a walk
// of the subfolders; end chooses the control that breaks off the pair.
void Form1RunTest::longPairEndsPartWay_data() {
  QTest::addColumn<QString>("end");
  QTest::addColumn<bool>("folder");
  QTest::newRow("Stop, one file") << "Stop" << false;
  QTest::newRow("Stop, a subfolder") << "Stop" << true;
  QTest::newRow("Exit") << "Exit" << false;
  QTest::newRow("close box") << "close box" << false;
}

void Form1RunTest::longPairEndsPartWay() {
  // A pair of 8 GiB takes seconds. Meanwhile the window answers, repaints
  // and shows the pair under way; Stop (or closing the window) ends the
  // pair part-way, and the pair gets nothing: no line, no count, no record.
  QFETCH(QString, end);
  QFETCH(bool, folder);
  testsupport::TempTree tree;
  tree.Add({{"old/sub/", ""}, {"new/sub/", ""}});
  const std::string big1 = tree.Path("old/sub/big.bin"), big2 = tree.Path("new/sub/big.bin");
  // The shift is done in 64 bits: 8 << 30 is 8,589,934,592, more than a 32-bit int can hold.
  constexpr int64_t kLong = int64_t{8} << 30;
  if (!testsupport::MakeSparseFile(big1, kLong, "end\n") || !testsupport::MakeSparseFile(big2, kLong, "end\n"))
    QSKIP("the file system cannot hold sparse files of 8 GiB");
  RunFixture fixture;
  const std::string out = tree.Path("out.txt");
  if (folder) {
    fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), out);
    // big.bin lies below sub, so the walk reaches it only with Sub Folder checked.
    fixture.Find<QCheckBox>("Check4(3)")->setChecked(true);
  } else {
    fixture.SetPlaces(big1, big2, out);
  }
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));

  // Returning false lets each event go on to the window, so counting does not change how it
  // paints. The filter sits on the form itself and does not count the paints of its child widgets.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  fixture.form->installEventFilter(&counter);
  int ticks = 0, paintsBefore = 0, paintsDuringPair = 0, shownAt = 0;
  bool progressShown = false;
  QTimer ticker;
  // The run reaches the large pair after a walk whose time depends on the
  // machine's load (under Wine on a busy machine, more than two ticks): the
  // progress line is looked for on every tick until it shows, and the run
  // ended three ticks after it did (or after 500 ticks, to fail).
  connect(&ticker, &QTimer::timeout, this, [&] {
    if (!fixture.form->isRunning()) return;
    ++ticks;
    // The search starts at tick 2, so the earliest end is tick 5, three ticks later; the check for
    // at least 5 ticks after the run relies on this.
    if (!progressShown && ticks >= 2) {
      const std::string box = fixture.form->reportBoxText();
      progressShown = box.rfind("Compare ", 0) == 0 && box.find("big.bin") != std::string::npos;
      if (progressShown) {
        shownAt = ticks;
        // The count is taken before update(), which merely queues a paint event. A higher count
        // three ticks later means that the event was handled while the pair was still being
        // compared.
        paintsBefore = counter.paints;
        fixture.form->update();
      }
    }
    // Equality makes each condition true for one tick, so the button is not pressed again on the
    // next. If the progress line shows at tick 4, the run is ended at tick 7. At 20 ms a tick, 500
    // ticks are about ten seconds.
    if ((progressShown && ticks == shownAt + 3) || ticks == 500) {
      paintsDuringPair = counter.paints - paintsBefore;
      if (end == "Stop")
        fixture.Press("Command2");
      else if (end == "Exit")
        fixture.Press("Command4");
      else
        fixture.form->close();
    }
  });
  ticker.start(20);
  fixture.Press("Command1");
  ticker.stop();

  QVERIFY2(ticks >= 5, "the window's timer fired during the pair");
  QVERIFY(progressShown);
  QVERIFY2(paintsDuringPair > 0, "the window repainted during the pair");
  QVERIFY(!fixture.form->isRunning());
  // The progress text naming big.bin has to be gone, and the broken-off pair must not be counted.
  QCOMPARE(fixture.form->reportBoxText(), std::string("Compare  0 pair files.\r\n"));
  QCOMPARE(fixture.module.RunState.PairCount, 0LL);
  QCOMPARE(fixture.module.RunState.Report.LineCount(), std::size_t{0});
  QCOMPARE(testsupport::ReadFile(out), std::string());
  // Stop leaves the window open, while Exit and the close box take it away once the run has ended.
  QCOMPARE(fixture.form->isVisible(), end == "Stop");
  QVERIFY(fixture.messages.shown.empty());
}

QTEST_MAIN(Form1RunTest)
#include "Form1RunTest.moc"
