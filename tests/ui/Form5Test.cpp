// The configuration dialog on the offscreen platform, with the real settings
// code writing veltrane.cfg into a temporary working folder.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <array>
#include <string>
#include <vector>

#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "forms/Module1.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "settings/Config.h"
#include "settings/Startup.h"
#include "settings/TypeList.h"
#include "ui/common/Fonts.h"
#include "ui/common/PathBox.h"
#include "ui/common/QtText.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/Form5.h"

using veltrane::testsupport::ReadFile;
using veltrane::testsupport::TempTree;
using namespace veltrane;

namespace {

using testsupport::ShownBox;
// Records every box; a confirmation gets the answer set beforehand.
using RecordingBox = testsupport::RecordingMessageBox<>;

// A temporary working folder, and where the settings file goes in it.
class WorkingFolder : public testsupport::WorkingFolder {
 public:
  // The settings code is given the bare file name, which resolves against the current folder. This
  // is the full path of the same file, for checks from outside.
  std::string ConfigPath() const { return Path(settings::kConfigFileName); }
};

// The settings start-up gives when there is no configuration file.
settings::Settings StartupDefaults() {
  // An empty tree of its own guarantees that no veltrane.cfg is found, whatever the current folder
  // holds. Boxes shown on the way are recorded and dropped.
  TempTree empty;
  RecordingBox ignored;
  return settings::LoadStartupSettings(empty.Path(settings::kConfigFileName), settings::DefaultOutputDrive(), ignored)
      .settings;
}

// A plain vector lets one QCOMPARE check count, order and spelling together.
std::vector<std::string> Entries(const settings::TextExtensions& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

QString Q(const std::string& bytes) { return ui::ToQt(bytes); }

// A dialog over a stand-in for the main window's button strip.
struct Opened {
  // The settings go into the module before the dialog is built, because the dialog fills its boxes
  // from them. The main window is shown first, so a hidden mainFrame2 afterwards is the dialog's
  // doing. show() is used instead of exec(), so control returns to the test, which can then drive
  // the dialog step by step.
  explicit Opened(const settings::Settings& settings = StartupDefaults()) {
    module.Settings = settings;
    mainWindow.resize(600, 300);
    mainFrame2 = new QFrame(&mainWindow);
    mainWindow.show();
    dialog = std::make_unique<ui::Form5>(module, box, mainFrame2, &mainWindow);
    dialog->show();
  }
  ui::PathBox* Box(const char* name) const { return dialog->findChild<ui::PathBox*>(QString::fromLatin1(name)); }
  QPushButton* Button(const char* name) const { return dialog->findChild<QPushButton*>(QString::fromLatin1(name)); }
  // Sends mouse events through the widget, so a disabled button would not react, as for a real
  // user.
  void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }

  forms::Module1 module;
  RecordingBox box;
  QWidget mainWindow;
  // Owned by mainWindow as its child; this is only a way to reach it.
  QFrame* mainFrame2 = nullptr;
  // Declared last so that it is destroyed first, while the module, the message box and the main
  // window it was given still exist. If mainWindow went first, it would delete a child dialog that
  // this pointer would then delete again.
  std::unique_ptr<ui::Form5> dialog;
};

// Delivers a drag of data onto widget as the shell would; true when the
// widget took the drop.
bool DropOn(QWidget* widget, const QMimeData& data) {
  const QPoint at = widget->rect().center();
  // The enter event has to come first: QApplication hands a drop only to the widget that accepted
  // the drag before it. If the enter is refused, the drop is not delivered and stays unaccepted,
  // so the function returns false.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return drop.isAccepted();
}

// The caller owns the result. A drop only borrows it, so the tests hold it in a unique_ptr until
// the events have been sent.
QMimeData* FilesData(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  return data;
}

}  // namespace

// Most tests here build an Opened, set texts in its PathBoxes, press a button and then compare
// four things: the settings in module, the file on disk, the recorded message boxes, and whether
// the dialog and the main window's strip are visible. Add and Remove change the extension list in
// memory at once, while the other boxes are taken over only by Save, which also writes the file. A
// test that can write creates its WorkingFolder before the dialog, so that veltrane.cfg lands in a
// temporary folder.
class Form5Test : public QObject {
  Q_OBJECT

