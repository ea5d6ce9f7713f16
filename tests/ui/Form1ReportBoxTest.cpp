// The report box on its own: the text it gives back is exactly the text the
// run asked for, byte for byte, through small edits of its document; the
// user's edits are kept until the run rewrites the box.
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "Form1TestSupport.h"
#include "compare/RunReport.h"
#include "ui/main/ReportBox.h"

using namespace veltrane;
using compare::LineKind;
using compare::RunReport;

namespace {

// The text as the document holds it: every CR LF, lone CR or lone LF is one
// block break, read back as CR LF.
std::string AsDocument(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else {
      result += text[i];
    }
  }
  return result;
}

void AddLine(RunReport& report, const std::string& text) { report.Prepend({LineKind::Same, text, text, text}); }

// A quick run's lines, shown as a run shows them, with no event handled
// in between.
void AddQuickLines(ui::ReportBox& box, RunReport& report, int count) {
  for (int i = 0; i < count; ++i) {
    box.ShowWithHead("Compare <" + std::to_string(i) + ">", report);
    AddLine(report, "line " + std::to_string(i));
    box.ShowWithHead({}, report);
  }
}

}  // namespace

class Form1ReportBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void followsTheRun_data();
  void followsTheRun();
  void bytesStayExact();
  void controlsInNamesShowVisibly_data();
  void controlsInNamesShowVisibly();
  void userEditThenRewrite();
  void summaryOnTopOfEditedBox();
  void documentFollowsWhileEventsRun();
  void keyOnBoxNotYetSynced();
  void reportReplacedBehindTheBox();
  void reportClearedBehindTheBox();
  void runLeavesNoUndo();
  void documentPositions_data();
  void documentPositions();
  void quickLinesBuiltAside();
  void movedCaretKeepsSmallEdits();
  void addressSpaceLimited();
};

void Form1ReportBoxTest::followsTheRun_data() {
  QTest::addColumn<QStringList>("names");
  QTest::newRow("plain") << QStringList{"a", "b", "c"};
  QTest::newRow("blanks and marks") << QStringList{"a b", "<x>", "c, d"};
  QTest::newRow("non-Latin") << QStringList{"日本語", "Ünïcödé", "😀 wide"};
  QTest::newRow("line break in a name") << QStringList{"one\ntwo", "cr\rhere", "end"};
}

void Form1ReportBoxTest::followsTheRun() {
  QFETCH(QStringList, names);
  ui::ReportBox box;
  RunReport report;
  std::string expected;
  for (const QString& name : names) {
    const std::string line = "  Same <" + name.toStdString() + ">";
    const std::string progress = "Compare <" + name.toStdString() + ">";
    box.ShowWithHead(progress, report);
    QCOMPARE(box.Text(), progress + report.Text());
    AddLine(report, line);
    box.ShowWithHead({}, report);
    QCOMPARE(box.Text(), report.Text());
    // The document shows the same text, through the small edits only.
    QCOMPARE(box.DocumentText(), AsDocument(box.Text()));
  }
  box.PutOnTop("Compare  3 pair files.\r\n");
  QCOMPARE(box.Text(), "Compare  3 pair files.\r\n" + report.Text());
  QVERIFY(!box.EditedByUser());
  QCOMPARE(box.WholeRenders(), 0);
  box.Clear();
  QCOMPARE(box.Text(), std::string());
  QCOMPARE(box.DocumentText(), std::string());
}

void Form1ReportBoxTest::bytesStayExact() {
  // A name that is not valid UTF-8 cannot be shown as it is, but the text
  // handed to the follow-up dialogs keeps its bytes.
  ui::ReportBox box;
  RunReport report;
  const std::string name = "/d/caf\xe9.txt";
  box.ShowWithHead("Compare <" + name + ">", report);
  AddLine(report, "  Same <" + name + "> and <" + name + ">");
  box.ShowWithHead({}, report);
  box.PutOnTop("Compare  1 pair files.\r\n");
  QCOMPARE(box.Text(), "Compare  1 pair files.\r\n  Same <" + name + "> and <" + name + ">\r\n");
}

void Form1ReportBoxTest::controlsInNamesShowVisibly_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("raw CSI byte") << QByteArray(
      "x\x9b"
      "2K");
  QTest::newRow("CSI in UTF-8") << QByteArray(
      "x\xc2\x9b"
      "2K");
  QTest::newRow("next line in UTF-8") << QByteArray("x\xc2\x85y");
  QTest::newRow("right-to-left override") << QByteArray(
      "x\xe2\x80\xae"
      "cba.txt");
  QTest::newRow("right-to-left isolate") << QByteArray(
      "x\xe2\x81\xa7"
      "cba.txt");
}

