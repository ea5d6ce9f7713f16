// The Copy Different File dialog after real runs on temporary trees, on the
// offscreen platform.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <set>

#include "FollowUpTestSupport.h"
#include "PosixCalls.h"
#include "platform/Path.h"
#include "ui/common/PathBox.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/Form2.h"

using namespace veltrane;
using testsupport::ReadFile;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

namespace {

// Two different pairs, a same pair and a file missing on the second side.
void AddMixedTree(testsupport::TempTree& tree) {
  // The .frx pair holds the same bytes "ax" on both sides, so a copied d2.frx can come only from
  // being the companion of d2.frm, not from being a different file itself. m.txt stands for the
  // file missing on the second side, s.txt for the same pair.
  tree.Add({{"a/d1.txt", "a1"},
            {"b/d1.txt", "b1"},
            {"a/d2.frm", "a2"},
            {"b/d2.frm", "b2"},
            {"a/d2.frx", "ax"},
            {"b/d2.frx", "ax"},
            {"a/m.txt", "am"},
            {"a/s.txt", "s"},
            {"b/s.txt", "s"}});
}

}  // namespace

// Qt Test runs the private slots in the order of declaration. Each test builds its own RunFixture
// and dialog, so the slots don't lean on one another. What they do share is the process: the fault
// hook and the application's override cursor.
class Form2Test : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, when the application object exists but no
  // dialog does.
  void initTestCase() { uitest::SetUpApplication(); }
  // Runs after each test function and each data row, also when a check failed. A failing QCOMPARE
  // returns from the test at once, so a reset at a test's own end would be skipped, and the hook
  // would keep references to locals that are gone.
  void cleanup() { platform::SetFaultHook({}); }

  // A slot named like a test with _data added fills the table for that test, which then runs once
  // per row. Renaming one of the two breaks the pairing.
  void controls_data();
  void controls();
  void windowTabOrderAndFocus();
  void baseFolder_data();
  void baseFolder();
  void copiesTheDifferentFirstFiles();
  void openErrFilesAndFrx();
  void existingDestinationKeepsTheUsersFiles();
  void destinationWithoutParent();
  void sameNamesFromSubfolders();
  void keepFolders();
  void typedAndEmptiedReportBox();
  void dropOnTheDestination();
  void hostileNames();
  void refusedCopyIsListedOnce();
  void emptyAndRelativeDestinations();
  void unwritableTempFile();
  void openedDuringARun();
  void reportCopyStaysOutOfTheComparedFolder();
  void destinationInTheFirstPlace_data();
  void destinationInTheFirstPlace();
};

void Form2Test::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("rightAligned");
  // The negative y puts the frame's top edge above its parent's top. The frame ends at -60 + 555 =
  // 495 twips.
  QTest::newRow("Frame1(0)") << "Frame1(0)"
                             << "" << QRect(60, -60, 8715, 555) << 0.0 << false;
  QTest::newRow("Label1(0)") << "Label1(0)"
                             << "Destination Folder" << QRect(60, 210, 1785, 225) << 11.25 << true;
  QTest::newRow("Text1(0)") << "Text1(0)"
                            << "" << QRect(1920, 180, 6645, 285) << 9.75 << false;
  // The caption is compared exactly, so the doubled blanks around "and" and the blank at the end
  // count.
  QTest::newRow("Label2(0)") << "Label2(0)"
                             << "Create destination folder  and  Copy Different Files and "
                             << QRect(180, 600, 5475, 285) << 11.25 << true;
  // The check boxes carry no text of their own; the label beside each one does. This box ends at
  // 5820 + 225 = 6045 twips, and its label Label2(1) starts at 6090.
  QTest::newRow("Check1") << "Check1"
                          << "" << QRect(5820, 630, 225, 225) << 0.0 << false;
  QTest::newRow("Label2(1)") << "Label2(1)"
                             << "Open Err. Files" << QRect(6090, 600, 1785, 285) << 11.25 << false;
  QTest::newRow("Command1") << "Command1"
                            << "Copy" << QRect(60, 990, 1665, 495) << 11.25 << false;
  QTest::newRow("Check2") << "Check2"
                          << "" << QRect(4515, 1020, 225, 225) << 0.0 << false;
  QTest::newRow("Label2(2)") << "Label2(2)"
                             << " with  *.frx" << QRect(4815, 990, 1200, 285) << 11.25 << false;
  QTest::newRow("Command2") << "Command2"
                            << "Close" << QRect(7110, 990, 1665, 495) << 11.25 << false;
  QTest::newRow("Check3") << "Check3"
                          << "" << QRect(1905, 1020, 225, 225) << 0.0 << false;
  QTest::newRow("Label2(3)") << "Label2(3)"
                             << "Keep folders" << QRect(2205, 990, 2200, 285) << 11.25 << false;
  // The status line starts empty; Command1 writes its result there. It ends at 1560 + 285 = 1845
  // twips, inside the window's 1920.
  QTest::newRow("Label3") << "Label3"
                          << "" << QRect(60, 1560, 8715, 285) << 11.25 << false;
}