 private slots:
  // Needed before any dialog is built, since controlPlaces compares font families.
  void initTestCase() { ui::InstallFontSubstitutes(); }

  void opensWithStartupDefaults() {
    Opened o;
    QCOMPARE(o.dialog->windowTitle(), QStringLiteral("Veltrane - Config"));
    // Boxes filled from the settings show the value behind one leading blank, which Save strips
    // again. The Add/Remove box holds no setting and starts truly empty.
    QCOMPARE(o.Box("Text2(1)")->text(), " " + Q(settings::DefaultOutputDrive()));
    QCOMPARE(o.Box("Text2(2)")->text(), QStringLiteral(" Def1.txt"));
    QCOMPARE(o.Box("Text1(1)")->text(), " " + Q(platform::kDefaultViewer));
    QCOMPARE(o.Box("Text2(0)")->text(), QStringLiteral(" txt, csv"));
    QCOMPARE(o.Box("Text1(0)")->text(), QString());
    QCOMPARE(o.dialog->focusWidget(), o.Button("Command1"));
    QVERIFY(o.box.shown.empty());
  }

  // Places are in twips, 1/1440 inch, and relative to the named container, not to the dialog.
  // Frame1(2) starts at -60, above the dialog's top edge, and that is expected as it stands.
  void controlPlaces_data() {
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");  // 0: no font of its own
    // Rows are named by the control.
    auto row = [](const char* name, const char* container, QRect twips, const char* text, double points) {
      QTest::newRow(name) << QString::fromLatin1(container) << twips << QString::fromLatin1(text) << points;
    };
    row("Frame1(2)", "Form5", {90, -60, 8985, 555}, "", 0);
    row("Label1(0)", "Frame1(2)", {120, 210, 1845, 225}, "Text File Extension", 11.25);
    row("Text2(0)", "Frame1(2)", {2130, 180, 6705, 285}, "", 9.75);
    row("Frame1(1)", "Form5", {90, 405, 8985, 555}, "", 0);
    row("Label1(1)", "Frame1(1)", {120, 210, 1845, 225}, "File Viewer", 11.25);
    row("Text1(1)", "Frame1(1)", {2130, 180, 6855, 285}, "", 9.75);
    row("Frame1(0)", "Form5", {90, 870, 8985, 555}, "", 0);
    row("Label1(2)", "Frame1(0)", {120, 210, 1845, 225}, "Output Drive", 11.25);
    row("Text2(1)", "Frame1(0)", {2130, 180, 855, 285}, "", 9.75);
    row("Label1(3)", "Frame1(0)", {3210, 210, 1155, 225}, "Output File", 11.25);
    row("Text2(2)", "Frame1(0)", {4590, 180, 4245, 285}, "", 9.75);
    row("Frame2", "Form5", {45, 1590, 9090, 615}, "", 0);
    row("Command1", "Frame2", {75, 60, 1170, 495}, "Add", 11.25);
    row("Frame1(3)", "Frame2", {1320, 0, 3285, 555}, "", 0);
    row("Label1(4)", "Frame1(3)", {120, 210, 1455, 225}, "Add / Remove", 11.25);
    row("Text1(0)", "Frame1(3)", {1680, 180, 1455, 285}, "", 9.75);
    row("Command2", "Frame2", {4710, 60, 1170, 495}, "Remove", 11.25);
    row("Command3", "Frame2", {6390, 60, 1170, 495}, "Save", 9.75);
    row("Command4", "Frame2", {7740, 60, 1230, 495}, "Close", 9.75);
  }

