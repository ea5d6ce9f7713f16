// The main window's "New Files" and "Exclude" through a real run, and what
// it remembers between starts: a real Form1 given a memory file in a
// temporary folder, closed and built again, as a second start is.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include "Form1RunSupport.h"
#include "TempTree.h"
#include "forms/FeatureLevel.h"
#include "forms/WindowMemory.h"
#include "ui/common/QtText.h"

using namespace veltrane;
using testsupport::ReadFile;
using testsupport::TempTree;

namespace {

// Asks the form's own rule for which control groups show, so the tests that branch on this pass in
// either edition: they skip, or expect the hidden boxes to stay unset.
bool FullEdition() {
  return forms::GroupShown(forms::ControlGroup::BothSides, forms::FeatureLevelOf(forms::VersionText()));
}

// Two folders: a pair, a file only in the second, an object file on both.
void AddTrees(TempTree& tree) {
  // x.o differs between the sides, so a run that did not exclude it would have a difference to
  // report; its absence from a report therefore means something. only.txt has no partner in old/.
  tree.Add({{"old/a.txt", "same\n"},
            {"new/a.txt", "same\n"},
            {"new/only.txt", "new\n"},
            {"old/x.o", "1"},
            {"new/x.o", "2"}});
}

}  // namespace

// Each test builds its own tree and windows, so nothing carries over from one to the next and
// their order is free.
class Form1RememberTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void newFilesAndExclusionsReachTheRun();
  void aWrongExclusionIsShownInABox();
  void theFirstStartLooksAsDesigned();
  void aSecondStartShowsTheLastRun();
  void aBrokenFileIsIgnored();
  void thePlaceBoxesOfferRecentPlacesAndFolders();
  void placesFromTheCommandLineFillTheBoxes();
};

void Form1RememberTest::newFilesAndExclusionsReachTheRun() {
  if (!FullEdition()) QSKIP("the standard edition shows neither box");
  TempTree tree;
  AddTrees(tree);
  uitest::RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  // Without this tick a file that is only in the second folder is not asked for, and only.txt
  // would have no line to look for.
  fixture.Find<QCheckBox>("Check5")->setChecked(true);
  fixture.Find<QLineEdit>("Text5")->setText(QStringLiteral("*.o"));
  fixture.Press("Command1");
  const std::string report = fixture.form->reportBoxText();
  // only.txt is the one file that cannot be opened on the first side, so this wording belongs to
  // it.
  QVERIFY2(report.find("File1 Open Err.") != std::string::npos, report.c_str());
  QVERIFY2(report.find("only.txt") != std::string::npos, report.c_str());
  QVERIFY2(report.find("x.o") == std::string::npos, report.c_str());
  QVERIFY(fixture.messages.shown.empty());
}

void Form1RememberTest::aWrongExclusionIsShownInABox() {
  if (!FullEdition()) QSKIP("the standard edition shows no exclusion box");
  TempTree tree;
  AddTrees(tree);
  uitest::RunFixture fixture;
  fixture.SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
  // The first pattern is accepted and the second, with a folder in it, is not: the message must
  // name the one at fault.
  fixture.Find<QLineEdit>("Text5")->setText(QStringLiteral("*.o src/*.c"));
  fixture.Press("Command1");
  QCOMPARE(fixture.messages.shown.size(), std::size_t(1));
  QVERIFY2(fixture.messages.shown[0].find("src/*.c") != std::string::npos, fixture.messages.shown[0].c_str());
  // The refusal comes before the run, so neither the box nor the report file gets any text.
  QCOMPARE(fixture.form->reportBoxText(), std::string());
  QVERIFY(ReadFile(tree.Path("out.txt")).empty());
}

void Form1RememberTest::theFirstStartLooksAsDesigned() {
  TempTree tree;
  const std::string path = tree.Path("window.conf");
  uitest::Form1Fixture designed;
  uitest::Form1Fixture first;
  first.form->Remember(path);
  // Both windows are written out with empty recent lists, so one comparison of text covers every
  // control that is remembered.
  QCOMPARE(forms::FormatWindowMemory({first.form->Controls(), {}}),
           forms::FormatWindowMemory({designed.form->Controls(), {}}));
  QCOMPARE(first.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("*.*"));
  // Nothing is written by a start alone.
  QVERIFY(ReadFile(path).empty());
}