void Form2Test::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(double, points);
  QFETCH(bool, rightAligned);
  // No compare is run here, so the dialog also has to come up on a fixture without a report.
  uitest::RunFixture f;
  ui::Form2 dialog(f.module, f.main);
  // Looked up as a plain QWidget because the rows name labels, boxes, buttons and a frame; the
  // casts below choose the checks that fit. A name that isn't found gives null, and the next check
  // leaves the test before it is used.
  auto* control = dialog.findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  // The table stays in twips while geometry() is in pixels relative to the parent, so the expected
  // rectangle goes through the same helper unit as the window.
  QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  // A caption may be set smaller to fit its place; a box keeps the size.
  if (points > 0 && qobject_cast<QLineEdit*>(control)) QCOMPARE(control->font().pointSizeF(), points);
  // An upper bound is all that holds for labels and buttons, whose font may shrink. A 9.75 point
  // line edit has already been checked for the exact size.
  if (points > 0) QVERIFY(control->font().pointSizeF() <= points);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    // alignment() also holds the vertical flags, so the right flag is masked out instead of
    // comparing the whole value.
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  if (auto* check = qobject_cast<QCheckBox*>(control)) QVERIFY(check->text().isEmpty() && !check->isChecked());
}

void Form2Test::windowTabOrderAndFocus() {
  uitest::RunFixture f;
  ui::Form2 dialog(f.module, f.main);
  QCOMPARE(dialog.windowTitle(), QString(" Copy Different File"));
  QCOMPARE(dialog.size(), QSize(ui::TwipsToPixels(8850), ui::TwipsToPixels(1920)));
  // The offset is in pixels from the main window's frame, not in twips. It is read before show(),
  // while no window system has had a chance to move the window.
  QCOMPARE(dialog.pos(), f.main.frame.topLeft() + QPoint(10, 90));
  QVERIFY(qobject_cast<ui::PathBox*>(Find<QLineEdit>(&dialog, "Text1(0)")) != nullptr);
  // The chain is read from Command1 onwards, so the expected list begins with the button that
  // should have the focus first.
  QCOMPARE(uitest::FocusChain(Find<QPushButton>(&dialog, "Command1")),
           QStringList({"Command1", "Command2", "Text1(0)", "Check1", "Check2", "Check3"}));
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // focusWidget() names the child that has or would get the focus in this window, so the check
  // doesn't depend on the window being the active one.
  QCOMPARE(dialog.focusWidget(), Find<QPushButton>(&dialog, "Command1"));
}