  void controlPlaces() {
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(double, points);
    Opened o;
    // The row name doubles as the object name, so renaming a row makes the lookup fail.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* control = o.dialog->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // The direct parent is checked first because geometry() is relative to it: the right numbers
    // in the wrong container would be the wrong place.
    QCOMPARE(control->parentWidget()->objectName(), container);
    // The expected pixels come from the same conversion the ui code offers, so rounding does not
    // have to be repeated in the table.
    QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (points > 0) {
      QCOMPARE(control->font().family(), QString::fromUtf8(ui::kGothicFace));
      // A caption may be set smaller to fit its place; a box keeps the size.
      if (qobject_cast<QLineEdit*>(control)) QCOMPARE(control->font().pointSizeF(), points);
      QVERIFY(control->font().pointSizeF() <= points);
    }
    // QLabel derives from QFrame, so labels must be caught before the frame branch, or they would
    // be held to a frame's shape.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), text);
      // Tests only the right-align bit; a vertical alignment set along with it does not matter.
      QVERIFY(label->alignment() & Qt::AlignRight);
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), text);
    } else if (auto* frame = qobject_cast<QFrame*>(control); frame && !qobject_cast<QLineEdit*>(control)) {
      // Frame2 is a bare container for the buttons, while the other frames draw a box.
      QCOMPARE(frame->frameShape(), name == "Frame2" ? QFrame::NoFrame : QFrame::Box);
      QCOMPARE(frame->focusPolicy(), Qt::NoFocus);
    }
  }

  void tabOrderAndDragging() {
    Opened o;
    const QStringList expected = {"Command1", "Command2", "Command3", "Text2(1)", "Text1(1)",
                                  "Text2(0)", "Text2(2)", "Text1(0)", "Command4"};
    QStringList order;
    QWidget* w = o.Button("Command1");
    // The focus chain is a ring, so the walk ends when it is back at Command1. The test sits at
    // the bottom because start and end are the same widget. Frames and labels are in the ring too
    // and are skipped, as Tab does not stop at them.
    do {
      if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
      w = w->nextInFocusChain();
    } while (w != o.Button("Command1"));
    QCOMPARE(order, expected);
    QCOMPARE(o.dialog->size(), QSize(ui::TwipsToPixels(9120), ui::TwipsToPixels(2280)));
    // Text can be dragged out of the list box and the Add/Remove box only.
    QVERIFY(o.Box("Text2(0)")->dragEnabled());
    QVERIFY(o.Box("Text1(0)")->dragEnabled());
    QVERIFY(!o.Box("Text1(1)")->dragEnabled());
  }

  // Each row gives both boxes as typed and what one click must leave behind. The spacing in
  // listBox matters: an odd "txt,   csv" that comes back as " txt, csv" shows that the box was
  // rewritten from the stored list, and an unchanged one shows that it was not.
  void addAndRemove_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("listBox");  // the list box as the user left it
    QTest::addColumn<QString>("addBox");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("listBoxAfter");
    QTest::addColumn<QString>("message");  // "text|title", or empty
    const QString add = "Command1", remove = "Command2";
    // What follows the first dot is taken, here "TXT". Case counts in the comparison, so it is not
    // the same entry as "txt".
    QTest::newRow("add *.TXT: a separate entry") << add << " txt, csv"
                                                 << "*.TXT" << QStringList{"txt", "csv", "TXT"} << " txt, csv, TXT"
                                                 << "";
    // The first dot decides, not the last: "a.b.c" gives "b.c", not "c".
    QTest::newRow("add a.b.c: after the first dot") << add << " txt, csv"
                                                    << "a.b.c" << QStringList{"txt", "csv", "b.c"} << " txt, csv, b.c"
                                                    << "";
    QTest::newRow("add dat") << add << " txt, csv"
                             << "dat" << QStringList{"txt", "csv", "dat"} << " txt, csv, dat"
                             << "";
    // Nothing follows the dot, so there is nothing to add. This passes without a message, unlike
    // an empty box.
    QTest::newRow("add txt.: nothing, list box rewritten") << add << "txt,   csv"
                                                           << "txt." << QStringList{"txt", "csv"} << " txt, csv"
                                                           << "";
    // Here the message comes and the box keeps its odd spacing, whereas removing an absent entry
    // shows a message and still rewrites the box.
    QTest::newRow("add present: list box untouched") << add << "txt,  csv"
                                                     << "csv" << QStringList{"txt", "csv"} << "txt,  csv"
                                                     << "Error: File Type exist| PutType/Veltrane";
    // "log" exists only in the edited box, not in the settings, so it would be lost if the box
    // were not read before adding "ini".
    QTest::newRow("add takes the edited list first")
        << add << " txt, csv, log"
        << "ini" << QStringList{"txt", "csv", "log", "ini"} << " txt, csv, log, ini"
        << "";
    QTest::newRow("add with a list typed without blanks")
        << add << " txt,csv"
        << "log" << QStringList{"txt", "csv", "log"} << " txt, csv, log"
        << "";
    // The list is stored with commas between entries, so "log,ini" as one entry would read back as
    // two.
    QTest::newRow("add refuses a comma")
        << add << " txt, csv"
        << "log,ini" << QStringList{"txt", "csv"} << " txt, csv"
        << "Error: File Type cannot hold a comma (,) or a line break| PutType/Veltrane";
    QTest::newRow("remove from a list typed without blanks") << remove << " txt,csv"
                                                             << "csv" << QStringList{"txt"} << " txt"
                                                             << "";
    // Remove cuts the text as Add does: "x.txt" means "txt".
    QTest::newRow("remove present") << remove << " txt, csv"
                                    << "x.txt" << QStringList{"csv"} << " csv"
                                    << "";
    QTest::newRow("remove absent: list box rewritten") << remove << "txt,   csv"
                                                       << "log" << QStringList{"txt", "csv"} << " txt, csv"
                                                       << "Error: No File Type| KillType/Veltrane";
    // The empty box is reported before the list box is read, so neither the list nor its spacing
    // changes. Remove does the same.
    QTest::newRow("add with empty box") << add << "txt,   csv"
                                        << "" << QStringList{"txt", "csv"} << "txt,   csv"
                                        << "File Type is not specifyed!| Set Config/Veltrane";
    QTest::newRow("remove with empty box") << remove << "txt,   csv"
                                           << "" << QStringList{"txt", "csv"} << "txt,   csv"
                                           << "File Type is not specifyed!| Set Config/Veltrane";
  }

  void addAndRemove() {
    QFETCH(QString, button);
    QFETCH(QString, listBox);
    QFETCH(QString, addBox);
    QFETCH(QStringList, entries);
    QFETCH(QString, listBoxAfter);
    QFETCH(QString, message);
    WorkingFolder folder;
    Opened o;
    o.Box("Text2(0)")->setText(listBox);
    o.Box("Text1(0)")->setText(addBox);
    o.Click(button.toLatin1().constData());

    std::vector<std::string> expected;
    for (const QString& e : entries) expected.push_back(ui::ToBytes(e));
    // The stored list is compared apart from the box text, since the two can differ: in the "add
    // present" row only the box keeps the typed spacing.
    QCOMPARE(Entries(o.module.Settings.Extensions), expected);
    QCOMPARE(o.Box("Text2(0)")->text(), listBoxAfter);
    QCOMPARE(o.Box("Text1(0)")->text(), addBox);  // the box keeps its text
    std::vector<ShownBox> shown;
    if (!message.isEmpty())
      shown.push_back({ui::ToBytes(message.section('|', 0, 0)), ui::ToBytes(message.section('|', 1))});
    QCOMPARE(o.box.shown, shown);
    QVERIFY(o.dialog->isVisible());
    // Add and Remove work in memory only; the file is left to Save.
    QVERIFY(!platform::FileExists(folder.ConfigPath()));
  }

  void saveAnswered_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }

  // The same edits are made for both answers. OK must take over each box, write the file and
  // close; Cancel must leave settings, disk, dialog and typed text as they were.
  void saveAnswered() {
    QFETCH(bool, ok);
    WorkingFolder folder;
    Opened o;
    const settings::Settings before = o.module.Settings;
    o.box.confirmAnswer = ok;
    // Blanks at both ends are there on purpose: "  /data/out/ " has to be stored as "/data/out/".
    o.Box("Text2(1)")->setText("  /data/out/ ");
    o.Box("Text2(2)")->setText(" result.txt");
    o.Box("Text1(1)")->setText(" /usr/bin/less  ");
    o.Box("Text2(0)")->setText(" txt, csv, log");
    o.Click("Command3");

    QCOMPARE(o.box.shown, (std::vector<ShownBox>{{"Save to File", " Save/Veltrane"}}));
    if (ok) {
      QCOMPARE(o.module.Settings.OutputDrive, std::string("/data/out/"));
      QCOMPARE(o.module.Settings.OutputFileName, std::string("result.txt"));
      QCOMPARE(o.module.Settings.ViewerPath, std::string("/usr/bin/less"));
      QCOMPARE(Entries(o.module.Settings.Extensions), (std::vector<std::string>{"txt", "csv", "log"}));
      // Pins the whole file byte for byte: a comment line, then drive, output file, viewer and
      // extensions, each line ended by CR LF.
      QCOMPARE(ReadFile(folder.ConfigPath()), std::string(settings::kConfigCommentLine) +
                                                  "\r\n/data/out/\r\nresult.txt\r\n/usr/bin/less\r\ntxt, csv, log\r\n");
      QVERIFY(!o.dialog->isVisible());
      QCOMPARE(o.dialog->result(), int(QDialog::Accepted));
      QVERIFY(!o.mainFrame2->isHidden());
    } else {
      QCOMPARE(o.module.Settings.OutputDrive, before.OutputDrive);
      QCOMPARE(o.module.Settings.ViewerPath, before.ViewerPath);
      QCOMPARE(Entries(o.module.Settings.Extensions), Entries(before.Extensions));
      QVERIFY(!platform::FileExists(folder.ConfigPath()));
      QVERIFY(o.dialog->isVisible());
      // The text is still as typed, blanks included, so the user can go on editing after Cancel.
      QCOMPARE(o.Box("Text2(1)")->text(), QStringLiteral("  /data/out/ "));
      QVERIFY(o.mainFrame2->isHidden());
    }
  }

  // "txt,csv" is the two extensions txt and csv at once, as the file will
  // give them after a restart.
  void saveListTypedWithoutBlanks() {
    WorkingFolder folder;
    Opened o;
    o.Box("Text2(0)")->setText(" txt,csv,log");
    o.Click("Command3");
    QCOMPARE(o.box.shown, (std::vector<ShownBox>{{"Save to File", " Save/Veltrane"}}));
    const std::vector<std::string> entries{"txt", "csv", "log"};
    QCOMPARE(Entries(o.module.Settings.Extensions), entries);
    // Would fail if the typed text had been kept as the single entry "txt,csv,log", even though
    // the file could look right.
    QVERIFY(o.module.Settings.Extensions.Contains("txt"));
    QVERIFY(ReadFile(folder.ConfigPath()).ends_with("\r\ntxt, csv, log\r\n"));

    settings::Settings restarted;
    RecordingBox reader;
    // Reads the file just written into fresh settings, as a restart would; 0 means success.
    QCOMPARE(settings::GetConfig(settings::kConfigFileName, restarted, reader), 0);
    QCOMPARE(Entries(restarted.Extensions), entries);
  }

  // A value the file cannot keep is refused with a message naming what cannot
  // be stored: nothing changes, the dialog stays open, and once mended the
  // value is saved and reads back as typed.
  void saveRefusesWhatTheFileCannotKeep() {
    WorkingFolder folder;
    Opened o;
    const settings::Settings before = o.module.Settings;
    // The viewer path holds both a double quote and a comma. The extension list is changed as
    // well, and validly, to show that one bad value holds back the good ones too.
    o.Box("Text1(1)")->setText(Q(" /opt/my \"best\",v/view"));
    o.Box("Text2(0)")->setText(" txt, csv, log");
    o.Click("Command3");
    // The confirmation comes first and is answered OK; only then are the values checked, so two
    // boxes appear in this order.
    QCOMPARE(o.box.shown, (std::vector<ShownBox>{
                              {"Save to File", " Save/Veltrane"},
                              {"Not saved: File Viewer holds a double quote (\") and a comma (,), which cannot be "
                               "stored together.",
                               " Save/Veltrane"}}));
    QVERIFY(o.dialog->isVisible());
    QVERIFY(o.mainFrame2->isHidden());
    QVERIFY(!platform::FileExists(folder.ConfigPath()));
    QCOMPARE(o.module.Settings.ViewerPath, before.ViewerPath);
    QCOMPARE(Entries(o.module.Settings.Extensions), Entries(before.Extensions));
    QCOMPARE(o.Box("Text1(1)")->text(), Q(" /opt/my \"best\",v/view"));

    // The record only grows, so it is emptied before the second attempt. Without the comma, the
    // quotes alone can be stored.
    o.box.shown.clear();
    o.Box("Text1(1)")->setText(Q(" /opt/my \"best\"/view"));
    o.Click("Command3");
    QCOMPARE(o.box.shown, (std::vector<ShownBox>{{"Save to File", " Save/Veltrane"}}));
    QVERIFY(!o.dialog->isVisible());
    settings::Settings restarted;
    RecordingBox reader;
    QCOMPARE(settings::GetConfig(settings::kConfigFileName, restarted, reader), 0);
    QCOMPARE(restarted.ViewerPath, std::string("/opt/my \"best\"/view"));
    QCOMPARE(Entries(restarted.Extensions), (std::vector<std::string>{"txt", "csv", "log"}));
  }

  void saveTooMany_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("31") << 31;
    QTest::newRow("32") << 32;
    QTest::newRow("33") << 33;
  }

  // Too many extensions bring a warning, not a refusal: the complete list still reaches the
  // settings and the file, and the dialog closes. With a count of 31 the box holds " e0, e1" and
  // so on up to e30.
  void saveTooMany() {
    QFETCH(int, count);
    WorkingFolder folder;
    Opened o;
    std::string list;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
      expected.push_back("e" + std::to_string(i));
      list += (i ? ", " : " ") + expected.back();
    }
    o.Box("Text2(0)")->setText(Q(list));
    o.Click("Command3");
    QCOMPARE(o.box.shown, (std::vector<ShownBox>{{"Save to File", " Save/Veltrane"},
                                                 {"Error: Too many File Type", " PutType/Veltrane"}}));
    QCOMPARE(Entries(o.module.Settings.Extensions), expected);
    const std::string written = ReadFile(folder.ConfigPath());
    // substr(1) drops the leading blank, which belongs to the box and not to the file.
    QVERIFY(written.ends_with("\r\n" + list.substr(1) + "\r\n"));
    QVERIFY(!o.dialog->isVisible());
  }

  // A failed write differs from a refused value: the settings are already changed when writing
  // fails, and the dialog closes all the same, so the new viewer lasts only as long as the program
  // runs.
  void saveFailureStillCloses() {
    WorkingFolder folder;
    folder.tree().Add("veltrane.cfg/");  // a folder where the file should be
    Opened o;
    o.Box("Text1(1)")->setText(" viewer");
    o.Click("Command3");
    QCOMPARE(o.module.Settings.ViewerPath, std::string("viewer"));  // changed in memory all the same
    // The confirmation and then the error. Only the error's title is checked, not its text.
    QCOMPARE(o.box.shown.size(), std::size_t(2));
    QCOMPARE(o.box.shown[1].title, std::string("GetConfig/Veltrane"));
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(!o.mainFrame2->isHidden());
  }

  void closeKeepsChangesInMemoryOnly_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("addBox");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Add") << "Command1"
                         << "log" << QStringList{"txt", "csv", "log"};
    QTest::newRow("Remove") << "Command2"
                            << "txt" << QStringList{"csv"};
  }

  void closeKeepsChangesInMemoryOnly() {
    QFETCH(QString, button);
    QFETCH(QString, addBox);
    QFETCH(QStringList, entries);
    WorkingFolder folder;
    RecordingBox writer;
    const settings::Settings saved = StartupDefaults();
    // A file is put on disk first, so that the test can tell "left unchanged" from "never
    // written".
    QCOMPARE(settings::PutConfig(settings::kConfigFileName, saved, writer), 0);
    const std::string onDisk = ReadFile(folder.ConfigPath());

    Opened o(saved);
    o.Box("Text1(0)")->setText(addBox);
    // Typed but not saved. It must reach neither the settings nor the file, whereas the extension
    // list changes as soon as the button is pressed.
    o.Box("Text1(1)")->setText(" other-viewer");
    o.Click(button.toLatin1().constData());
    o.Click("Command4");

    std::vector<std::string> expected;
    for (const QString& e : entries) expected.push_back(ui::ToBytes(e));
    QCOMPARE(Entries(o.module.Settings.Extensions), expected);
    QCOMPARE(o.module.Settings.ViewerPath, saved.ViewerPath);  // boxes are not taken over
    QCOMPARE(ReadFile(folder.ConfigPath()), onDisk);
    QVERIFY(!o.dialog->isVisible());
    // Close counts as Rejected even though Add or Remove has already changed the list in memory.
    QCOMPARE(o.dialog->result(), int(QDialog::Rejected));
  }

  void drops_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("dropped");  // relative to the temporary tree
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");  // relative path shown after " " + root, or a literal text
    QTest::addColumn<bool>("taken");
    QTest::newRow("Add/Remove box: file name") << "Text1(0)" << QStringList{"tools/view.exe"} << "x"
                                               << " view.exe" << true;
    // The temporary root is not known when the rows are made, so "@" stands for it, and the test
    // puts the real path in its place.
    QTest::newRow("viewer box: full path") << "Text1(1)" << QStringList{"tools/view.exe"} << "x"
                                           << " @tools/view.exe" << true;
    // A folder or a missing file is still taken as a drop, but it empties the box instead of
    // leaving the old "x".
    QTest::newRow("viewer box: folder empties it") << "Text1(1)" << QStringList{"tools"} << "x"
                                                   << "" << true;
    QTest::newRow("Add/Remove box: nothing there") << "Text1(0)" << QStringList{"missing.txt"} << "x"
                                                   << "" << true;
    QTest::newRow("viewer box: several files, the first")
        << "Text1(1)" << QStringList{"tools/b.sh", "tools/view.exe"} << "x"
        << " @tools/b.sh" << true;
    // These boxes take no files at all: the drop is refused and the text stays.
    QTest::newRow("list box refuses") << "Text2(0)" << QStringList{"tools/view.exe"} << " txt, csv"
                                      << " txt, csv" << false;
    QTest::newRow("drive box refuses") << "Text2(1)" << QStringList{"tools/view.exe"} << " /d/"
                                       << " /d/" << false;
    QTest::newRow("output file box refuses") << "Text2(2)" << QStringList{"tools"} << " o.txt"
                                             << " o.txt" << false;
  }

  void drops() {
    QFETCH(QString, box);
    QFETCH(QStringList, dropped);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, taken);
    TempTree tree;
    tree.Add({{"tools/view.exe", "x"}, {"tools/b.sh", "y"}});
    QStringList paths;
    for (const QString& p : dropped) paths << Q(tree.Path(ui::ToBytes(p)));
    // For " @tools/view.exe", mid(2) skips the blank and the mark, and the rest is joined to the
    // tree's root behind a fresh blank.
    if (after.startsWith(" @")) after = " " + Q(tree.Path(ui::ToBytes(after.mid(2))));

    Opened o;
    const settings::Settings settingsBefore = o.module.Settings;
    ui::PathBox* target = o.Box(box.toLatin1().constData());
    target->setText(before);
    std::unique_ptr<QMimeData> data(FilesData(paths));
    QCOMPARE(DropOn(target, *data), taken);
    QCOMPARE(target->text(), after);
    // A drop only fills the box.
    QCOMPARE(o.module.Settings.ViewerPath, settingsBefore.ViewerPath);
    QVERIFY(o.box.shown.empty());
  }

  // Joins the two steps: the drop leaves " view.exe" in the box, and Add takes what follows the
  // dot, so "exe" is appended to the start-up list.
  void droppedFileNameThenAdd() {
    TempTree tree;
    tree.Add("tools/view.exe", "x");
    Opened o;
    std::unique_ptr<QMimeData> data(FilesData({Q(tree.Path("tools/view.exe"))}));
    QVERIFY(DropOn(o.Box("Text1(0)"), *data));
    o.Click("Command1");
    QCOMPARE(Entries(o.module.Settings.Extensions), (std::vector<std::string>{"txt", "csv", "exe"}));
  }

  void textDropsInsertNothing_data() {
    QTest::addColumn<QString>("box");
    for (const char* name : {"Text2(0)", "Text2(1)", "Text2(2)", "Text1(0)", "Text1(1)"}) QTest::newRow(name) << name;
  }

  // A plain QLineEdit inserts text dropped on it. None of the five boxes may, not even the two
  // that accept files.
  void textDropsInsertNothing() {
    QFETCH(QString, box);
    Opened o;
    ui::PathBox* target = o.Box(box.toLatin1().constData());
    target->setText(" kept");
    // Carries text only and no file URLs, which sets it apart from the data FilesData makes.
    QMimeData text;
    text.setText("inserted");
    QVERIFY(!DropOn(target, text));
    QCOMPARE(target->text(), QStringLiteral(" kept"));
  }

  void mainButtonStripHiddenWhileOpen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Save") << "Save";
    QTest::newRow("Close") << "Close";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Escape") << "Escape";
  }

  // The strip must come back by each way out of the dialog, since the main window would otherwise
  // be left without its buttons. Save and Close are buttons of the dialog, while the close box and
  // Escape go through Qt's own closing paths.
  void mainButtonStripHiddenWhileOpen() {
    QFETCH(QString, how);
    WorkingFolder folder;
    Opened o;
    QVERIFY(o.mainFrame2->isHidden());
    if (how == "Save")
      o.Click("Command3");
    else if (how == "Close")
      o.Click("Command4");
    else if (how == "close box")
      QVERIFY(o.dialog->close());
    else
      QTest::keyClick(o.dialog.get(), Qt::Key_Escape);
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(!o.mainFrame2->isHidden());
  }

  // In a QDialog, Enter normally presses a default button. Add with this empty box, Remove and
  // Save would each show a message, and Close would hide the dialog, so the two checks together
  // rule out all four.
  void enterInABoxPressesNothing() {
    Opened o;
    o.Box("Text1(0)")->setFocus();
    QTest::keyClick(o.Box("Text1(0)"), Qt::Key_Return);
    QVERIFY(o.box.shown.empty());
    QVERIFY(o.dialog->isVisible());
  }

  void modalOpeningCentredOnOwner() {
    WorkingFolder folder;
    forms::Module1 module;
    module.Settings = StartupDefaults();
    RecordingBox box;
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 640, 400);
    auto* frame2 = new QFrame(&mainWindow);
    mainWindow.show();
    bool hiddenWhileOpen = false;
    QPoint centreOffset;
    // ShowConfigDialog does not return until the dialog closes, so the look inside is queued
    // beforehand and runs in the dialog's event loop. It stores what it sees for checking
    // afterwards and then presses Close to let the call return.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<ui::Form5*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      hiddenWhileOpen = frame2->isHidden();
      // Frame geometry includes the window borders, so the windows are compared as the user sees
      // them.
      centreOffset = dialog->frameGeometry().center() - mainWindow.frameGeometry().center();
      dialog->findChild<QPushButton*>("Command4")->click();
    });
    QCOMPARE(ui::ShowConfigDialog(module, box, frame2, &mainWindow), int(QDialog::Rejected));
    QVERIFY(hiddenWhileOpen);
    QVERIFY(!frame2->isHidden());
    // The offsets across and down are added, and up to 4 pixels in total are allowed for rounding.
    QVERIFY2(centreOffset.manhattanLength() <= 4, "the dialog opens centred on its owner");
  }
};

// The moc output follows the class because a Q_OBJECT class defined in a .cpp is not covered by a
// header.
QTEST_MAIN(Form5Test)
#include "Form5Test.moc"
