// Start-up on the offscreen platform: the real settings code reading
// veltrane.cfg from a temporary working folder, the real main window and the
// real configuration dialog, closed from a timer while it runs modally.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CacheHome.h"
#include "PosixCalls.h"
#include "RecordingMessageBox.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "app/Main.h"
#include "forms/Module1.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "settings/Config.h"
#include "settings/Startup.h"
#include "ui/common/Fonts.h"
#include "ui/common/PathBox.h"
#include "ui/common/QtText.h"
#include "ui/dialogs/Form5.h"
#include "ui/main/Form1.h"

using veltrane::testsupport::ReadFile;
using veltrane::testsupport::RunProgram;
using veltrane::testsupport::TempTree;
using namespace veltrane;

namespace {

// Records every box; a confirmation is answered OK.
using RecordingBox = testsupport::RecordingMessageBox<>;

// The viewer a start without one configured takes: the build puts
// veltrane-view beside the test program, as an installation puts it beside
// veltrane.
std::string DefaultViewer() { return settings::DefaultViewer(platform::ExecutableFolder()); }

// A temporary working folder, and where the settings file goes in it.
class WorkingFolder : public testsupport::WorkingFolder {
 public:
  // Tests read the file back through this path to check what a start or the dialog's Save left on
  // disk.
  std::string ConfigPath() const { return Path(settings::kConfigFileName); }
};

// Waits for the configuration dialog to run modally, notes what the screen
// looks like then, and closes it the given way.
class DialogWatcher {
 public:
  // CloseButton and Save click the dialog's own buttons, found by object name; CloseBox calls
  // close() on the dialog itself, as the window frame's button would.
  enum class Close { CloseButton, CloseBox, Save };

  // Must be built before the call that opens the dialog, because that call blocks until the dialog
  // is closed. The lambda keeps a reference to the box and a pointer to this object, so the box
  // has to outlive the watcher; the tests declare it first for that reason.
  DialogWatcher(const RecordingBox& box, Close how) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, &box, how] {
      auto* dialog = qobject_cast<ui::Form5*>(QApplication::activeModalWidget());
      // Without a modal Form5 the watcher leaves every field at its default and does not try
      // again, as the timer is single-shot. A test sees this as opened being false.
      if (dialog == nullptr) return;
      auto* main = qobject_cast<ui::Form1*>(dialog->parentWidget());
      opened = true;
      // The count is taken while the dialog is up, so a test can tell a message shown before the
      // dialog from one shown after it.
      boxesBefore = box.shown.size();
      mainExisted = main != nullptr;
      mainVisible = main != nullptr && main->isVisible();
      // isHidden() is asked here, not isVisible(): a child of a hidden window is never visible, so
      // during start-up isVisible() would be false even for a frame nobody had hidden.
      mainFrame2Hidden = main != nullptr && main->frame2()->isHidden();
      // focusWidget() gives the dialog's own focus child whether or not the window is active, so
      // the result does not depend on window activation.
      focusOnAdd = dialog->focusWidget() == dialog->findChild<QPushButton*>("Command1");
      // The texts are copied out now because the dialog may no longer exist when the test looks at
      // them. The names carry the index in brackets, as in "Text2(0)".
      for (const char* name : {"Text2(0)", "Text2(1)", "Text2(2)", "Text1(1)"})
        boxTexts[name] = dialog->findChild<ui::PathBox*>(QString::fromLatin1(name))->text();
      // Closing comes last, after everything has been noted. It ends the modal loop, and the call
      // that opened the dialog then goes on.
      switch (how) {
        case Close::CloseButton:
          dialog->findChild<QPushButton*>("Command4")->click();
          break;
        case Close::CloseBox:
          dialog->close();
          break;
        case Close::Save:
          dialog->findChild<QPushButton*>("Command3")->click();
          break;
      }
    });
    // A zero timeout does not run the lambda here; it fires once an event loop runs, which for
    // these tests is the dialog's modal loop.
    timer_.start(0);
  }

  // Check this one first: the fields below mean something only when it is true.
  bool opened = false;
  std::size_t boxesBefore = 0;  // boxes shown before the dialog opened
  bool mainExisted = false;
  bool mainVisible = false;
  bool mainFrame2Hidden = false;
  bool focusOnAdd = false;
  std::map<std::string, QString> boxTexts;

 private:
  // As a member, the timer goes with the watcher, so a watcher whose timer has not fired yet
  // cannot call into a destroyed object later.
  QTimer timer_;
};