// The rows trace one rule: drop a separator at the end, then keep everything up to the last
// separator left. "/w/old/" becomes "/w/old" and gives "/w/", while "/w/old/a.txt" gives
// "/w/old/". The root has nothing above it and stays "/". A bare name gives an empty base, which
// makes the preset the relative "Modify".
void Form2Test::baseFolder_data() {
  QTest::addColumn<QString>("compareFile1");
  QTest::addColumn<QString>("base");
  QTest::addColumn<QString>("destination");
  QTest::newRow("folder: its parent") << "/w/old/"
                                      << "/w/"
                                      << "/w/Modify";
  QTest::newRow("file: its folder") << "/w/old/a.txt"
                                    << "/w/old/"
                                    << "/w/old/Modify";
  QTest::newRow("root") << "/"
                        << "/"
                        << "/Modify";
  QTest::newRow("folder in root") << "/w/"
                                  << "/"
                                  << "/Modify";
  QTest::newRow("bare name") << "a.txt"
                             << ""
                             << "Modify";
  QTest::newRow("empty") << ""
                         << ""
                         << "Modify";
}

void Form2Test::baseFolder() {
  QFETCH(QString, compareFile1);
  QFETCH(QString, base);
  QFETCH(QString, destination);
  uitest::RunFixture f;
  // Set before the dialog is built, since the preset destination is read from the box right after
  // construction.
  f.main.compareFile1 = compareFile1;
  ui::Form2 dialog(f.module, f.main);
  QCOMPARE(QString::fromStdString(dialog.baseFolder()), base);
  QCOMPARE(BoxText(&dialog, "Text1(0)"), destination);
}

void Form2Test::copiesTheDifferentFirstFiles() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  // The recording box takes the place of a modal one, which would block the test until somebody
  // closed it.
  dialog.setMessageBox(f.messages);
  QCOMPARE(BoxText(&dialog, "Text1(0)").toStdString(), f.tree.Path("Modify"));
  Click(&dialog, "Command1");
  // The copy of the report is the box's text with one more line break at the end.
  QCOMPARE(ReadFile(f.cache.ScratchPath("Temp.txt")), f.run.host.box + "\r\n");
  QCOMPARE(ReadFile(f.tree.Path("Modify/d1.txt")), std::string("a1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/d2.frm")), std::string("a2"));
  // With Check1 and Check2 off, neither the missing file nor the .frx companion is taken. The same
  // pair is not taken in either case.
  for (const char* absent : {"Modify/d2.frx", "Modify/m.txt", "Modify/s.txt"})
    QVERIFY2(!platform::FileExists(f.tree.Path(absent)), absent);
  // After the copy the controls have to be usable again and the wait cursor gone.
  QVERIFY(Find<QPushButton>(&dialog, "Command1")->isEnabled());
  QVERIFY(Find<QLineEdit>(&dialog, "Text1(0)")->isEnabled());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Qt takes the focus away from a widget when it is disabled. Giving the button the focus first
  // makes the check after the click catch a copy that disables the button and doesn't hand the
  // focus back.
  Find<QPushButton>(&dialog, "Command1")->setFocus();
  Click(&dialog, "Command1");  // again, with the report box as it stands
  QCOMPARE(dialog.focusWidget(), Find<QPushButton>(&dialog, "Command1"));
  QVERIFY(f.messages.shown.empty());
}

void Form2Test::openErrFilesAndFrx() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  // Check1 brings in m.txt, which has no partner on the second side, and Check2 brings in d2.frx
  // next to d2.frm. The same pair s.txt stays out even with both set.
  Find<QCheckBox>(&dialog, "Check1")->setChecked(true);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("Modify/m.txt")), std::string("am"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/d2.frx")), std::string("ax"));
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/s.txt")));
  QVERIFY(f.messages.shown.empty());  // d1.txt has no companion to miss
}

