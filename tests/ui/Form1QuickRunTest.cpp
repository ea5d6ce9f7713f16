// Quick runs from the main window, whose report box document is built on a
// thread of its own: the box ends with exactly the report, and whatever
// reaches the box during the run finds the whole text in its document.
//
// The box's timer is slowed to a minute, so that the builder starts at the
// same line on any machine: the lines wait for the timer, and 2,048 of them
// start the builder (ReportBox::kBuildAsideFrom).
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "Form1RunSupport.h"
#include "platform/FileSystem.h"
#include "ui/common/QtText.h"
#include "ui/main/ReportBox.h"

using namespace veltrane;
using uitest::AddSamePairs;
using uitest::DuringRun;

namespace {

constexpr int kPairs = 3000;
// Where the checks act: the builder has most of the lines by then.
constexpr std::size_t kActAt = 2600;
static_assert(kActAt > ui::ReportBox::kBuildAsideFrom + ui::ReportBox::kHandOverLines && kActAt < kPairs);

struct QuickRun : uitest::RunFixture {
  testsupport::TempTree tree;
  std::vector<std::vector<std::string>> viewerCalls;

  explicit QuickRun(int pairs = kPairs) {
    AddSamePairs(tree, pairs);
    tree.Add("bin/veltrane-view", "");
    module.Settings.ViewerPath = tree.Path("bin/veltrane-view");
    form->setProgramStarter([this](const std::string&, const std::vector<std::string>& args) {
      viewerCalls.push_back(args);
      return platform::Status::Success();
    });
    SetPlaces(tree.Path("old/"), tree.Path("new/"), tree.Path("out.txt"));
    form->resize(900, 600);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    Box()->SetSyncInterval(60000);
  }
  const compare::RunReport& Report() const { return module.RunState.Report; }
  // A run, with act called at the event pass after the line-th line; false
  // when the run never came there.
  bool RunActingAt(std::size_t line, const std::function<void()>& act) {
    bool acted = false;
    DuringRun during([&] {
      if (acted || Report().LineCount() != line) return;
      acted = true;
      QVERIFY(Box()->BuildingAside());
      act();
    });
    Press("Command1");
    return acted;
  }
  bool Running() const { return form->isRunning(); }
  // The document holds every line of the report and nothing else.
  bool DocumentIsWhole() {
    const QTextDocument* document = Box()->document();
    if (document->blockCount() != static_cast<int>(Report().LineCount()) + 1) return false;
    return document->firstBlock().text() == ui::ToQt(Report().Newest(0).text) &&
           document->lastBlock().previous().text() == ui::ToQt(Report().Oldest(0).text);
  }
  // The run's end: the summary on top of exactly the report, in the
  // document as well.
  void CheckEnd(long long pairs) {
    QCOMPARE(module.RunState.PairCount, pairs);
    QCOMPARE(form->reportBoxText(), "Compare  " + std::to_string(pairs) + " pair files.\r\n" + Report().Text());
    QVERIFY(!Box()->BuildingAside());
    QCOMPARE(Box()->DocumentText(), form->reportBoxText());
    QVERIFY(!Box()->document()->isUndoAvailable());
    QVERIFY(Box()->document()->isUndoRedoEnabled());
  }
};

}  // namespace

class Form1QuickRunTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void endsWithTheWholeReport();
  void inputDuringTheRun_data();
  void inputDuringTheRun();
  void pressDuringTheRun_data();
  void pressDuringTheRun();
  void clearThenASecondRun();
  void fewLinesAreNeverBuiltAside();
  void everyLineIsDrawnOnTheWindowsThread();
};

void Form1QuickRunTest::endsWithTheWholeReport() {
  QuickRun run;
  std::size_t builtFrom = 0;
  {
    DuringRun during([&] {
      if (builtFrom == 0 && run.Box()->BuildingAside()) builtFrom = run.Report().LineCount();
    });
    run.Press("Command1");
  }
  QCOMPARE(builtFrom, ui::ReportBox::kBuildAsideFrom);
  run.CheckEnd(kPairs);
  QCOMPARE(run.Box()->WholeRenders(), 0);
  QCOMPARE(run.Box()->document()->blockCount(), kPairs + 2);
  QCOMPARE(run.Box()->textCursor().position(), 0);
  QCOMPARE(run.Box()->verticalScrollBar()->value(), 0);
}

void Form1QuickRunTest::inputDuringTheRun_data() {
  QTest::addColumn<QString>("input");
  QTest::newRow("typing") << "typing";
  QTest::newRow("click on a line") << "click";
  QTest::newRow("wheel") << "wheel";
  QTest::newRow("scroll bar") << "scroll bar";
  QTest::newRow("Show Details") << "details";
  QTest::newRow("follow-up dialog") << "dialog";
}

