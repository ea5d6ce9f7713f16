// The follow-up dialogs opened from the real main window after real runs:
// its buttons, its report box, its place, a dialog opened in the middle of a
// run, and Exit closing the open dialog.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "FollowUpTestSupport.h"
#include "PosixCalls.h"
#include "app/DialogWiring.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "ui/main/Form1.h"

using namespace veltrane;
using testsupport::ReadFile;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

namespace {

struct MainFixture {
  MainFixture() : form(module, messages) {
    app::ConnectFollowUpDialogs(form, module);
    form.show();
    form.move(120, 80);
  }
  void SetPlaces() {
    Find<QLineEdit>(&form, "Text1(0)")->setText(QString::fromStdString(tree.Path("a/")));
    Find<QLineEdit>(&form, "Text1(1)")->setText(QString::fromStdString(tree.Path("b/")));
    Find<QLineEdit>(&form, "Text1(2)")->setText(QString::fromStdString(tree.Path("out.txt")));
  }
  void Compare() {
    SetPlaces();
    Click(&form, "Command1");
  }
  // Presses button of the main window; while its dialog is open, inspect
  // runs on it (and should close it).
  template <typename Dialog>
  void WithDialog(const char* button, std::function<void(Dialog&)> inspect) {
    bool seen = false;
    QTimer::singleShot(0, &form, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      seen = true;
      dialog->setMessageBox(messages);
      inspect(*dialog);
      if (dialog->isVisible()) dialog->close();
    });
    Click(&form, button);
    QVERIFY(seen);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  uitest::WorkingFolder folder;
  testsupport::CacheHome cache;
  testsupport::TempTree tree;
  forms::Module1 module;
  uitest::RecordingBox messages;
  ui::Form1 form;
};

}  // namespace

class FollowUpWithForm1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void deleteDialogsAfterARun();
  void copyFromTheReportBoxAsShownAndEdited();
  void copyAfterOnlyTheSummaryLineIsRemoved();
  void openedDuringARunSeesTheReportSoFar();
  void exitClosesTheOpenDialog();
};

void FollowUpWithForm1Test::deleteDialogsAfterARun() {
  MainFixture f;
  f.tree.Add({{"a/s1.txt", "s"},
              {"b/s1.txt", "s"},
              {"a/s2.txt", "t"},
              {"b/s2.txt", "t"},
              {"a/m.txt", "m"},
              {"a/d.txt", "1"},
              {"b/d.txt", "2"}});
  f.Compare();
  f.WithDialog<ui::Form3>("Command3", [&](ui::Form3& dialog) {
    QCOMPARE(dialog.pos(), f.form.frameGeometry().topLeft() + QPoint(10, 90));
    QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/s2.txt"));
    Click(&dialog, "Command5");
    Click(&dialog, "Command1");
  });
  QVERIFY(!platform::FileExists(f.tree.Path("b/s1.txt")));
  QVERIFY(!platform::FileExists(f.tree.Path("b/s2.txt")));
  QVERIFY(platform::FileExists(f.tree.Path("a/s1.txt")));
  f.WithDialog<ui::Form4>("Command6", [&](ui::Form4& dialog) {
    QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/m.txt"));
    Click(&dialog, "Command2");
  });
  QVERIFY(!platform::FileExists(f.tree.Path("a/m.txt")));
  // Delete All asked once before it started; nothing else was said.
  QCOMPARE(f.messages.shown, std::vector<std::string>{" Delete Same Files/Veltrane|Move 2 files to the trash?"});
}