// A file the user changed after an earlier copy stays; the new copy goes
// beside it.
void Form2Test::existingDestinationKeepsTheUsersFiles() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  // "old" differs from the "a1" about to be copied, which is what forces the second name. keep.txt
  // has no counterpart in the copy and shows that the folder isn't emptied first.
  f.tree.Add({{"Modify/d1.txt", "old"}, {"Modify/keep.txt", "k"}});
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("Modify/d1.txt")), std::string("old"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/d1 (2).txt")), std::string("a1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/keep.txt")), std::string("k"));
  // The count of 2 covers d1.txt and d2.frm; the one under the new name is part of it, not an
  // extra file.
  QCOMPARE(Find<QLabel>(&dialog, "Label3")->text().toStdString(),
           "Copied 2 files into " + f.tree.Path("Modify") +
               "; 1 beside a different file of the same name, as \"d1 (2).txt\".");
  QVERIFY(f.messages.shown.empty());
}

void Form2Test::destinationWithoutParent() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  // Two levels are missing here. Just the last folder of a destination may be created, so "no"
  // must not appear either.
  const std::string destination = f.tree.Path("no/such");
  Find<QLineEdit>(&dialog, "Text1(0)")->setText(QString::fromStdString(destination));
  Click(&dialog, "Command1");
  QVERIFY(!platform::FolderExists(f.tree.Path("no")));
  // One box stands for the whole failed copy, not one per file, though two files were due.
  QCOMPARE(f.messages.shown.size(), std::size_t(1));
  // rfind with position 0 tests whether the text starts with this. The rest of the message is left
  // open, apart from a file that was not copied, which the next check looks for.
  QVERIFY(f.messages.shown[0].rfind(" Copy Different File/Veltrane|Could not create the folder " + destination, 0) ==
          0);
  QVERIFY(f.messages.shown[0].find(f.tree.Path("a/d1.txt")) != std::string::npos);
  QVERIFY(Find<QPushButton>(&dialog, "Command1")->isEnabled());
}

// Two differing files of one name: the second goes below its folder, and
// the status line tells what was copied where no box did before.
void Form2Test::sameNamesFromSubfolders() {
  uitest::RunFixture f;
  // Both names are same.txt but the bytes differ, so neither copy can pass for the other.
  f.tree.Add({{"a/one/same.txt", "one"}, {"b/one/same.txt", "1"}, {"a/two/same.txt", "two"}, {"b/two/same.txt", "2"}});
  f.Run(true);
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  auto* status = Find<QLabel>(&dialog, "Label3");
  QCOMPARE(status->text(), QString());
  Click(&dialog, "Command1");
  // a/two was compared last, so it stands on top of the box and is copied first.
  QCOMPARE(ReadFile(f.tree.Path("Modify/same.txt")), std::string("two"));
  // The plain name was taken by "two", so "one" goes to one/same.txt under the destination, not to
  // "same (2).txt".
  QCOMPARE(ReadFile(f.tree.Path("Modify/one/same.txt")), std::string("one"));
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/two/same.txt")));
  QCOMPARE(status->text().toStdString(), "Copied 2 files into " + f.tree.Path("Modify") + ".");
  QVERIFY(f.messages.shown.empty());
  // The second copy finds both files where the first one put them, with equal bytes. It must
  // neither write them again nor add a numbered name, hence 0 copied and 2 already there.
  Click(&dialog, "Command1");
  QCOMPARE(status->text().toStdString(),
           "Copied 0 files into " + f.tree.Path("Modify") + "; 2 files already there with the same bytes.");
}

void Form2Test::keepFolders() {
  uitest::RunFixture f;
  f.tree.Add({{"a/one/same.txt", "one"}, {"b/one/same.txt", "1"}, {"a/two/same.txt", "two"}, {"b/two/same.txt", "2"}});
  f.Run(true);
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  // With Check3 set, each file goes below its own folder from the start, so the two names can't
  // meet and nothing lands directly in the destination.
  Find<QCheckBox>(&dialog, "Check3")->setChecked(true);
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("Modify/one/same.txt")), std::string("one"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/two/same.txt")), std::string("two"));
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/same.txt")));
  QCOMPARE(Find<QLabel>(&dialog, "Label3")->text().toStdString(), "Copied 2 files into " + f.tree.Path("Modify") + ".");
}