void Form1QuickRunTest::inputDuringTheRun() {
  QFETCH(QString, input);
  QuickRun run;
  ui::ReportBox* box = run.Box();
  // The follow-up dialogs are opened modally from the window's signals: the
  // run is held while one is open, and the box's timer sees it.
  connect(run.form.get(), &ui::Form1::deleteSameRequested, this, [&] {
    QDialog dialog(run.form.get());
    QTimer::singleShot(0, &dialog, [&] {
      QCOMPARE(run.form->reportBoxText(), run.Report().Text());
      box->SetSyncInterval(ui::ReportBox::kSyncIntervalMs);
      QTRY_VERIFY_WITH_TIMEOUT(!box->BuildingAside(), 10000);
      QVERIFY(run.DocumentIsWhole());
      box->SetSyncInterval(60000);
      dialog.reject();
    });
    dialog.exec();
  });
  const auto check = [&] {
    // What a follow-up dialog reads is exact while the document is built.
    QCOMPARE(run.form->reportBoxText(), run.Report().Text());
    // Where the third line of the whole text is shown: the box's own
    // document may hold none of it yet.
    const QPoint thirdLine(
        5, static_cast<int>(box->document()->documentMargin() + 2.5 * box->fontMetrics().lineSpacing()));
    if (input == "typing") {
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("ab"));
      QVERIFY(!box->BuildingAside());
      QCOMPARE(box->DocumentText(), "ab" + run.Report().Text());
      return;
    }
    if (input == "click") {
      QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, thirdLine);
      QVERIFY(!box->BuildingAside());
      QVERIFY(run.DocumentIsWhole());
      QCOMPARE(box->textCursor().block().text(), ui::ToQt(run.Report().Newest(2).text));
    } else if (input == "wheel") {
      QWheelEvent wheel(QPointF(50, 50), box->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(box->viewport(), &wheel);
      QVERIFY(!box->BuildingAside());
      QVERIFY(run.DocumentIsWhole());
      QVERIFY(box->verticalScrollBar()->value() > 0);
    } else if (input == "scroll bar") {
      QScrollBar* bar = box->verticalScrollBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 2));
      QVERIFY(!box->BuildingAside());
      QVERIFY(run.DocumentIsWhole());
      QVERIFY(bar->value() > 0);
    } else if (input == "details") {
      const std::unique_ptr<QMenu> menu(box->CreateContextMenu(thirdLine));
      QVERIFY(!box->BuildingAside());
      QVERIFY(run.DocumentIsWhole());
      QAction* details = menu->findChild<QAction*>(QStringLiteral("showDetails"));
      QVERIFY(details->isEnabled());
      details->trigger();
      const compare::ReportLine& line = run.Report().Newest(2);
      QCOMPARE(run.viewerCalls.size(), std::size_t{1});
      QCOMPARE(run.viewerCalls[0],
               (std::vector<std::string>{"--pair", line.path1, line.path2, "--base", platform::CurrentFolder(), "--",
                                         run.tree.Path("out.txt")}));
    } else {
      run.Press("Command3");
    }
  };
  if (input == "scroll bar" || input == "wheel") {
    // Focused already: the press or turn itself must bring the document in,
    // not the focus that a click gives the box.
    run.form->activateWindow();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
  }
  QVERIFY(run.RunActingAt(kActAt, check));
  // The rest of the run went into the document by small edits.
  run.CheckEnd(kPairs);
  QCOMPARE(box->WholeRenders(), input == "typing" ? 1 : 0);  // an edit is rendered over by the next pair
}

void Form1QuickRunTest::pressDuringTheRun_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("closes");
  QTest::newRow("Stop") << "Command2" << false;
  QTest::newRow("Exit") << "Command4" << true;
}

void Form1QuickRunTest::pressDuringTheRun() {
  QFETCH(QString, button);
  QFETCH(bool, closes);
  QuickRun run;
  QVERIFY(run.RunActingAt(kActAt, [&] {
    run.Press(button.toLatin1().constData());
    QVERIFY(run.form->isVisible());  // closed, if at all, once the run has ended
  }));
  QCOMPARE(run.form->isVisible(), !closes);
  // The press came between two pairs: no pair more.
  run.CheckEnd(static_cast<long long>(kActAt));
}

void Form1QuickRunTest::clearThenASecondRun() {
  QuickRun run;
  for (int round = 0; round < 2; ++round) {
    bool builtAside = false;
    {
      DuringRun during([&] { builtAside = builtAside || run.Box()->BuildingAside(); });
      run.Press("Command1");
    }
    QVERIFY(builtAside);
    run.CheckEnd(kPairs);
    // Stop twice after a run clears the box.
    run.Press("Command2");
    run.Press("Command2");
    QCOMPARE(run.form->reportBoxText(), std::string());
    QCOMPARE(run.Box()->DocumentText(), std::string());
  }
}

void Form1QuickRunTest::fewLinesAreNeverBuiltAside() {
  constexpr int kFew = static_cast<int>(ui::ReportBox::kBuildAsideFrom) - 1;
  QuickRun run(kFew);
  bool builtAside = false;
  {
    DuringRun during([&] { builtAside = builtAside || run.Box()->BuildingAside(); });
    run.Press("Command1");
  }
  QVERIFY(!builtAside);
  run.CheckEnd(kFew);
  QCOMPARE(run.Box()->document()->blockCount(), kFew + 2);
}

void Form1QuickRunTest::everyLineIsDrawnOnTheWindowsThread() {
  // Font engines belong to a thread and go with it: a line laid out on the
  // builder's thread would be drawn with a font engine that is gone.
  QuickRun run;
  run.Press("Command1");
  run.CheckEnd(kPairs);
  ui::ReportBox* box = run.Box();
  for (const QTextCursor::MoveOperation to : {QTextCursor::End, QTextCursor::Start, QTextCursor::End}) {
    box->moveCursor(to);
    box->ensureCursorVisible();
    QVERIFY(box->cursorRect().isValid());
    QVERIFY(!box->grab().isNull());
  }
  // Typed into the last line, the one the document began with.
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("typed at the end"));
  QVERIFY(box->cursorRect().isValid());
  QVERIFY(!box->grab().isNull());
  QVERIFY(box->Text().ends_with("\r\ntyped at the end"));
}

QTEST_MAIN(Form1QuickRunTest)
#include "Form1QuickRunTest.moc"
