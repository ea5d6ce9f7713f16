// The main window's own handlers: Resize, the Binary/Text exclusion, drops
// on the path boxes, the double-click that opens the viewer, and the
// buttons that hand over to the dialogs.
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "Form1TestSupport.h"
#include "PosixCalls.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "ui/common/Twips.h"

using namespace veltrane;

namespace {

// Includes the shift for the row of "New Files" and "Exclude", so the expected places hold in the
// editions with and without it. The height below needs no shift, as that row moves the report box
// without changing its size.
const int kFrameTop = 4455 + uitest::BothSidesRowTwips();  // twips, at Load
constexpr int kReportHeight = 2115;                        // twips, at Load

// One recorded call of the program starter. The arguments are kept as a list and not joined, so a
// test can tell one argument with blanks from several.
struct StartCall {
  std::string program;
  std::vector<std::string> args;
};

// Sends a drag enter and a drop carrying data to widget, as the desktop
// shell would; returns whether the drag was accepted.
bool Drop(QWidget* widget, QMimeData* data) {
  // The events go straight to the widget with sendEvent, which returns after the handlers have
  // run, so callers can check the results at once. The data stays the caller's and has to outlive
  // both events.
  const QPoint at = widget->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // The drop is sent even when the drag was refused. dropWithoutFiles relies on that to show that
  // such a drop changes nothing either.
  QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return enter.isAccepted();
}

// text with the system's separator for "/".
QString Native(const QString& text) { return QString::fromUtf8(platform::NativeSeparators(text.toStdString())); }

// The caller owns the returned object. It carries text beside the file URLs, as a plain line edit
// would insert dropped text; a box showing "dragged text" after a drop would have taken the wrong
// format.
QMimeData* FileUrls(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  data->setText(QStringLiteral("dragged text"));
  return data;
}

}  // namespace

// Each test builds its own Form1Fixture, so settings, dropped paths and shown messages do not
// carry over from one data row to the next.
class Form1EventsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void resizeGrowsAndShrinksBack();
  void resizeWidthOnly();
  void exclusion_data();
  void exclusion();
  void drop_data();
  void drop();
  void dropWithoutFiles_data();
  void dropWithoutFiles();
  void typingAfterDropKeepsDroppedPath();
  void doubleClick_data();
  void doubleClick();
  void viewerThatCannotStart();
  void realViewerShowsTheResolvedFile_data();
  void realViewerShowsTheResolvedFile();
  void buttons_data();
  void buttons();
  void exitClosesFollowUpsFirst();
};

void Form1EventsTest::resizeGrowsAndShrinksBack() {
  uitest::Form1Fixture fixture;
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  auto* frame2 = fixture.Find<QWidget>("Frame2");
  auto* report = fixture.Find<QWidget>("Text2");
  const QSize load = fixture.form->size();
  // growth is in twips above the load height. For 600 the report box must be 2715 twips high and
  // Frame2 must stand 600 lower than at Load. The sum is converted in one go to avoid rounding
  // twice. The checks retry, because a resize of a shown window may reach its handler later.
  const auto expect = [&](int growth) {
    QTRY_COMPARE(frame2->y(), ui::TwipsToPixels(kFrameTop + growth));
    QTRY_COMPARE(report->height(), ui::TwipsToPixels(kReportHeight + growth));
  };
  expect(0);
  fixture.form->resize(load.width(), load.height() + ui::TwipsToPixels(600));
  expect(600);
  // The 900 are counted from the load height again, not from the 600 before. A handler that added
  // up its steps would end at 1500.
  fixture.form->resize(load.width(), load.height() + ui::TwipsToPixels(900));
  expect(900);
  // Back to the load height and below: the button row and the report box
  // are back at their load places, the buttons within reach.
  fixture.form->resize(load);
  QTRY_COMPARE(fixture.form->size(), load);
  expect(0);
  // bottom() is the last pixel row inside the rectangle, so it has to be less than the height for
  // the button row to lie fully within the window.
  QVERIFY(frame2->geometry().bottom() < fixture.form->height());
  fixture.form->resize(load.width(), load.height() + ui::TwipsToPixels(900));
  expect(900);
  // The 30 are pixels, unlike the twips of the growth steps. Below the load height the growth
  // stops at 0: the controls keep their load places and do not follow the window further up.
  fixture.form->resize(load.width(), load.height() - 30);
  // Waits until the window has really shrunk, so that the check after it looks at the final state.
  QTRY_COMPARE(fixture.form->height(), load.height() - 30);
  expect(0);
  // Growing again counts from the load height, not from the last size.
  fixture.form->resize(load.width(), load.height() + ui::TwipsToPixels(300));
  expect(300);
  // Growth in height leaves the left edge of the button row and the width of the report box alone.
  QCOMPARE(frame2->x(), ui::TwipsToPixels(45));
  QCOMPARE(report->width(), ui::TwipsToPixels(9015));
}

