// The preview program draws the main window and each dialog after a real
// run on the example folders, as the screenshot script asks it to.
#include <QImage>
#include <QTest>
#include <filesystem>

#include "RunProgram.h"
#include "TempTree.h"
#include "forms/FeatureLevel.h"
#include "ui/common/Twips.h"

using namespace veltrane;

class PreviewTest : public QObject {
  Q_OBJECT
 private slots:
  void drawsWindowOrDialog_data();
  void drawsWindowOrDialog();
  void refusesAnUnknownDialog();
};

void PreviewTest::drawsWindowOrDialog_data() {
  QTest::addColumn<QString>("dialog");  // "": the main window
  QTest::addColumn<QSize>("twips");     // its client area
  // Taller by the row of "New Files" and "Exclude" where the edition shows it.
  const bool bothSides = forms::GroupShown(forms::ControlGroup::BothSides, forms::FeatureLevelOf(forms::VersionText()));
  QTest::newRow("main window") << "" << QSize(9195, 5085 + (bothSides ? 330 : 0));
  QTest::newRow("Form2") << "Form2" << QSize(8850, 1920);  // with its status line
  QTest::newRow("Form3") << "Form3" << QSize(9150, 1500);
  QTest::newRow("Form4") << "Form4" << QSize(8850, 1500);
  QTest::newRow("Form5") << "Form5" << QSize(9120, 2280);
}

void PreviewTest::drawsWindowOrDialog() {
  QFETCH(QString, dialog);
  QFETCH(QSize, twips);
  // A working folder of its own: the delete dialogs leave their report copy
  // in it.
  testsupport::TempTree work;
  // The examples copied in, so that the places are full paths on Windows
  // too (there the source folder's path names no drive).
  std::filesystem::copy(VELTRANE_SOURCE_DIR "/examples", work.Path("examples"),
                        std::filesystem::copy_options::recursive);
  const std::string examples = work.Path("examples/");
  std::vector<std::string> args = {"--place1", examples + "old/",     "--place2", examples + "new/",
                                   "--output", work.Path("Def1.txt"), "--sub",    "--run"};
  if (!dialog.isEmpty()) args.insert(args.end(), {"--dialog", dialog.toStdString()});
  args.insert(args.end(), {"--grab", work.Path("shot.png")});
  const testsupport::ProgramResult result = testsupport::RunProgram(VELTRANE_PREVIEW_PATH, args, work.Root());
  QVERIFY2(result.exitStatus == 0, result.err.c_str());
  const QImage shot(QString::fromStdString(work.Path("shot.png")));
  QCOMPARE(shot.size(), QSize(ui::TwipsToPixels(twips.width()), ui::TwipsToPixels(twips.height())));
  // The run happened: the output file holds its details.
  QVERIFY(!testsupport::ReadFile(work.Path("Def1.txt")).empty());
}

void PreviewTest::refusesAnUnknownDialog() {
  testsupport::TempTree work;
  const testsupport::ProgramResult result = testsupport::RunProgram(
      VELTRANE_PREVIEW_PATH, {"--dialog", "Form1", "--grab", work.Path("shot.png")}, work.Root());
  QCOMPARE(result.exitStatus, 2);
  QVERIFY2(result.err.find("Form2, Form3, Form4 or Form5") != std::string::npos, result.err.c_str());
  QVERIFY(testsupport::ReadFile(work.Path("shot.png")).empty());
}

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