void FollowUpWithForm1Test::copyFromTheReportBoxAsShownAndEdited() {
  if (testsupport::kOnWindows) QSKIP("Windows names hold no <, > or line break");
  MainFixture f;
  const std::string hostile = "x> and <y";
  const std::string lineBreak = "n\nDifferent <victim.txt>";
  f.tree.Add({{"a/" + hostile, "h1"},
              {"b/" + hostile, "h2"},
              {"a/x", "sibling"},
              {"b/x", "sibling"},
              {"a/" + lineBreak, "n1"},
              {"b/" + lineBreak, "n2"},
              {"a/n", "sibling"},
              {"b/n", "sibling"},
              {"a/d.txt", "d1"},
              {"b/d.txt", "d2"},
              {"a/typed.txt", "t"}});
  // The working folder holds a file the broken name's pieces would name.
  platform::WriteWholeFile("victim.txt", "v");
  f.Compare();
  f.WithDialog<ui::Form2>("Command5", [&](ui::Form2& dialog) {
    QCOMPARE(BoxText(&dialog, "Text1(0)").toStdString(), f.tree.Path("Modify"));
    Click(&dialog, "Command1");
  });
  for (const std::string& name : {hostile, lineBreak, std::string("d.txt")})
    QVERIFY2(platform::FileExists(f.tree.Path("Modify/" + name)), name.c_str());
  QVERIFY(!platform::FileExists(f.tree.Path("Modify/typed.txt")));

  // The user adds a line by hand: the box is read back from its document,
  // where the line break inside a name has become a line end.
  auto* box = Find<QPlainTextEdit>(&f.form, "Text2");
  QTextCursor cursor(box->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString("Different <" + f.tree.Path("a/typed.txt") + ">"));
  QVERIFY(f.form.reportBoxText().find("\r\nDifferent <victim.txt>") != std::string::npos);
  f.WithDialog<ui::Form2>("Command5", [&](ui::Form2& dialog) {
    Find<QLineEdit>(&dialog, "Text1(0)")->setText(QString::fromStdString(f.tree.Path("Edited")));
    Click(&dialog, "Command1");
  });
  for (const std::string& name : {hostile, lineBreak, std::string("d.txt"), std::string("typed.txt")})
    QVERIFY2(platform::FileExists(f.tree.Path("Edited/" + name)), name.c_str());
  for (const char* absent : {"x", "n", "victim.txt"}) {
    QVERIFY2(!platform::FileExists(f.tree.Path(std::string("Edited/") + absent)), absent);
    QVERIFY2(!platform::FileExists(f.tree.Path(std::string("Modify/") + absent)), absent);
  }
  QVERIFY(f.messages.shown.empty());
}

// Once edited, the box is read back from its document. A no-break space,
// a line separator (U+2028) or a byte that is not UTF-8 in a name must not
// make a line name another file: a line that reads as a line the run wrote
// copies that pair's file, and one that could stand for two is passed over
// and listed, never guessed.
void FollowUpWithForm1Test::copyAfterOnlyTheSummaryLineIsRemoved() {
  if (testsupport::kOnWindows) QSKIP("Windows names are UTF-16: bytes that are not UTF-8 name nothing there");
  MainFixture f;
  const std::string noBreak =
      "a\xC2\xA0"
      "b.txt";
  const std::string separator =
      "x\xE2\x80\xA8"
      "Different <victim.txt>";
  f.tree.Add({{"a/" + noBreak, "n1"},
              {"b/" + noBreak, "n2"},
              {"a/a b.txt", "same"},  // what a blank in place of the no-break space names
              {"b/a b.txt", "same"},
              {"a/\xFF.txt", "f1"},
              {"b/\xFF.txt", "f2"},
              {"a/\xEF\xBF\xBD.txt", "same"},  // what U+FFFD in place of the byte names
              {"b/\xEF\xBF\xBD.txt", "same"},
              {"a/" + separator, "s1"},
              {"b/" + separator, "s2"},
              {"a/y\xFE.txt", "e1"},  // two differing names the box shows alike
              {"b/y\xFE.txt", "e2"},
              {"a/y\xFD.txt", "d1"},
              {"b/y\xFD.txt", "d2"}});
  platform::WriteWholeFile("victim.txt", "v");  // in the working folder
  f.Compare();
  auto* box = Find<QPlainTextEdit>(&f.form, "Text2");
  QTextCursor cursor(box->document());
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  QVERIFY(cursor.selectedText().startsWith("Compare "));
  cursor.removeSelectedText();
  QVERIFY(!f.form.reportBoxTextIsExact());
  f.WithDialog<ui::Form2>("Command5", [&](ui::Form2& dialog) { Click(&dialog, "Command1"); });
  QCOMPARE(ReadFile(f.tree.Path("Modify/" + noBreak)), std::string("n1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/\xFF.txt")), std::string("f1"));
  QCOMPARE(ReadFile(f.tree.Path("Modify/" + separator)), std::string("s1"));
  for (const std::string& absent : {std::string("a b.txt"), std::string("\xEF\xBF\xBD.txt"), std::string("victim.txt"),
                                    std::string("y\xFE.txt"), std::string("y\xFD.txt")})
    QVERIFY2(!std::filesystem::exists(f.tree.Path("Modify/" + absent)), absent.c_str());
  QCOMPARE(f.messages.shown.size(), std::size_t(1));
  const std::string& message = f.messages.shown[0];
  QVERIFY2(message.find("Passed over") != std::string::npos, message.c_str());
  // Both lines, as the box shows them.
  const std::string shown = f.tree.Path("a/y\xEF\xBF\xBD.txt");
  const std::size_t first = message.find(shown);
  QVERIFY(first != std::string::npos && message.find(shown, first + 1) != std::string::npos);
}