void Form1EventsTest::resizeWidthOnly() {
  uitest::Form1Fixture fixture;
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  const QSize load = fixture.form->size();
  const QRect frame2 = fixture.Find<QWidget>("Frame2")->geometry();
  const QRect report = fixture.Find<QWidget>("Text2")->geometry();
  fixture.form->resize(load.width() + 200, load.height());
  // The wait is what gives the two comparisons below their meaning: they do not retry, and before
  // the resize has arrived they would pass without testing anything.
  QTRY_COMPARE(fixture.form->width(), load.width() + 200);
  QCOMPARE(fixture.Find<QWidget>("Frame2")->geometry(), frame2);
  QCOMPARE(fixture.Find<QWidget>("Text2")->geometry(), report);
}

// The numbers are indexes of Check4, with 4 for Binary and 5 for Text. setAfter has to be in
// ascending order, because exclusion() collects the set boxes from 0 to 5.
void Form1EventsTest::exclusion_data() {
  QTest::addColumn<QList<int>>("setBefore");
  QTest::addColumn<int>("clicked");
  QTest::addColumn<QList<int>>("setAfter");
  QTest::newRow("binary clears text") << QList<int>{5} << 4 << QList<int>{4};
  QTest::newRow("text clears binary") << QList<int>{4} << 5 << QList<int>{5};
  // Clicking a box that is set clears it. The other box of the pair must not come on in its place,
  // so both may be clear at the same time.
  QTest::newRow("clearing binary leaves text") << QList<int>{4} << 4 << QList<int>{};
  QTest::newRow("clearing text leaves binary clear") << QList<int>{5} << 5 << QList<int>{};
  // Box 0 joins 1 and 4, which gives 0, 1 and 4: a click outside the pair clears nothing.
  QTest::newRow("other box touches nothing") << QList<int>{4, 1} << 0 << QList<int>{0, 1, 4};
  QTest::newRow("sub folder with text") << QList<int>{5} << 3 << QList<int>{3, 5};
  QTest::newRow("binary alone") << QList<int>{} << 4 << QList<int>{4};
}

void Form1EventsTest::exclusion() {
  QFETCH(QList<int>, setBefore);
  QFETCH(int, clicked);
  QFETCH(QList<int>, setAfter);
  uitest::Form1Fixture fixture;
  const auto box = [&](int i) { return fixture.Find<QCheckBox>(QStringLiteral("Check4(%1)").arg(i).toLatin1()); };
  // No row sets 4 and 5 together, so the starting state does not depend on the order in which the
  // boxes are set.
  for (int i : setBefore) box(i)->setChecked(true);
  // click() toggles the box and sends the signals of a user's click, so the window's own handler
  // decides the result.
  box(clicked)->click();
  QList<int> set;
  for (int i = 0; i < 6; ++i)
    if (box(i)->isChecked()) set << i;
  QCOMPARE(set, setAfter);
}

// The five cases run for each of the three path boxes. Of several dropped items the first decides:
// "b.txt", "a.txt" and "dir" show "b.txt", whatever follows.
void Form1EventsTest::drop_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QStringList>("dropped");  // relative to the tree; "dir" is a folder
  QTest::addColumn<QString>("shown");        // relative; "/" stands for the separator
  for (int index = 0; index < 3; ++index) {
    const QByteArray box = "Text1(" + QByteArray::number(index) + ") ";
    QTest::newRow(box + "file") << index << QStringList{"a.txt"} << "a.txt";
    QTest::newRow(box + "folder") << index << QStringList{"dir"} << "dir/";
    QTest::newRow(box + "three files") << index << QStringList{"b.txt", "a.txt", "dir"} << "b.txt";
    QTest::newRow(box + "folder first") << index << QStringList{"dir", "a.txt"} << "dir/";
    // A path that does not exist is not known to be a file, and the box shows it with a separator
    // at the end, as it does for a folder.
    QTest::newRow(box + "nothing there") << index << QStringList{"gone.txt"} << "gone.txt/";
  }
}