void Form2Test::typedAndEmptiedReportBox() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.tree.Add("a/typed.txt", "t");
  f.Run();
  // With box null the dialog gets its text from ownBox, while the run's report still lists d1.txt.
  // That d1.txt isn't copied shows that the text in the box decides, not the report behind it.
  f.main.box = nullptr;  // the user edits the box
  // Typed in the form of a report line. The first path is what gets copied; "<nowhere>" fills the
  // second place and names no real file, and that raises no problem.
  f.main.ownBox = "Different <" + f.tree.Path("a/typed.txt") + "> and <nowhere>\r\n";
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("Modify/typed.txt")), std::string("t"));
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/d1.txt")));
  // An empty box still makes the destination folder and still writes the report copy, which is
  // then nothing but the added line break.
  f.main.ownBox.clear();
  Find<QLineEdit>(&dialog, "Text1(0)")->setText(QString::fromStdString(f.tree.Path("Empty")));
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.cache.ScratchPath("Temp.txt")), std::string("\r\n"));
  QVERIFY(platform::FolderExists(f.tree.Path("Empty")));
  QVERIFY(!platform::FileExists(f.tree.Path("Empty/d1.txt")));
}

void Form2Test::dropOnTheDestination() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.tree.Add({{"drop/", ""}, {"file.txt", "f"}});
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  auto* box = Find<QLineEdit>(&dialog, "Text1(0)");
  const QString folderPath = QString::fromStdString(f.tree.Path("drop"));
  QMimeData folderDrop;
  // Two paths are dropped at once and the first one counts.
  folderDrop.setUrls(
      {QUrl::fromLocalFile(folderPath), QUrl::fromLocalFile(QString::fromStdString(f.tree.Path("file.txt")))});
  uitest::DropOn(box, folderDrop);
  // A dropped folder gets a separator at the end in the box, while DroppedPaths keeps the path
  // without it.
  QCOMPARE(box->text(), folderPath + QChar::fromLatin1(platform::kSeparator));
  QCOMPARE(f.module.DroppedPaths[0], f.tree.Path("drop"));
  // Text without URLs is no drop of a file: the box and DroppedPaths must both keep the values of
  // the folder drop.
  QMimeData textOnly;
  textOnly.setText(QStringLiteral("/somewhere/else"));
  uitest::DropOn(box, textOnly);
  QCOMPARE(box->text(), folderPath + QChar::fromLatin1(platform::kSeparator));
  QCOMPARE(f.module.DroppedPaths[0], f.tree.Path("drop"));
  // Copying into the folder as dropped shows that the separator at the end does no harm to the
  // joined path.
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("drop/d1.txt")), std::string("a1"));
  // A dropped file goes into the box as it is, without a separator added.
  QMimeData fileDrop;
  fileDrop.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.tree.Path("file.txt")))});
  uitest::DropOn(box, fileDrop);
  QCOMPARE(box->text().toStdString(), f.tree.Path("file.txt"));
  QCOMPARE(f.module.DroppedPaths[0], f.tree.Path("file.txt"));
}