void Form1RememberTest::aSecondStartShowsTheLastRun() {
  TempTree tree;
  AddTrees(tree);
  const std::string path = tree.Path("config/window.conf");
  tree.Add("config/");
  {
    // The block ends the first window before the second is built, so what the second shows can
    // only have come from the file.
    uitest::RunFixture fixture;
    fixture.form->Remember(path);
    // Given without its closing slash on purpose; the run adds it, and the second start must show
    // "old/".
    fixture.SetPlaces(tree.Path("old"), tree.Path("new/"), tree.Path("out.txt"));
    fixture.Find<QComboBox>("Combo1")->setEditText(QStringLiteral("*.txt"));
    fixture.Find<QCheckBox>("Check4(3)")->setChecked(true);
    fixture.Find<QCheckBox>("Check5")->setChecked(true);
    fixture.Find<QLineEdit>("Text5")->setText(QStringLiteral("*.o"));
    fixture.Press("Command1");
    QVERIFY(!fixture.form->reportBoxText().empty());
    // Typed after the run, kept by the close.
    fixture.Find<QLineEdit>("Text1(2)")->setText(QString::fromStdString(tree.Path("later.txt")));
    fixture.form->close();
  }
  uitest::Form1Fixture again;
  again.form->Remember(path);
  QCOMPARE(again.form->text1Text(0), ui::ToQt(tree.Path("old/")));  // as the run took it
  QCOMPARE(again.form->text1Text(1), ui::ToQt(tree.Path("new/")));
  QCOMPARE(again.form->text1Text(2), ui::ToQt(tree.Path("later.txt")));
  QCOMPARE(again.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("*.txt"));
  const bool full = FullEdition();
  // isHidden() rather than isVisible(): this window is never shown, so isVisible() would be false
  // for every control in it.
  const bool subFolderShown = !again.Find<QCheckBox>("Check4(3)")->isHidden();
  // A tick comes back only where its box is shown; a hidden box must not switch something on
  // unseen.
  QCOMPARE(again.Find<QCheckBox>("Check4(3)")->isChecked(), subFolderShown);
  QCOMPARE(again.Find<QCheckBox>("Check5")->isChecked(), full);
  QCOMPARE(again.Find<QLineEdit>("Text5")->text(), full ? QStringLiteral("*.o") : QString());
  QCOMPARE(again.form->memory().recent[0], std::vector<std::string>{tree.Path("old/")});
  // later.txt was typed but never run with, so it fills the box above yet does not join the recent
  // places.
  QCOMPARE(again.form->memory().recent[2], std::vector<std::string>{tree.Path("out.txt")});
}

void Form1RememberTest::aBrokenFileIsIgnored() {
  TempTree tree;
  const std::string path = tree.Path("window.conf");
  // The length is given because the text holds two zero bytes, at which a plain C string would
  // end. The literal is split after \x7f because E is a hex digit and would be read as part of the
  // escape.
  tree.Add("window.conf", std::string("\x7f"
                                      "ELF\0\0garbage\nsubFolder=maybe\nplace1\n",
                                      37));
  uitest::Form1Fixture designed;
  uitest::Form1Fixture fixture;
  fixture.form->Remember(path);
  QCOMPARE(forms::FormatWindowMemory({fixture.form->Controls(), {}}),
           forms::FormatWindowMemory({designed.form->Controls(), {}}));
}

void Form1RememberTest::thePlaceBoxesOfferRecentPlacesAndFolders() {
  TempTree tree;
  tree.Add({{"data/src/", ""}, {"data/spool/", ""}});
  forms::WindowMemory memory;
  // Twelve places, run0 to run11, are two more than are offered: run0 and run1 drop out. None of
  // these folders exists in the tree, so the offers can only come from the memory.
  for (int i = 0; i < 12; ++i) forms::AddRecent(memory.recent[0], tree.Path("run" + std::to_string(i) + "/"));
  QVERIFY(forms::SaveWindowMemory(tree.Path("window.conf"), memory).ok());
  uitest::Form1Fixture fixture;
  fixture.form->show();
  fixture.form->Remember(tree.Path("window.conf"));
  auto* box = fixture.Find<QLineEdit>("Text1(0)");
  box->setFocus();
  box->clear();
  // Real key strokes, as a line edit's completer does not react to setText(). The typed path ends
  // in "r", which all the remembered places share.
  QTest::keyClicks(box, ui::ToQt(tree.Path("r")));
  QCompleter* completer = box->completer();
  QVERIFY(completer != nullptr);
  QStringList offered;
  for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
    offered << completer->completionModel()->index(row, 0).data().toString();
  // The ten most recent, newest first.
  QCOMPARE(offered.size(), 10);
  QCOMPARE(offered.front(), ui::ToQt(tree.Path("run11/")));
  QCOMPARE(offered.back(), ui::ToQt(tree.Path("run2/")));
  QVERIFY(completer->popup()->isVisible());
  // Folder names, from the folder typed so far.
  box->clear();
  QTest::keyClicks(box, ui::ToQt(tree.Path("data/s")));
  offered.clear();
  for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
    offered << completer->completionModel()->index(row, 0).data().toString();
  // spool comes before src by name, although the tree was given src first. Each folder is offered
  // as a whole path with its closing slash, ready for typing on.
  QCOMPARE(offered, (QStringList{ui::ToQt(tree.Path("data/spool/")), ui::ToQt(tree.Path("data/src/"))}));
}

void Form1RememberTest::placesFromTheCommandLineFillTheBoxes() {
  uitest::Form1Fixture fixture;
  fixture.form->FillPlaces({"/a/", "/b/"});
  QCOMPARE(fixture.form->text1Text(0), QStringLiteral("/a/"));
  QCOMPARE(fixture.form->text1Text(1), QStringLiteral("/b/"));
  // One place fills the first box alone and leaves "/b/" from the earlier call in the second.
  fixture.form->FillPlaces({"/c.txt"});
  QCOMPARE(fixture.form->text1Text(0), QStringLiteral("/c.txt"));
  QCOMPARE(fixture.form->text1Text(1), QStringLiteral("/b/"));
}

QTEST_MAIN(Form1RememberTest)
#include "Form1RememberTest.moc"