void Form1EventsTest::drop() {
  QFETCH(int, index);
  QFETCH(QStringList, dropped);
  QFETCH(QString, shown);
  testsupport::TempTree tree;
  // A name ending in "/" makes a folder in the tree.
  tree.Add({{"a.txt", "a"}, {"b.txt", "b"}, {"dir/", ""}});
  const QString root = QString::fromStdString(tree.Root());
  uitest::Form1Fixture fixture;
  auto box = [&](int i) { return fixture.Find<QLineEdit>(QStringLiteral("Text1(%1)").arg(i).toLatin1()); };
  // Distinct old texts make a drop that reaches the wrong box visible in the loop at the end.
  for (int i = 0; i < 3; ++i) box(i)->setText(QStringLiteral("old %1").arg(i));

  QStringList paths;
  // The names are joined to the root without a separator, so the root has to end in one.
  for (const QString& name : dropped) paths << root + name;
  std::unique_ptr<QMimeData> data(FileUrls(paths));
  QVERIFY(Drop(box(index), data.get()));

  QCOMPARE(box(index)->text(), root + Native(shown));
  std::array<std::string, 4> expected{};
  // The box and DroppedPaths differ for folders: for "dir" the box shows a separator at the end,
  // while the recorded path stays as it was dropped. Comparing the whole array also shows that the
  // other slots stay empty.
  expected[static_cast<std::size_t>(index)] = (root + dropped.first()).toStdString();
  QCOMPARE(fixture.module.DroppedPaths, expected);
  for (int i = 0; i < 3; ++i)
    if (i != index) QCOMPARE(box(i)->text(), QStringLiteral("old %1").arg(i));
}

void Form1EventsTest::dropWithoutFiles_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("kind");
  for (int index = 0; index < 3; ++index) {
    QTest::newRow(QByteArray::number(index) + " text") << index << "text";
    QTest::newRow(QByteArray::number(index) + " web url") << index << "web";
  }
}

// A web address is a URL too, so testing for URLs alone would not do: a drag is accepted for local
// files. In both cases the old text and the empty DroppedPaths must survive.
void Form1EventsTest::dropWithoutFiles() {
  QFETCH(int, index);
  QFETCH(QString, kind);
  uitest::Form1Fixture fixture;
  auto* box = fixture.Find<QLineEdit>(QStringLiteral("Text1(%1)").arg(index).toLatin1());
  box->setText(QStringLiteral("old"));
  auto data = std::make_unique<QMimeData>();
  if (kind == "text")
    data->setText(QStringLiteral("dragged text"));
  else
    data->setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
  QVERIFY(!Drop(box, data.get()));
  QCOMPARE(box->text(), QStringLiteral("old"));
  QCOMPARE(fixture.module.DroppedPaths, (std::array<std::string, 4>{}));
}

void Form1EventsTest::typingAfterDropKeepsDroppedPath() {
  testsupport::TempTree tree;
  tree.Add("dir/");
  uitest::Form1Fixture fixture;
  auto* box = fixture.Find<QLineEdit>("Text1(0)");
  std::unique_ptr<QMimeData> data(FileUrls({QString::fromStdString(tree.Path("dir"))}));
  Drop(box, data.get());
  // The typed text replaces the dropped path in the box, so box and DroppedPaths now differ on
  // purpose: the slot keeps the last drop whatever is typed.
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("/typed/"));
  QCOMPARE(box->text(), QStringLiteral("/typed/"));
  QCOMPARE(fixture.module.DroppedPaths[0], tree.Path("dir"));
}