void Form1ReportBoxTest::controlsInNamesShowVisibly() {
  // A C1 control would act unseen, and a bidirectional one would show the
  // rest of the line reordered: the box shows U+FFFD for each, in place,
  // while the text handed to the follow-up dialogs keeps the name's bytes.
  QFETCH(QByteArray, name);
  ui::ReportBox box;
  RunReport report;
  const std::string line = "Different <a/" + name.toStdString() + "> and <b/" + name.toStdString() + ">";
  report.Prepend({LineKind::Different, line, "a/" + name.toStdString(), "b/" + name.toStdString()});
  box.ShowWithHead({}, report);
  QCOMPARE(box.Text(), line + "\r\n");
  box.SyncDocument();
  const QString shown = box.document()->firstBlock().text();
  QCOMPARE(shown.count(QChar(0xfffd)), 2);
  for (const QChar c : shown) {
    QVERIFY2(c.unicode() < 0x80 || c.unicode() > 0x9f, qPrintable(shown));
    QVERIFY2(c.direction() == QChar::DirL || c.direction() == QChar::DirON || c.direction() == QChar::DirWS ||
                 c.direction() == QChar::DirEN || c.direction() == QChar::DirCS || c.direction() == QChar::DirES,
             qPrintable(QString::number(c.unicode(), 16)));
  }
  // Laid out as the box lays it out, every character takes room, left to
  // right in the order of the text.
  QTextLayout layout(shown, box.document()->defaultFont());
  layout.setTextOption(box.document()->defaultTextOption());
  layout.beginLayout();
  QTextLine laidOut = layout.createLine();
  layout.endLayout();
  for (int i = 0; i < shown.size(); ++i)
    QVERIFY2(laidOut.cursorToX(i + 1) > laidOut.cursorToX(i), qPrintable(QStringLiteral("at %1").arg(i)));
  // The follow-up dialogs find the line in the box's document again.
  QCOMPARE(ui::ReportBox::AsReadBack(box.Text()), box.DocumentText());
}

void Form1ReportBoxTest::userEditThenRewrite() {
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "first");
  box.ShowWithHead({}, report);
  box.SyncDocument();  // as it is by the time the user can act
  QTextCursor cursor(box.document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QStringLiteral("typed"));
  QVERIFY(box.EditedByUser());
  QCOMPARE(box.Text(), std::string("first\r\ntyped"));
  // The run's next rewrite replaces the box, edits and all.
  AddLine(report, "second");
  box.ShowWithHead({}, report);
  QVERIFY(!box.EditedByUser());
  QCOMPARE(box.WholeRenders(), 1);
  QCOMPARE(box.Text(), std::string("second\r\nfirst\r\n"));
  QCOMPARE(box.DocumentText(), box.Text());
}

void Form1ReportBoxTest::summaryOnTopOfEditedBox() {
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "only");
  box.ShowWithHead({}, report);
  box.SyncDocument();
  QTextCursor cursor(box.document());
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(QStringLiteral("changed"));
  box.PutOnTop("Compare  1 pair files.\r\n");
  QCOMPARE(box.Text(), std::string("Compare  1 pair files.\r\nchanged\r\n"));
}

void Form1ReportBoxTest::documentFollowsWhileEventsRun() {
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "line");
  box.ShowWithHead({}, report);
  QCOMPARE(box.toPlainText(), QString());  // nothing drawn per pair
  QTRY_COMPARE_WITH_TIMEOUT(box.toPlainText(), QStringLiteral("line\n"), 1000);
}

void Form1ReportBoxTest::keyOnBoxNotYetSynced() {
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "line");
  box.ShowWithHead({}, report);
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QTest::keyClicks(&box, QStringLiteral("ab"));
  QCOMPARE(box.Text(), std::string("abline\r\n"));
  // The rewrite after an edit puts the caret back on top, where it stays.
  AddLine(report, "next");
  box.ShowWithHead({}, report);
  box.SyncDocument();
  QCOMPARE(box.textCursor().position(), 0);
  QTest::keyClicks(&box, QStringLiteral("c"));
  QCOMPARE(box.Text(), std::string("cnext\r\nline\r\n"));
}

void Form1ReportBoxTest::reportReplacedBehindTheBox() {
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "old 1");
  AddLine(report, "old 2");
  box.ShowWithHead({}, report);
  report.Clear();
  AddLine(report, "new 1");
  AddLine(report, "new 2");
  AddLine(report, "new 3");
  box.ShowWithHead("Compare <x>", report);
  QCOMPARE(box.Text(), "Compare <x>" + report.Text());
  QCOMPARE(box.DocumentText(), box.Text());
}