void Form2Test::hostileNames() {
  if (testsupport::kOnWindows) QSKIP("Windows names hold no <, > or line break");
  uitest::RunFixture f;
  // This name contains the very text that divides the two paths in a report line, "> and <".
  // Reading up to the first ">" would find "x".
  const std::string hostile = "x> and <y";
  // Here the name holds a line break and then the start of another report line. Split by lines, it
  // would yield "n" and a made-up entry for victim.txt.
  const std::string lineBreak = "n\nDifferent <victim.txt>";
  // Each cut-off reading has a real file to hit: x, c and n exist and are equal on both sides. If
  // a name were cut short, the wrong file would be copied and turn up in Modify, instead of
  // failing unseen.
  f.tree.Add({{"a/" + hostile, "h1"},
              {"b/" + hostile, "h2"},
              {"a/x", "sibling"},
              {"b/x", "sibling"},
              {"a/c,1.txt", "c1"},
              {"b/c,1.txt", "c2"},
              {"a/c", "sibling"},
              {"b/c", "sibling"},
              {"a/" + lineBreak, "n1"},
              {"b/" + lineBreak, "n2"},
              {"a/n", "sibling"},
              {"b/n", "sibling"}});
  f.Run();
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("Modify/" + hostile)), std::string("h1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/c,1.txt")), std::string("c1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/" + lineBreak)), std::string("n1"));
  for (const char* absent : {"Modify/x", "Modify/c", "Modify/n", "Modify/victim.txt"})
    QVERIFY2(!platform::FileExists(f.tree.Path(absent)), absent);
  QVERIFY(f.messages.shown.empty());
}

void Form2Test::refusedCopyIsListedOnce() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  int copiesUnderHourglass = 0;
  // The hook sees each file operation and returns the error it should fail with, or 0 to let it go
  // on. It counts before it answers, so the refused copy is in the count as well.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    const QCursor* cursor = QApplication::overrideCursor();
    if (op == platform::FileOp::Copy && cursor != nullptr && cursor->shape() == Qt::WaitCursor) ++copiesUnderHourglass;
    return op == platform::FileOp::Copy && path == f.tree.Path("Modify/d2.frm") ? ENOSPC : 0;
  });
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  // d1.txt and d2.frm, both tried while the wait cursor was up. One refusal must not leave that
  // cursor behind or keep the other file from being copied.
  QCOMPARE(copiesUnderHourglass, 2);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(ReadFile(f.tree.Path("Modify/d1.txt")), std::string("a1"));
  // Comparing the whole list pins both the single box and the single entry for d2.frm.
  QCOMPARE(f.messages.shown,
           (std::vector<std::string>{" Copy Different File/Veltrane|Could not copy to " + f.tree.Path("Modify") +
                                     ":\n" + f.tree.Path("a/d2.frm") + ": No space left on device"}));
}

// An empty destination copies nothing (joined with a name it would address
// the root folder); a relative one is taken in the working folder, as the
// preset "Modify" is when the base folder is empty.
void Form2Test::emptyAndRelativeDestinations() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  // A bare name set after the run gives an empty base folder, and so the relative preset "Modify",
  // without changing the report.
  f.main.compareFile1 = QStringLiteral("a");
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(BoxText(&dialog, "Text1(0)"), QString("Modify"));
  std::vector<std::string> touched;
  // This hook refuses nothing. It notes the copies and new folders asked for, so an empty list
  // proves that no attempt was made, not merely that none succeeded.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    if (op == platform::FileOp::Copy || op == platform::FileOp::CreateFolder) touched.push_back(path);
    return 0;
  });
  Find<QLineEdit>(&dialog, "Text1(0)")->clear();
  Click(&dialog, "Command1");
  QVERIFY(touched.empty());
  // The report copy is written even when the destination is empty.
  QCOMPARE(ReadFile(f.cache.ScratchPath("Temp.txt")), f.run.host.box + "\r\n");
  Find<QLineEdit>(&dialog, "Text1(0)")->setText(QStringLiteral("Modify"));
  Click(&dialog, "Command1");
  // The relative name resolves against the working folder, not against the compared tree.
  QCOMPARE(ReadFile(folder.Path("Modify/d1.txt")), std::string("a1"));
  QVERIFY(f.messages.shown.empty());
}

void Form2Test::unwritableTempFile() {
  uitest::RunFixture f;
  AddMixedTree(f.tree);
  f.Run();
  // Just the write of the report copy fails, as on a read-only file system. The files are still
  // copied and no box appears, so the copy doesn't depend on reading Temp.txt back.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Write && path == f.cache.ScratchPath("Temp.txt") ? EROFS : 0;
  });
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");
  QVERIFY(!platform::FileExists(f.cache.ScratchPath("Temp.txt")));
  QCOMPARE(ReadFile(f.tree.Path("Modify/d1.txt")), std::string("a1"));
  QVERIFY(f.messages.shown.empty());
}