// An empty program means that the starter must not be called; message then tells whether a message
// box is expected or nothing at all. The placeholders beginning with "@" are needed because the
// temporary tree exists only once doubleClick() runs, which resolves them.
void Form1EventsTest::doubleClick_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("viewer");   // ViewerPath; "@file" is an existing file, "@folder" the tree
  QTest::addColumn<QString>("boxText");  // Output File box
  QTest::addColumn<QString>("program");  // "" when nothing starts; "@file" as above
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");  // the box shown instead, "@folder" as above
  // Title and text of the message box joined by "|", the form in which the fixture records
  // messages. %1 takes the configured viewer.
  const QString missing = QStringLiteral(" Viewer/Veltrane|Cannot start the viewer %1: there is no such program");
  // This system's fallback viewer, and a program found on PATH.
  const QString opener = QString::fromUtf8(platform::kDefaultViewer);
  const QString onPath = testsupport::kOnWindows ? QStringLiteral("cmd.exe") : QStringLiteral("sh");
  // The file the viewer gets: the box's text with this system's separator.
  const auto file = [](const char* text) { return Native(QString::fromUtf8(text)); };
  // A double-click on an input box starts nothing and shows no message, even though the output box
  // names a file.
  QTest::newRow("Compare File 1 box") << 0 << ""
                                      << "/o/Def1.txt"
                                      << "" << QStringList{} << "";
  QTest::newRow("Compare File 2 box") << 1 << ""
                                      << "/o/Def1.txt"
                                      << "" << QStringList{} << "";
  QTest::newRow("no viewer set") << 2 << ""
                                 << "/o/Def1.txt" << opener << QStringList{file("/o/Def1.txt")} << "";
  // A viewer that is a folder, or that names nothing, is turned down before the starter is called,
  // so the message appears with no recorded call.
  QTest::newRow("viewer is a folder") << 2 << "@folder"
                                      << "/o/Def1.txt"
                                      << "" << QStringList{} << missing.arg("@folder");
  QTest::newRow("viewer names nothing") << 2 << "/no/such/viewer"
                                        << "/o/Def1.txt"
                                        << "" << QStringList{} << missing.arg("/no/such/viewer");
  QTest::newRow("viewer file") << 2 << "@file"
                               << "/o/Def1.txt"
                               << "@file" << QStringList{file("/o/Def1.txt")} << "";
  // A bare program name found on PATH goes to the starter as configured, not as the full path
  // where it was found.
  QTest::newRow("viewer on PATH") << 2 << onPath << "/o/Def1.txt" << onPath << QStringList{file("/o/Def1.txt")} << "";
  // The blanks and the semicolon must reach the viewer inside a single argument, neither split nor
  // read by a shell.
  QTest::newRow("blanks stay one argument")
      << 2 << onPath << "/o/my out; rm x.txt" << onPath << QStringList{file("/o/my out; rm x.txt")} << "";
  QTest::newRow("empty box: the configured file name") << 2 << ""
                                                       << "" << opener << QStringList{"Def1.txt"} << "";
  // "/o/" ends in a separator and therefore counts as a folder, so the configured name is added:
  // "/o/Def1.txt".
  QTest::newRow("folder box: the configured file name appended")
      << 2 << ""
      << "/o/" << opener << QStringList{file("/o/Def1.txt")} << "";
  // A viewer could take "-r.out" for an option. With "./" in front it names the same file and no
  // longer begins with a dash.
  QTest::newRow("a name that reads as an option")
      << 2 << onPath << "-r.out" << onPath << QStringList{file("./-r.out")} << "";
  // A viewer with the program name veltrane-view gets the current folder after "--base", then "--"
  // and the name unchanged. The "--" does the work that "./" does for other viewers.
  QTest::newRow("this system's viewer takes the file after --")
      << 2 << "@veltrane-view"
      << "-r.out"
      << "@veltrane-view" << QStringList{"--base", QString::fromStdString(platform::CurrentFolder()), "--", "-r.out"}
      << "";
}