void Form1ReportBoxTest::reportClearedBehindTheBox() {
  // The box shows the report's own lines; once they are cleared it keeps
  // showing what it showed, and reading it never reaches for them.
  ui::ReportBox box;
  RunReport report;
  AddLine(report, "one");
  AddLine(report, "two");
  box.ShowWithHead({}, report);
  const std::string shown = box.DocumentText();
  QCOMPARE(shown, report.Text());
  AddLine(report, "three");
  box.ShowWithHead({}, report);  // not synced to the document yet
  report.Clear();
  QCOMPARE(box.Text(), shown);
  QCOMPARE(box.DocumentText(), shown);
  box.ShowWithHead({}, report);  // an empty report shown anew
  QCOMPARE(box.Text(), std::string());
}

void Form1ReportBoxTest::runLeavesNoUndo() {
  ui::ReportBox box;
  RunReport report;
  for (int i = 0; i < 5; ++i) {
    box.ShowWithHead("Compare <" + std::to_string(i) + ">", report);
    AddLine(report, std::to_string(i));
    box.ShowWithHead({}, report);
    box.SyncDocument();
  }
  QCOMPARE(box.document()->blockCount(), 6);
  QVERIFY(!box.document()->isUndoAvailable());
  QVERIFY(box.document()->isUndoRedoEnabled());
}

void Form1ReportBoxTest::documentPositions_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("positions");
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("CR LF is one break") << "ab\r\n" << 3;
  QTest::newRow("lone CR and LF count one each") << "a\rb\nc" << 5;
  QTest::newRow("LF CR is two") << "\n\r" << 2;
}

void Form1ReportBoxTest::documentPositions() {
  QFETCH(QString, text);
  QFETCH(int, positions);
  QCOMPARE(ui::DocumentPositions(text), positions);
  // And the document agrees.
  QTextDocument document;
  QTextCursor(&document).insertText(text);
  QCOMPARE(document.characterCount() - 1, positions);
}

void Form1ReportBoxTest::quickLinesBuiltAside() {
  ui::ReportBox box;
  box.resize(400, 200);
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  box.SetSyncInterval(0);  // a sync at every event pass
  RunReport report;
  AddQuickLines(box, report, 3000);
  QVERIFY(box.BuildingAside());
  QCOMPARE(box.Text(), report.Text());
  // A sync of the timer shows the newest lines, as many as the view holds.
  QCoreApplication::processEvents();
  QVERIFY(box.BuildingAside());
  QCOMPARE(box.document()->firstBlock().text(), QStringLiteral("line 2999"));
  QVERIFY(box.document()->blockCount() < 100);
  // The next finds no new line, as when a dialog holds the run: the whole
  // document goes in place.
  QTRY_VERIFY_WITH_TIMEOUT(!box.BuildingAside(), 10000);
  QCOMPARE(box.document()->blockCount(), 3001);
  QCOMPARE(box.document()->firstBlock().text(), QStringLiteral("line 2999"));
  QCOMPARE(box.DocumentText(), report.Text());
  QCOMPARE(box.WholeRenders(), 0);
  QVERIFY(!box.EditedByUser());
  // More lines go on by small edits.
  AddQuickLines(box, report, 10);
  QCOMPARE(box.DocumentText(), report.Text());
}

void Form1ReportBoxTest::movedCaretKeepsSmallEdits() {
  ui::ReportBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  RunReport report;
  AddQuickLines(box, report, 10);
  box.SyncDocument();
  QTextCursor caret(box.document()->findBlockByNumber(3));
  box.setTextCursor(caret);
  AddQuickLines(box, report, 3000);
  QVERIFY(!box.BuildingAside());
  QCOMPARE(box.DocumentText(), report.Text());
  QCOMPARE(box.textCursor().block().text(), QStringLiteral("line 6"));  // the line the caret was put on
}

void Form1ReportBoxTest::addressSpaceLimited() {
#if defined(_WIN32)
  QSKIP("no address-space limit on Windows");
#else
  // Under a limit on the address space, however large, the box keeps to its
  // own thread: Qt's painting waits for good for a thread of its own that
  // could not start.
  ui::ReportBox box;
  RunReport report;
  rlimit saved{};
  QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = saved.rlim_max == RLIM_INFINITY ? rlim_t{1} << 46 : saved.rlim_max;
  QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
  AddQuickLines(box, report, 3000);
  const bool builtAside = box.BuildingAside();
  setrlimit(RLIMIT_AS, &saved);
  QVERIFY(!builtAside);
  QCOMPARE(box.Text(), report.Text());
  QCOMPARE(box.DocumentText(), report.Text());
#endif
}

QTEST_MAIN(Form1ReportBoxTest)
#include "Form1ReportBoxTest.moc"