void Form2Test::openedDuringARun() {
  uitest::RunFixture f;
  f.tree.Add({{"a/d1.txt", "1"},
              {"b/d1.txt", "2"},
              {"a/d2.txt", "1"},
              {"b/d2.txt", "2"},
              {"a/d3.txt", "1"},
              {"b/d3.txt", "2"}});
  // The run is started directly on f.run here, so the test sets the main window's path itself; the
  // dialog takes its destination from it.
  f.main.compareFile1 = QString::fromStdString(f.tree.Path("a/"));
  bool opened = false;
  f.run.host.onEvents = [&](int) {
    // Opens the dialog at the moment when two of the three differing pairs are reported. The flag
    // is set before exec(), so events handled inside the dialog's own loop can't open another one.
    if (opened || f.module.RunState.Report.LineCount() != 2) return;
    opened = true;
    ui::Form2 dialog(f.module, f.main);
    dialog.setMessageBox(f.messages);
    // exec() blocks, so the clicks have to be queued before it. They run inside its loop: Command1
    // copies, then Command2 closes the dialog, which lets exec() return and the run go on.
    QTimer::singleShot(0, &dialog, [&] {
      Click(&dialog, "Command1");
      Click(&dialog, "Command2");
    });
    dialog.exec();
    QCOMPARE(f.module.RunState.Report.LineCount(), std::size_t(2));  // the run waited
  };
  f.run.Run(f.tree.Path("a/"), f.tree.Path("b/"), f.tree.Path("out.txt"));
  // A failed check inside the callback leaves just the callback, and a callback that never met its
  // condition would check nothing. This makes sure the dialog did open.
  QVERIFY(opened);
  QVERIFY(platform::FileExists(f.tree.Path("Modify/d1.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("Modify/d2.txt")));
  // d3.txt was reported after the dialog had closed, so it is not among the copies, though the
  // finished report has all three lines.
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/d3.txt")));
  QCOMPARE(f.module.RunState.Report.LineCount(), std::size_t(3));
}

// A one-file compare puts the base folder inside the compared folder: the
// user's own Temp.txt there stays as it is, and a link in the cache folder
// is replaced, not written through.
void Form2Test::reportCopyStaysOutOfTheComparedFolder() {
  uitest::RunFixture f;
  f.tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/Temp.txt", "the user's own"}, {"victim.txt", "keep me"}});
  f.run.Run(f.tree.Path("a/d.txt"), f.tree.Path("b/d.txt"), f.tree.Path("out.txt"));
  f.main.compareFile1 = QString::fromStdString(f.tree.Path("a/d.txt"));
  // The cache folder has to exist before the link can be planted in it.
  std::filesystem::create_directories(f.cache.ScratchPath(""));
  if (testsupport::SymbolicLinksWork())
    std::filesystem::create_symlink(f.tree.Path("victim.txt"), f.cache.ScratchPath("Temp.txt"));
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(dialog.baseFolder(), f.tree.Path("a/"));
  Click(&dialog, "Command1");
  QCOMPARE(ReadFile(f.tree.Path("a/Modify/d.txt")), std::string("1"));
  QCOMPARE(ReadFile(f.tree.Path("a/Temp.txt")), std::string("the user's own"));
  QCOMPARE(ReadFile(f.tree.Path("victim.txt")), std::string("keep me"));
  // Where the link could be made, Temp.txt held the path to victim.txt until now. Reading the
  // report here while victim.txt is unchanged shows that the link itself was replaced.
  QCOMPARE(ReadFile(f.cache.ScratchPath("Temp.txt")), f.run.host.box + "\r\n");
  QVERIFY(f.messages.shown.empty());
}

// "a-copies" begins with the same letters as "a" yet is allowed, so comparing the start of the
// path text isn't enough. "a/new" doesn't exist yet and has to be judged by the folder it would be
// made in.
void Form2Test::destinationInTheFirstPlace_data() {
  QTest::addColumn<QString>("destination");  // relative to the tree
  QTest::addColumn<bool>("refused");
  QTest::newRow("the first folder") << "a" << true;
  QTest::newRow("the first folder, trailing separator") << "a/" << true;
  QTest::newRow("a subfolder of it") << "a/sub" << true;
  QTest::newRow("a new folder inside it") << "a/new" << true;
  QTest::newRow("another spelling") << "b/../a/./sub" << true;
  QTest::newRow("a link to it") << "alias" << true;
  QTest::newRow("a folder inside a link to it") << "alias/sub/new" << true;
  QTest::newRow("the second folder") << "b" << false;
  QTest::newRow("beside the first folder") << "a-copies" << false;
}

// With Sub Folder set, a/sub/d.txt copied into a/ would replace a/d.txt, a
// differing file and its only copy: such a destination is refused before
// anything is copied or made, by identity rather than by spelling.
void Form2Test::destinationInTheFirstPlace() {
  // The rows run one by one, each on a fresh tree, so a copy made for one row can't affect the
  // next.
  QFETCH(QString, destination);
  QFETCH(bool, refused);
  uitest::RunFixture f;
  f.tree.Add({{"a/d.txt", "a top"}, {"b/d.txt", "b top"}, {"a/sub/d.txt", "a sub"}, {"b/sub/d.txt", "b sub"}});
  if (testsupport::SymbolicLinksWork())
    std::filesystem::create_directory_symlink(f.tree.Path("a"), f.tree.Path("alias"));
  else if (destination.startsWith("alias"))
    QSKIP("symbolic links cannot be made here (Wine makes none)");
  f.Run(true);
  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  const std::string target = f.tree.Path(destination.toStdString());
  Find<QLineEdit>(&dialog, "Text1(0)")->setText(QString::fromStdString(target));
  Click(&dialog, "Command1");
  // The first folder's files must be untouched in each row, refused or not.
  QCOMPARE(ReadFile(f.tree.Path("a/d.txt")), std::string("a top"));
  QCOMPARE(ReadFile(f.tree.Path("a/sub/d.txt")), std::string("a sub"));
  QVERIFY(Find<QPushButton>(&dialog, "Command1")->isEnabled());
  if (refused) {
    // These are the folders that "a/new" and "alias/sub/new" would have created; a refusal must
    // come before that.
    QVERIFY(!std::filesystem::exists(f.tree.Path("a/new")));
    QVERIFY(!std::filesystem::exists(f.tree.Path("a/sub/new")));
    QCOMPARE(f.messages.shown.size(), std::size_t(1));
    QVERIFY2(f.messages.shown[0].find("Nothing was copied: " + target) != std::string::npos,
             f.messages.shown[0].c_str());
  } else {
    // Both first files land there, and nothing that stood there is replaced.
    std::multiset<std::string> copied;
    // The copies are found by content, since a name already taken leads to another one, as "d
    // (2).txt". The loop looks at the destination itself, not below it, at names starting with
    // "d"; a multiset also shows a file copied twice.
    for (const auto& entry : std::filesystem::directory_iterator(target))
      if (entry.path().filename().string().rfind("d", 0) == 0) copied.insert(ReadFile(entry.path().string()));
    // The second folder already has a differing d.txt of its own, which has to survive.
    if (destination == "b") QCOMPARE(ReadFile(target + "/d.txt"), std::string("b top"));
    QVERIFY(copied.count("a top") == 1 && copied.count("a sub") == 1);
    QVERIFY(f.messages.shown.empty());
  }
}

// Makes the application object, then runs the slots. The .moc file is included because the class
// with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(Form2Test)
#include "Form2Test.moc"
