// The window program's command line and what it remembers, through the real
// start-up: places on the command line fill the boxes, --compare runs at
// once, a second start shows the first one's run; and the veltrane program
// itself for --help and a wrong command line. Everything it remembers goes
// to a temporary $XDG_CONFIG_HOME.
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "CacheHome.h"
#include "PosixCalls.h"
#include "RecordingMessageBox.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "WorkingFolder.h"
#include "app/Main.h"
#include "forms/Module1.h"
#include "forms/WindowArguments.h"
#include "forms/WindowMemory.h"
#include "settings/Config.h"
#include "ui/common/Fonts.h"
#include "ui/common/QtText.h"
#include "ui/main/Form1.h"

using namespace veltrane;
using testsupport::ReadFile;
using testsupport::TempTree;

class ArgumentsTest : public QObject {
  Q_OBJECT
  TempTree configHome_;

 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    ::setenv(testsupport::kConfigHomeVariable, configHome_.Root().c_str(), 1);
  }

  void placesFillTheBoxesAndCompareRuns() {
    testsupport::WorkingFolder folder;  // a readable veltrane.cfg: no dialog at start
    folder.tree().Add(settings::kConfigFileName, std::string(settings::kConfigCommentLine) + "\r\n" +
                                                     folder.tree().Root() + "\r\nDef1.txt\r\n\r\ntxt\r\n");
    TempTree tree;
    tree.Add({{"old/a.txt", "1\n"}, {"new/a.txt", "2\n"}});
    {
      forms::Module1 module;
      testsupport::RecordingMessageBox<> box;
      const std::unique_ptr<ui::Form1> form1 = app::StartUp(module, box);
      const forms::WindowArguments arguments =
          forms::ParseWindowArguments({"--compare", tree.Path("old"), tree.Path("new")});
      app::OpenWithArguments(*form1, arguments);
      QCOMPARE(form1->text1Text(0), ui::ToQt(tree.Path("old/")));
      QCOMPARE(form1->text1Text(1), ui::ToQt(tree.Path("new/")));
      // The run starts once the event loop runs.
      QCOMPARE(form1->reportBoxText(), std::string());
      QTRY_VERIFY(form1->reportBoxText().find("Different") != std::string::npos);
      QVERIFY(box.shown.empty());
      form1->close();
    }
    // The memory is in the user's configuration folder, not beside veltrane.cfg.
    const std::string memoryPath = configHome_.Path("veltrane/") + forms::kWindowMemoryFileName;
    QVERIFY(ReadFile(memoryPath).find("place1=" + tree.Path("old/")) != std::string::npos);
    QVERIFY(ReadFile(folder.tree().Path(settings::kConfigFileName)).find("place1") == std::string::npos);
    // A second start without places shows the first one's.
    forms::Module1 module;
    testsupport::RecordingMessageBox<> box;
    const std::unique_ptr<ui::Form1> again = app::StartUp(module, box);
    QCOMPARE(again->text1Text(0), ui::ToQt(tree.Path("old/")));
    QCOMPARE(again->text1Text(1), ui::ToQt(tree.Path("new/")));
    again->close();
  }

  void theProgramsHelpAndAWrongCommandLine() {
    const testsupport::ProgramResult help = testsupport::RunProgram(VELTRANE_APP_PATH, {"--help"});
    QCOMPARE(help.exitStatus, 0);
    QCOMPARE(help.out, std::string(forms::kWindowUsage));
    const testsupport::ProgramResult wrong =
        testsupport::RunProgram(VELTRANE_APP_PATH, {"--sub", "a", "b"}, configHome_.Root());
    QCOMPARE(wrong.exitStatus, 2);
    QVERIFY2(wrong.err.find("unknown option --sub") != std::string::npos, wrong.err.c_str());
    const testsupport::ProgramResult three = testsupport::RunProgram(VELTRANE_APP_PATH, {"a", "b", "c"});
    QCOMPARE(three.exitStatus, 2);
    QVERIFY2(three.err.find("more than two places: c") != std::string::npos, three.err.c_str());
  }
};

QTEST_MAIN(ArgumentsTest)
#include "ArgumentsTest.moc"