void Form1EventsTest::doubleClick() {
  QFETCH(int, index);
  QFETCH(QString, viewer);
  QFETCH(QString, boxText);
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  testsupport::TempTree tree;
  tree.Add("viewer", "#!/bin/sh\n");
  const std::string ownViewer = "bin/" + platform::ProgramFileName("veltrane-view");
  tree.Add(ownViewer, "#!/bin/sh\n");
  // The parameter is a copy because replace() edits it in place. The first two placeholders stand
  // for the whole text, while "@folder" may also lie within a longer one such as the expected
  // message.
  const auto resolve = [&](QString text) {
    if (text == "@file") return tree.Path("viewer");
    if (text == "@veltrane-view") return tree.Path(ownViewer);
    return text.replace("@folder", QString::fromStdString(tree.Root())).toStdString();
  };
  uitest::Form1Fixture fixture;
  fixture.module.Settings.ViewerPath = resolve(viewer);
  fixture.module.Settings.OutputFileName = "Def1.txt";
  std::vector<StartCall> calls;
  fixture.form->setProgramStarter([&](const std::string& p, const std::vector<std::string>& a) {
    calls.push_back({p, a});
    return platform::Status::Success();
  });
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  fixture.Find<QLineEdit>("Text1(2)")->setText(boxText);
  QTest::mouseDClick(fixture.Find<QLineEdit>(QStringLiteral("Text1(%1)").arg(index).toLatin1()), Qt::LeftButton);

  // Without an expected start, the number of calls must be 0 and the messages must match exactly.
  // The return keeps the test away from calls[0], which does not exist here.
  if (program.isEmpty()) {
    QCOMPARE(calls.size(), std::size_t{0});
    QCOMPARE(fixture.messages.shown,
             message.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{resolve(message)});
    return;
  }
  // Shows that one double-click starts one program, and guards the access to calls[0] below.
  QCOMPARE(calls.size(), std::size_t{1});
  QCOMPARE(calls[0].program, resolve(program));
  std::vector<std::string> expectedArgs;
  for (const QString& arg : args) expectedArgs.push_back(arg.toStdString());
  QCOMPARE(calls[0].args, expectedArgs);
  QVERIFY(fixture.messages.shown.empty());
}

void Form1EventsTest::viewerThatCannotStart() {
  uitest::Form1Fixture fixture;
  // Here the viewer gets past the checks and the start itself fails. The text of the returned
  // status must then end the message, after the viewer's name and a colon.
  fixture.form->setProgramStarter([](const std::string&, const std::vector<std::string>&) {
    return platform::Status{2, "No such file or directory"};
  });
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  QTest::mouseDClick(fixture.Find<QLineEdit>("Text1(2)"), Qt::LeftButton);
  QCOMPARE(fixture.messages.shown, std::vector<std::string>{std::string(" Viewer/Veltrane|Cannot start the viewer ") +
                                                            platform::kDefaultViewer + ": No such file or directory"});
}

void Form1EventsTest::realViewerShowsTheResolvedFile_data() {
  QTest::addColumn<QString>("viewer");    // the configured viewer's file name
  QTest::addColumn<QString>("boxText");   // relative to the working folder
  QTest::addColumn<QString>("fileName");  // OutputFileName
  QTest::addColumn<QString>("shown");     // the file the viewer must get
  // Both viewer names run the same three cases, since the form passes the file in two different
  // ways: with "--base" and "--", or as one argument that may need "./" in front.
  for (const char* viewer : {"veltrane-view", "other-viewer"}) {
    QTest::addRow("%s: a name that begins with -", viewer) << viewer << "-r.out"
                                                           << "Def1.txt"
                                                           << "-r.out";
    QTest::addRow("%s: a folder box", viewer) << viewer << "out/"
                                              << "Def1.txt"
                                              << "out/Def1.txt";
    // The folder and the file name both begin with a dash, so the joined path "-o/-r.out" does
    // too.
    QTest::addRow("%s: a folder box and a name that begins with -", viewer) << viewer << "-o/"
                                                                            << "-r.out"
                                                                            << "-o/-r.out";
  }
}