void FollowUpWithForm1Test::openedDuringARunSeesTheReportSoFar() {
  MainFixture f;
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "s" + std::to_string(i) + ".txt";
    f.tree.Add({{"a/" + name, name}, {"b/" + name, name}});
  }
  bool opened = false;
  std::size_t linesWhenOpen = 0;
  std::size_t candidates = 0;
  // Looks in at every processing of events until the run has two lines.
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, &f.form, [&] {
    if (f.module.RunState.Report.LineCount() < 2) return;
    poll.stop();
    QVERIFY(f.form.isRunning());
    f.WithDialog<ui::Form3>("Command3", [&](ui::Form3& dialog) {
      opened = true;
      linesWhenOpen = f.module.RunState.Report.LineCount();
      std::string candidate = BoxText(&dialog, "Text1").toStdString();
      while (!candidate.empty() && candidate[0] != ' ') {
        ++candidates;
        candidate = dialog.InputFileName();
      }
      QCOMPARE(f.module.RunState.Report.LineCount(), linesWhenOpen);
      // The output file already holds the record of every pair reported,
      // those the engine gathered for a batch too.
      const std::string output = ReadFile(f.tree.Path("out.txt"));
      std::size_t records = output.rfind("=== ", 0) == 0 ? 1 : 0;
      for (std::size_t at = output.find("\n=== "); at != std::string::npos; at = output.find("\n=== ", at + 1))
        ++records;
      QCOMPARE(records, linesWhenOpen);
    });
  });
  poll.start();
  f.Compare();
  QVERIFY(opened);
  QVERIFY(linesWhenOpen >= 2 && linesWhenOpen < 6);
  QCOMPARE(candidates, linesWhenOpen);
  QCOMPARE(f.module.RunState.Report.LineCount(), std::size_t(6));
  QVERIFY(!f.form.isRunning());
}

void FollowUpWithForm1Test::exitClosesTheOpenDialog() {
  MainFixture f;
  f.tree.Add({{"a/s.txt", "s"}, {"b/s.txt", "s"}});
  f.Compare();
  for (const char* button : {"Command3", "Command5"}) {
    f.form.show();
    bool closed = false;
    QTimer::singleShot(0, &f.form, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QObject::connect(dialog, &QDialog::finished, [&] { closed = true; });
      Click(&f.form, "Command4");  // Exit, as the main window would get it
    });
    Click(&f.form, button);
    QVERIFY(closed);
    QVERIFY(!f.form.isVisible());
  }
}

QTEST_MAIN(FollowUpWithForm1Test)
#include "FollowUpWithForm1Test.moc"