// Copies the list into a plain vector, which can be compared in one QCOMPARE with the order of the
// entries included.
std::vector<std::string> Entries(const settings::TextExtensions& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

const std::string kComment = std::string(settings::kConfigCommentLine) + "\r\n";
// The default output drive: the home folder on Linux, the profile's drive
// root on Windows.
std::string Home() { return settings::DefaultOutputDrive(); }

// Sets or removes an environment variable for as long as it lives.
class EnvSetting {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals. The old value is copied, since the text getenv returns may change once setenv is
  // called.
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, while "" sets it to an empty text. The tests need both,
    // as HOME unset and HOME empty are separate cases.
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Puts back the earlier value, or removes the variable again if there was none, also when a
  // failed check leaves the test early.
  ~EnvSetting() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

// Lets the type travel in a test data column and be read by QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(DialogWatcher::Close)
using Form1Request = void (veltrane::ui::Form1::*)();
// The alias is needed because QFETCH declares a variable from the type name, which the bare member
// pointer syntax does not allow.
Q_DECLARE_METATYPE(Form1Request)

class StartupTest : public QObject {
  Q_OBJECT
  TempTree configHome_;

 private slots:
  // Qt Test runs this once before the first test, so both settings are in place before a window is
  // created.
  void initTestCase() {
    ui::InstallFontSubstitutes();
    // What the window remembers goes to a folder of this test's own, never
    // to the user's.
    ::setenv(testsupport::kConfigHomeVariable, configHome_.Root().c_str(), 1);
  }

  void unreadableFileOpensTheDialogFirst_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no file at all
    QTest::addColumn<DialogWatcher::Close>("how");
    using C = DialogWatcher::Close;
    QTest::newRow("no file, Close") << QByteArray() << C::CloseButton;
    QTest::newRow("no file, close box") << QByteArray() << C::CloseBox;
    QTest::newRow("no file, Save") << QByteArray() << C::Save;
    QTest::newRow("two values only, Close")
        << QByteArray::fromStdString(kComment + "/mnt/x/\r\nout.txt\r\n") << C::CloseButton;
  }

  void unreadableFileOpensTheDialogFirst() {
    QFETCH(QByteArray, file);
    QFETCH(DialogWatcher::Close, how);
    WorkingFolder folder;
    if (!file.isEmpty()) folder.tree().Add(settings::kConfigFileName, file.toStdString());

    forms::Module1 module;
    RecordingBox box;
    DialogWatcher watcher(box, how);
    // Does not return until the watcher has closed the dialog, so by the next line the message,
    // the dialog and the showing of the main window are all over.
    const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);

    QVERIFY(watcher.opened);
    QCOMPARE(watcher.boxesBefore, std::size_t(1));
    QCOMPARE(box.shown[0].title, std::string("GetConfig/Veltrane"));
    // The main window exists hidden behind the dialog, without its buttons.
    QVERIFY(watcher.mainExisted);
    QVERIFY(!watcher.mainVisible);
    QVERIFY(watcher.mainFrame2Hidden);
    QVERIFY(watcher.focusOnAdd);
    // The boxes show each value with one blank in front, while the settings checked further down
    // hold it without: " Def1.txt" here, "Def1.txt" there.
    QCOMPARE(watcher.boxTexts["Text2(1)"], " " + ui::ToQt(Home()));
    QCOMPARE(watcher.boxTexts["Text2(2)"], QStringLiteral(" Def1.txt"));
    QCOMPARE(watcher.boxTexts["Text1(1)"], " " + ui::ToQt(DefaultViewer()));
    QCOMPARE(watcher.boxTexts["Text2(0)"], QStringLiteral(" txt, csv"));
    // Then the main window, with its buttons back.
    QVERIFY(form1->isVisible());
    QVERIFY(!form1->frame2()->isHidden());

    QCOMPARE(module.AppFolder, platform::ExecutableFolder());
    QCOMPARE(module.Settings.OutputDrive, Home());
    QCOMPARE(module.Settings.OutputFileName, std::string("Def1.txt"));
    QCOMPARE(module.Settings.ViewerPath, DefaultViewer());
    QCOMPARE(Entries(module.Settings.Extensions), (std::vector<std::string>{"txt", "csv"}));

    // Save writes the comment line and the four values in file order, without the leading blank of
    // the boxes and with the extensions joined by ", ".
    if (how == DialogWatcher::Close::Save) {
      QCOMPARE(ReadFile(folder.ConfigPath()),
               kComment + Home() + "\r\nDef1.txt\r\n" + DefaultViewer() + "\r\ntxt, csv\r\n");
    } else {
      // Start-up itself writes nothing, so the next start is the same.
      QCOMPARE(ReadFile(folder.ConfigPath()), file.toStdString());
      // A second start in the same folder meets the same file, so it must show its one message and
      // open the dialog again. It gets a module and a box of its own, so that nothing is carried
      // over and the count starts at zero.
      forms::Module1 again;
      RecordingBox againBox;
      DialogWatcher againWatcher(againBox, DialogWatcher::Close::CloseButton);
      const std::unique_ptr<ui::Form1> againForm1 = app::StartUp(again, againBox);
      QVERIFY(againWatcher.opened);
      QCOMPARE(againBox.shown.size(), std::size_t(1));
    }
  }

  void readableFileFillsIn_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("drive");  // "~/" stands for the default drive (Home())
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QStringList>("extensions");
    auto row = [](const char* name, const std::string& lines, const char* drive, const char* fileName,
                  const char* viewer, const QStringList& extensions) {
      QTest::newRow(name) << QByteArray::fromStdString(kComment + lines) << drive << fileName << viewer << extensions;
    };
    row("ends after line 4", "/out/\r\nresult.txt\r\nless\r\n", "/out/", "result.txt", "less", {});
    row("empty line 5", "/out/\r\nresult.txt\r\nless\r\n\r\n", "/out/", "result.txt", "less", {});
    row("all four lines", "/out/\r\nresult.txt\r\nless\r\nlog, ini\r\n", "/out/", "result.txt", "less", {"log", "ini"});
    // "@" stands for the default viewer: the one beside the program, built beside the tests.
    row("empty lines 2-4", "\r\n\r\n\r\ntxt\r\n", "~/", "~/Def1.txt", "@", {"txt"});
    // An empty drive does not touch a file name that is given: "result.txt" stays as it is, with
    // no folder put before it.
    row("empty line 2", "\r\nresult.txt\r\nless\r\n", "~/", "result.txt", "less", {});
    // The default name is built on the drive just read, so "/out/" gives "/out/Def1.txt" and not a
    // name in the home folder.
    row("empty line 3: the drive it has then", "/out/\r\n\r\nless\r\n", "/out/", "/out/Def1.txt", "less", {});
    row("empty line 4", "/out/\r\nresult.txt\r\n\r\ncsv\r\n", "/out/", "result.txt", "@", {"csv"});
  }

  void readableFileFillsIn() {
    QFETCH(QByteArray, file);
    QFETCH(QString, drive);
    QFETCH(QString, fileName);
    QFETCH(QString, viewer);
    QFETCH(QStringList, extensions);
    const QString home = ui::ToQt(Home());
    // The slash is replaced together with the tilde, so the separator in front of "Def1.txt" has
    // to come from Home() itself.
    drive.replace("~/", home);
    fileName.replace("~/", home);
    if (viewer == QStringLiteral("@")) viewer = ui::ToQt(DefaultViewer());
    WorkingFolder folder;
    folder.tree().Add(settings::kConfigFileName, file.toStdString());

    forms::Module1 module;
    RecordingBox box;
    // No dialog is expected. The watcher is there so that one that did open would be closed and
    // fail the next check, where otherwise the test would wait in it for good.
    DialogWatcher watcher(box, DialogWatcher::Close::CloseButton);
    const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);

    QVERIFY(!watcher.opened);
    QVERIFY(box.shown.empty());
    QVERIFY(form1->isVisible());
    QVERIFY(!form1->frame2()->isHidden());
    QCOMPARE(ui::ToQt(module.Settings.OutputDrive), drive);
    QCOMPARE(ui::ToQt(module.Settings.OutputFileName), fileName);
    QCOMPARE(ui::ToQt(module.Settings.ViewerPath), viewer);
    QStringList entries;
    for (const std::string& e : Entries(module.Settings.Extensions)) entries << ui::ToQt(e);
    QCOMPARE(entries, extensions);
    // A start that reads the file must leave it byte for byte as it was, even where defaults
    // filled empty lines.
    QCOMPARE(ReadFile(folder.ConfigPath()), file.toStdString());
  }

  void withoutHomeTheCurrentFolder_data() {
    QTest::addColumn<bool>("unset");  // else set to ""
    QTest::newRow("HOME unset") << true;
    QTest::newRow("HOME empty") << false;
  }

  // Without a home folder the output goes to the folder the program was
  // started in, never into the program's own folder.
  void withoutHomeTheCurrentFolder() {
    QFETCH(bool, unset);
    if (testsupport::kOnWindows)
      QSKIP("the default output drive is the profile's drive root there, whatever HOME holds");
    WorkingFolder folder;
    folder.tree().Add(settings::kConfigFileName, kComment + "\r\n\r\nless\r\ntxt\r\n");
    const std::string here = platform::CurrentFolder();
    QVERIFY(!here.empty());
    // Checks the premise: were the two folders the same, the comparisons below could not tell
    // which of them was taken.
    QVERIFY(here != platform::ExecutableFolder());
    EnvSetting home("HOME", unset ? nullptr : "");
    forms::Module1 module;
    RecordingBox box;
    const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);
    QVERIFY(box.shown.empty());
    QCOMPARE(module.Settings.OutputDrive, here);
    QCOMPARE(module.Settings.OutputFileName, here + "Def1.txt");
    // The main window must show the same full name that the settings hold.
    QCOMPARE(form1->text1Text(2), ui::ToQt(here + "Def1.txt"));
  }

  void configRequestOpensTheDialog() {
    WorkingFolder folder;
    folder.tree().Add(settings::kConfigFileName, kComment + "/out/\r\nresult.txt\r\nless\r\ntxt\r\n");
    forms::Module1 module;
    RecordingBox box;
    const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);
    QVERIFY(form1->isVisible());

    // Made only after the start is over, so the timer cannot fire before the request that opens
    // the dialog.
    DialogWatcher watcher(box, DialogWatcher::Close::CloseBox);
    emit form1->configRequested();  // returns once the dialog has closed
    QVERIFY(watcher.opened);
    // Unlike during start-up, the main window stays visible behind the dialog; only its frame2 is
    // hidden until the dialog closes.
    QVERIFY(watcher.mainVisible);
    QVERIFY(watcher.mainFrame2Hidden);
    QCOMPARE(watcher.boxTexts["Text1(1)"], QStringLiteral(" less"));
    QVERIFY(!form1->frame2()->isHidden());
    QVERIFY(box.shown.empty());
  }

  void followUpRequestsOpenTheirDialogs_data() {
    QTest::addColumn<Form1Request>("request");
    QTest::addColumn<QString>("dialogClass");
    // Each row pairs a signal of the main window with the class name that Qt's meta-object reports
    // for the dialog, namespace included.
    QTest::newRow("Del Same") << &ui::Form1::deleteSameRequested << "veltrane::ui::Form3";
    QTest::newRow("Del Non Exist") << &ui::Form1::deleteNonExistRequested << "veltrane::ui::Form4";
    QTest::newRow("Copy Difference") << &ui::Form1::copyDifferenceRequested << "veltrane::ui::Form2";
  }

  void followUpRequestsOpenTheirDialogs() {
    QFETCH(Form1Request, request);
    QFETCH(QString, dialogClass);
    WorkingFolder folder;
    folder.tree().Add(settings::kConfigFileName, kComment + "/out/\r\nresult.txt\r\nless\r\ntxt\r\n");
    forms::Module1 module;
    RecordingBox box;
    const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);

    QString opened;
    // Queued before the request is sent, because the request blocks; the timer then fires inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [&opened] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
      }
    });
    (form1.get()->*request)();  // returns once the dialog has closed
    // If no dialog came up, the text is still empty and the comparison fails.
    QCOMPARE(opened, dialogClass);
  }

  void displayAvailable_data() {
    QTest::addColumn<QString>("display");  // "-": unset
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("available");
    QTest::newRow("nothing") << "-"
                             << "-"
                             << "-"
                             << "" << false;
    // An empty variable counts as no display. That is why "-" marks an unset one: "" is a case of
    // its own.
    QTest::newRow("empty DISPLAY") << ""
                                   << "-"
                                   << "-"
                                   << "" << false;
    QTest::newRow("DISPLAY") << ":0"
                             << "-"
                             << "-"
                             << "" << true;
    QTest::newRow("WAYLAND_DISPLAY") << "-"
                                     << "wayland-0"
                                     << "-"
                                     << "" << true;
    QTest::newRow("QT_QPA_PLATFORM") << "-"
                                     << "-"
                                     << "offscreen"
                                     << "" << true;
    QTest::newRow("-platform argument") << "-"
                                        << "-"
                                        << "-"
                                        << "-platform" << true;
  }

  void displayAvailable() {
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QFETCH(QString, argument);
    QFETCH(bool, available);
    if (testsupport::kOnWindows) available = true;  // a Windows program always has its desktop
    const auto value = [](const QString& v) { return v == "-" ? std::optional<QByteArray>() : v.toUtf8(); };
    // Kept in named variables so that the bytes constData() points to are still there when setenv
    // copies them.
    const auto d = value(display), w = value(wayland), p = value(platform);
    EnvSetting envDisplay("DISPLAY", d ? d->constData() : nullptr);
    EnvSetting envWayland("WAYLAND_DISPLAY", w ? w->constData() : nullptr);
    EnvSetting envPlatform("QT_QPA_PLATFORM", p ? p->constData() : nullptr);
    QByteArray program = "veltrane", arg = argument.toUtf8(), arg2 = "offscreen";
    std::vector<char*> argv = {program.data()};
    // The option comes with its value, so the last row passes three arguments: veltrane,
    // -platform, offscreen.
    if (!arg.isEmpty()) argv.insert(argv.end(), {arg.data(), arg2.data()});
    QCOMPARE(app::DisplayAvailable(static_cast<int>(argv.size()), argv.data()), available);
  }

  void programWithoutDisplayExits2() {
    if (testsupport::kOnWindows) QSKIP("a Windows program always has its desktop");
    // All three have to go, as displayAvailable shows that one of them alone is enough to count as
    // a display.
    EnvSetting envDisplay("DISPLAY", nullptr);
    EnvSetting envWayland("WAYLAND_DISPLAY", nullptr);
    EnvSetting envPlatform("QT_QPA_PLATFORM", nullptr);
    TempTree folder;
    const auto result = RunProgram(VELTRANE_APP_PATH, {}, folder.Root());
    QCOMPARE(result.exitStatus, 2);
    QVERIFY(result.out.empty());
    QVERIFY2(result.err.find("no display") != std::string::npos, result.err.c_str());
    // Exactly one line of error text. The L suffix matters, as QCOMPARE wants both sides to have
    // the same type and std::count gives a signed long count here.
    QCOMPARE(std::count(result.err.begin(), result.err.end(), '\n'), 1L);
    // The program must give up before it leaves a settings file in the folder it was started in.
    QVERIFY(!platform::FileExists(folder.Path(settings::kConfigFileName)));
  }
};

// Creates the application object that widgets need, then runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