// The real viewer, started by the real program starter after a real run:
// it must load the run's output file, whatever the box and the file's name
// look like. The configured viewer is a script that runs veltrane-view,
// under the name of this system's viewer, or under another name as any
// other viewer that takes its one argument for the file.
void Form1EventsTest::realViewerShowsTheResolvedFile() {
  QFETCH(QString, viewer);
  QFETCH(QString, boxText);
  QFETCH(QString, fileName);
  QFETCH(QString, shown);
  if (testsupport::kOnWindows) QSKIP("the viewer stand-in that reports what it got is a POSIX shell script");
  // The box texts and the expected files are relative, so the tree has to be the working folder
  // before the run starts.
  testsupport::WorkingFolder folder;
  testsupport::TempTree& tree = folder.tree();
  // The two x.txt files share a name and differ in content. "out/" and "-o/" exist beforehand, so
  // that the box can name them as folders.
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}, {"out/", ""}, {"-o/", ""}});
  const std::string status = tree.Path("status");
  const std::string script =
      uitest::WriteViewerScript(tree, viewer.toStdString(), VELTRANE_VIEW_PATH, viewer == "veltrane-view", status);
  uitest::Form1Fixture fixture;
  fixture.module.Settings.ViewerPath = script;
  fixture.module.Settings.OutputFileName = fileName.toStdString();
  fixture.Find<QLineEdit>("Text1(0)")->setText(QString::fromStdString(tree.Path("a/")));
  fixture.Find<QLineEdit>("Text1(1)")->setText(QString::fromStdString(tree.Path("b/")));
  fixture.Find<QLineEdit>("Text1(2)")->setText(boxText);
  fixture.Find<QPushButton>("Command1")->click();
  // The output file must be there as soon as click() returns. A failure here points to the run;
  // one further down points to the way the viewer was started.
  QVERIFY(platform::FileExists(tree.Path(shown.toStdString())));
  fixture.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
  QTest::mouseDClick(fixture.Find<QLineEdit>("Text1(2)"), Qt::LeftButton);
  QVERIFY(fixture.messages.shown.empty());
  // The viewer is a process of its own and goes on after the double-click has returned, so the
  // test waits up to 60 seconds for the script's status file.
  QTRY_VERIFY_WITH_TIMEOUT(platform::FileExists(status), 60000);
  // The viewer loaded the file (status 0), and got it as one operand.
  const std::string got = testsupport::ReadFile(status);
  QVERIFY2(got.starts_with("0 "), got.c_str());
  // The name is searched for within the text, because what comes before it may differ between the
  // two ways of passing the file.
  QVERIFY2(got.find(shown.toStdString()) != std::string::npos, got.c_str());
}

// The number is a position in the array of spies that buttons() builds, so the two orders have to
// change together.
void Form1EventsTest::buttons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("signal");  // index into the spies below
  QTest::newRow("Config") << "Command7" << 0;
  QTest::newRow("Del Same") << "Command3" << 1;
  QTest::newRow("Del Non Exist") << "Command6" << 2;
  QTest::newRow("Copy Difference") << "Command5" << 3;
}

void Form1EventsTest::buttons() {
  QFETCH(QString, button);
  QFETCH(int, signal);
  uitest::Form1Fixture fixture;
  ui::Form1* form = fixture.form.get();
  QSignalSpy config(form, &ui::Form1::configRequested);
  // The spies have to exist before the click, as they record only the signals sent after they were
  // made.
  QSignalSpy deleteSame(form, &ui::Form1::deleteSameRequested);
  QSignalSpy deleteNonExist(form, &ui::Form1::deleteNonExistRequested);
  QSignalSpy copyDifference(form, &ui::Form1::copyDifferenceRequested);
  QSignalSpy closeFollowUps(form, &ui::Form1::closeFollowUpDialogsRequested);
  const std::array<QSignalSpy*, 4> spies = {&config, &deleteSame, &deleteNonExist, &copyDifference};
  fixture.Find<QPushButton>(button.toLatin1())->click();
  // The clicked button sends its own signal exactly once and none of the other three. For "Del
  // Same" the counts are 0, 1, 0, 0.
  for (int i = 0; i < 4; ++i) QCOMPARE(spies[static_cast<std::size_t>(i)]->count(), i == signal ? 1 : 0);
  // None of these buttons asks for the follow-up dialogs to be closed; exitClosesFollowUpsFirst
  // covers the one that does.
  QCOMPARE(closeFollowUps.count(), 0);
}

void Form1EventsTest::exitClosesFollowUpsFirst() {
  uitest::Form1Fixture fixture;
  ui::Form1* form = fixture.form.get();
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form));
  // One entry is added for each signal, so comparing with a single true proves two things: the
  // signal came once, and the window was still visible when it came.
  std::vector<bool> visibleAtSignal;
  connect(form, &ui::Form1::closeFollowUpDialogsRequested, this, [&] { visibleAtSignal.push_back(form->isVisible()); });
  fixture.Find<QPushButton>("Command4")->click();
  QCOMPARE(visibleAtSignal, std::vector<bool>{true});
  // No retry is needed, as the window must already be closed when click() returns.
  QVERIFY(!form->isVisible());
}

QTEST_MAIN(Form1EventsTest)
#include "Form1EventsTest.moc"
