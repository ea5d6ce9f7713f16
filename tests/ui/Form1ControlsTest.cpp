// The main window as built: every control with its kind, place, size,
// caption and font, the focus order, the feature levels and Load.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Form1TestSupport.h"
#include "forms/FeatureLevel.h"
#include "platform/Path.h"
#include "settings/Startup.h"
#include "ui/common/Twips.h"

using namespace veltrane;

namespace {

// qobject_cast gives null for a kind that does not match, so the first matching branch supplies
// the text, and a class derived from one of these Qt classes takes its base's branch. Frames and
// check boxes match none of them and give an empty string, which is what their rows in
// control_data expect.
QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->text();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText();
  return {};
}

// The controls a feature level can hide, by row (highest threshold first).
const std::vector<std::pair<double, QStringList>> kRows = {
    {2.7, {"Command3", "Command6"}},
    {2.6, {"Label3", "Check5", "Label4", "Text5"}},
    {2.5, {"Label2(7)", "Text4"}},
    {2.3, {"Label2(4)", "Check4(4)", "Label2(5)", "Check4(5)"}},
    {2.1, {"Label2(2)", "Check4(2)", "Text3", "Command7"}},
    {1.7, {"Label2(1)", "Check4(1)"}},
    {1.5, {"Label2(0)", "Check4(0)"}},
    {1.3, {"Command5"}},
    {1.1, {"Label2(3)", "Check4(3)"}},
};

// Together with kRows this splits the named controls in two: a name belongs in one list or the
// other. A control that gains a threshold has to move from here to kRows, or featureLevels fails
// at the levels below it.
const QStringList kNeverHidden = {"Frame1(0)", "Frame1(1)", "Frame1(2)", "Text1(0)",  "Text1(1)", "Text1(2)",
                                  "Label1(0)", "Label1(1)", "Label1(2)", "Label2(6)", "Combo1",   "Text2",
                                  "Frame2",    "Command1",  "Command2",  "Command4"};

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name plus "_data". Renaming one of such a pair without the other leaves
// QFETCH without its columns.
class Form1ControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void control_data();
  void control();
  void focusOrder();
  void initialState();
  void featureLevels_data();
  void featureLevels();
  void editionLevel();
  void featureLevelOf_data();
  void featureLevelOf();
  void load();
};

// The tag of a row is the object name of the control, and control() finds the widget by it, so a
// tag must match the name exactly. Places are relative to the parent named in the row. Text1(2)
// starts with a computed path, which initialState compares.
void Form1ControlsTest::control_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<double>("points");  // 0: the window's default font

  // The QRect only carries x, y, width and height in twips; control() turns them into pixels.
  const auto row = [](const char* name, const char* kind, const char* parent, const char* text, QRect twips,
                      double points) {
    QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent) << QString::fromLatin1(text)
                        << twips << points;
  };
  row("Frame1(2)", "QFrame", "Form1", "", QRect(90, -60, 8985, 555), 0);
  row("Text1(0)", "veltrane::ui::PathBox", "Frame1(2)", "", QRect(1980, 180, 6855, 285), 9.75);
  row("Label1(0)", "QLabel", "Frame1(2)", "Compare File 1", QRect(420, 210, 1455, 225), 11.25);
  // The three frames are 465 twips apart but 555 high, so neighbours overlap by 90: Frame1(2) runs
  // from -60 to 495 and this one starts at 405. The overlap and the negative top are part of the
  // expected layout.
  row("Frame1(1)", "QFrame", "Form1", "", QRect(90, 405, 8985, 555), 0);
  row("Text1(1)", "veltrane::ui::PathBox", "Frame1(1)", "", QRect(1980, 180, 6855, 285), 9.75);
  row("Label1(1)", "QLabel", "Frame1(1)", "Compare File 2", QRect(420, 210, 1455, 225), 11.25);
  row("Frame1(0)", "QFrame", "Form1", "", QRect(90, 870, 8985, 555), 0);
  row("Label1(2)", "QLabel", "Frame1(0)", "Output File", QRect(420, 210, 1455, 225), 11.25);
  row("Check4(0)", "QCheckBox", "Form1", "", QRect(210, 1590, 195, 195), 0);
  row("Label2(0)", "QLabel", "Form1", "Ignore Case", QRect(450, 1590, 1005, 195), 0);
  row("Check4(1)", "QCheckBox", "Form1", "", QRect(1620, 1590, 195, 195), 0);
  row("Label2(1)", "QLabel", "Form1", "Ignore Space", QRect(1890, 1590, 1125, 195), 0);
  row("Check4(2)", "QCheckBox", "Form1", "", QRect(3180, 1590, 195, 195), 0);
  row("Text3", "QLineEdit", "Form1", "/", QRect(3450, 1560, 495, 270), 0);
  row("Label2(2)", "QLabel", "Form1", "Ignore Comment", QRect(4020, 1590, 1275, 195), 0);
  row("Label2(6)", "QLabel", "Form1", "File Type", QRect(5640, 1590, 735, 195), 0);
  row("Combo1", "QComboBox", "Form1", "*.*", QRect(6420, 1530, 2655, 315), 9.75);
  row("Check4(3)", "QCheckBox", "Form1", "", QRect(210, 1920, 195, 195), 0);
  row("Label2(3)", "QLabel", "Form1", "Sub Folder", QRect(450, 1920, 1005, 195), 0);
  row("Check4(4)", "QCheckBox", "Form1", "", QRect(1620, 1920, 195, 195), 0);
  row("Label2(4)", "QLabel", "Form1", "Binary Comp", QRect(1890, 1920, 1005, 195), 0);
  row("Check4(5)", "QCheckBox", "Form1", "", QRect(3180, 1920, 195, 195), 0);
  row("Label2(5)", "QLabel", "Form1", "Text Comp", QRect(3450, 1920, 1005, 195), 0);
  row("Text4", "QLineEdit", "Form1", "7", QRect(4755, 1890, 390, 270), 0);
  row("Label2(7)", "QLabel", "Form1", "Same Line", QRect(5220, 1920, 840, 195), 0);
  row("Check5", "QCheckBox", "Form1", "", QRect(210, 2250, 195, 195), 0);
  row("Label3", "QLabel", "Form1", "New Files", QRect(450, 2250, 1005, 195), 0);
  row("Label4", "QLabel", "Form1", "Exclude", QRect(1890, 2250, 1200, 195), 0);
  row("Text5", "QLineEdit", "Form1", "", QRect(3180, 2220, 5895, 270), 9.75);
  // Below the row of "New Files" and "Exclude" where the edition shows it.
  const int below = uitest::BothSidesRowTwips();
  // Without the shift the report box would start at 2280, inside Text5, which runs from 2220 to
  // 2490. Both this box and Frame2 move by the same amount, so the gap of 60 twips between them
  // (2280 + 2115 = 4395, then 4455) stays.
  row("Text2", "veltrane::ui::ReportBox", "Form1", "", QRect(90, 2280 + below, 9015, 2115), 0);
  row("Frame2", "QFrame", "Form1", "", QRect(45, 4455 + below, 9090, 615), 0);
  // The buttons are placed within Frame2, so the shift of the frame must not be added again here.
  row("Command1", "QPushButton", "Frame2", "Compare", QRect(45, 60, 1470, 495), 11.25);
  row("Command2", "QPushButton", "Frame2", "Stop", QRect(1650, 60, 885, 495), 11.25);
  row("Command7", "QPushButton", "Frame2", "Config", QRect(2910, 60, 885, 495), 11.25);
  row("Command3", "QPushButton", "Frame2", "Del Same", QRect(4155, 60, 1095, 495), 9.75);
  row("Command6", "QPushButton", "Frame2", "Del Non Exist", QRect(5385, 60, 1095, 495), 9.75);
  row("Command5", "QPushButton", "Frame2", "Copy Difference", QRect(6645, 60, 1095, 495), 9.75);
  row("Command4", "QPushButton", "Frame2", "Exit", QRect(7935, 60, 1095, 495), 11.25);
}

void Form1ControlsTest::control() {
  QFETCH(QString, kind);
  QFETCH(QString, parent);
  QFETCH(QString, text);
  QFETCH(QRect, twips);
  QFETCH(double, points);
  uitest::Form1Fixture fixture;
  const QByteArray name = QTest::currentDataTag();
  auto* control = fixture.Find<QWidget>(name.constData());
  // QVERIFY leaves the function on failure, so the lines below can use the pointer.
  QVERIFY(control != nullptr);
  // The meta-object names the class the control was made as, namespace included. A plain QLineEdit
  // in the place of a PathBox fails here, although it would pass a cast.
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  QCOMPARE(TextOf(control), text);
  // The expected place goes through the same twips conversion as the other geometry checks, so the
  // rows can stay in twips.
  QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  if (points > 0) {
    QCOMPARE(control->font().family(), QString::fromUtf8(ui::kGothicFace));
    // A caption may be set smaller to fit its place; a box keeps the size.
    if (kind != "QLabel" && kind != "QPushButton") QCOMPARE(control->font().pointSizeF(), points);
    // For labels and buttons this is the limit in force: Command6 may be set below 9.75 points but
    // not above. For the boxes the comparison before it has already asked for the exact size.
    QVERIFY(control->font().pointSizeF() <= points);
    QCOMPARE(control->font().weight(), QFont::Normal);
  } else {
    // A row with 0 points expects the family that the application gives to this kind of widget,
    // and leaves size and weight unchecked.
    QCOMPARE(control->font().family(), QApplication::font(control).family());
  }
  // Frames and labels hold places in the focus order but never take it.
  if (kind == "QLabel" || kind == "QFrame") QCOMPARE(control->focusPolicy(), Qt::NoFocus);
}

void Form1ControlsTest::focusOrder() {
  uitest::Form1Fixture fixture;
  // The order is not the reading order: it starts at the output box and goes up to the first
  // file's box. Labels and frames are left out, since control() expects them to refuse the focus.
  const QStringList expected = {"Text1(2)",  "Text1(1)",  "Text1(0)",  "Text2",    "Check4(0)", "Check4(1)",
                                "Check4(2)", "Text3",     "Combo1",    "Command4", "Command5",  "Command3",
                                "Command2",  "Command1",  "Check4(3)", "Text4",    "Command6",  "Check4(4)",
                                "Command7",  "Check4(5)", "Check5",    "Text5"};
  // Walk the focus chain from the first box, keeping the named controls
  // (inner parts such as the combo box's editor carry no name).
  QStringList seen;
  QWidget* widget = fixture.Find<QWidget>("Text1(2)");
  // The focus chain is a ring, so a control missing from it would keep the walk going for good;
  // the limit of 200 steps ends it. A name is taken once, so a second round cannot add duplicates.
  for (int steps = 0; steps < 200 && seen.size() < expected.size(); ++steps, widget = widget->nextInFocusChain()) {
    const QString name = widget->objectName();
    if (expected.contains(name) && !seen.contains(name)) seen << name;
  }
  // A control that the walk never met shows up here as a shorter list.
  QCOMPARE(seen, expected);
  // focusWidget() gives the child that has the focus within the window, or will get it when the
  // window is activated.
  QCOMPARE(fixture.form->focusWidget(), fixture.Find<QWidget>("Text1(2)"));
}

void Form1ControlsTest::initialState() {
  uitest::Form1Fixture fixture;
  // The sum is made in twips and converted once, since rounding two parts apart could differ by a
  // pixel.
  QCOMPARE(fixture.form->size(), QSize(ui::TwipsToPixels(9195), ui::TwipsToPixels(5085 + uitest::BothSidesRowTwips())));
  QCOMPARE(fixture.form->text1Text(2),
           QString::fromUtf8(settings::DefaultOutputDrive() + settings::kDefaultOutputFileName));
  // The comparison above builds its value from the settings constants; this one pins the file name
  // itself, with the system's separator before it.
  QVERIFY(fixture.form->text1Text(2).endsWith(QString::fromUtf8(platform::NativeSeparators("/Def1.txt"))));
  for (const char* name : {"Check4(0)", "Check4(1)", "Check4(2)", "Check4(3)", "Check4(4)", "Check4(5)", "Check5"}) {
    auto* box = fixture.Find<QCheckBox>(name);
    QVERIFY2(!box->isChecked(), name);
    // The captions stand in separate labels, so the boxes themselves have to stay without text.
    QVERIFY2(box->text().isEmpty(), name);
  }
  // The mask drops the vertical flags, which would otherwise make the comparison fail.
  QCOMPARE(fixture.Find<QLabel>("Label1(0)")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  QCOMPARE(fixture.Find<QLabel>("Label2(7)")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QCOMPARE(fixture.Find<QLineEdit>("Text4")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  auto* report = fixture.Find<QPlainTextEdit>("Text2");
  QVERIFY(!report->isReadOnly());
  QCOMPARE(report->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(report->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(report->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(fixture.form->reportBoxText(), std::string());
  QVERIFY(fixture.Find<QComboBox>("Combo1")->isEditable());
  QCOMPARE(fixture.Find<QFrame>("Frame2")->frameShape(), QFrame::NoFrame);
  QVERIFY(fixture.Find<QFrame>("Frame1(0)")->frameShape() != QFrame::NoFrame);
  QCOMPARE(fixture.form->frame2(), fixture.Find<QWidget>("Frame2"));
  const QIcon icon = fixture.form->windowIcon();
  QVERIFY(!icon.isNull());
  QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
  QCOMPARE(fixture.module.DroppedPaths, (std::array<std::string, 4>{}));
  QVERIFY(!fixture.form->isRunning());
}

void Form1ControlsTest::featureLevels_data() {
  QTest::addColumn<double>("level");
  // 1.0 lies below all thresholds and 3.0 above them. The others fall exactly on a threshold,
  // where the group must already show.
  for (double level : {1.0, 1.1, 1.3, 2.1, 2.5, 2.6, 2.7, 3.0})
    QTest::newRow(QByteArray::number(level, 'f', 1).constData()) << level;
}

void Form1ControlsTest::featureLevels() {
  QFETCH(double, level);
  uitest::Form1Fixture fixture;
  // Bring back what the built edition hid, then apply the level under test.
  for (const auto& [threshold, names] : kRows)
    for (const QString& name : names) fixture.Find<QWidget>(name.toLatin1().constData())->show();
  fixture.form->ApplyFeatureLevel(level);
  for (const auto& [threshold, names] : kRows)
    for (const QString& name : names) {
      QWidget* control = fixture.Find<QWidget>(name.toLatin1().constData());
      // isHidden() tells whether the control itself was hidden. isVisible() would be false for the
      // children of a window that is not shown, whatever the level. The comparison is strict: at
      // level 2.1 Text3 shows, because 2.1 < 2.1 is false, and Text4 with 2.5 is hidden.
      QVERIFY2(control->isHidden() == (level < threshold), qPrintable(name));
    }
  for (const QString& name : kNeverHidden)
    QVERIFY2(!fixture.Find<QWidget>(name.toLatin1().constData())->isHidden(), qPrintable(name));
  // Hiding moves nothing: the gaps stay.
  QCOMPARE(fixture.Find<QWidget>("Command4")->geometry(), ui::TwipsRect(7935, 60, 1095, 495));
}

void Form1ControlsTest::editionLevel() {
  // The window as constructed shows the groups of the edition it was built as.
  uitest::Form1Fixture fixture;
  // The expected level comes from the same version text and parser that the forms code offers, so
  // the test holds for whichever edition was built.
  const double level = forms::FeatureLevelOf(forms::VersionText());
  for (const auto& [threshold, names] : kRows)
    for (const QString& name : names)
      QVERIFY2(fixture.Find<QWidget>(name.toLatin1().constData())->isHidden() == (level < threshold), qPrintable(name));
  // For this edition the level is also pinned to a number, so that the parser's result is not the
  // sole measure.
  if (forms::VersionText() == "Ver 1.00") QCOMPARE(level, 1.0);
}

void Form1ControlsTest::featureLevelOf_data() {
  QTest::addColumn<QString>("versionText");
  QTest::addColumn<double>("level");
  QTest::newRow("1.00") << "Ver 1.00" << 1.0;
  QTest::newRow("2.70") << "Ver 2.70" << 2.7;
  QTest::newRow("2.5") << "Ver 2.5" << 2.5;
  // The three characters after "Ver " make the number, so "1.15" is read as "1.1".
  QTest::newRow("only 3 characters count") << "Ver 1.15" << 1.1;
  // Text without a number gives 0.0, which lies below the lowest threshold in kRows.
  QTest::newRow("no number") << "Ver x.yz" << 0.0;
  QTest::newRow("too short") << "Ver" << 0.0;
}

void Form1ControlsTest::featureLevelOf() {
  QFETCH(QString, versionText);
  QFETCH(double, level);
  QCOMPARE(forms::FeatureLevelOf(versionText.toStdString()), level);
}

void Form1ControlsTest::load() {
  uitest::Form1Fixture fixture;
  const QString caption = fixture.form->windowTitle();
  // 42 is one leading blank, the 8 letters of the name and 33 trailing blanks. Checking the length
  // first makes a wrong count of blanks easy to see in the output.
  QCOMPARE(caption.size(), 42);
  QCOMPARE(caption, QStringLiteral(" Veltrane") + QString(33, QLatin1Char(' ')));
  auto* combo = fixture.Find<QComboBox>("Combo1");
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  QCOMPARE(entries, (QStringList{"*.*", "*.txt *.csv", "*.c *.cpp *.h *.def", "*.bas", "*.bas *.frm", "*.frm *.frx",
                                 "*.bas *.frm *.frx", "*.exe *.dll"}));
  QCOMPARE(combo->currentText(), QStringLiteral("*.*"));
  // Any other list can be typed, and typing adds no entry.
  combo->setFocus();
  // With the old text selected, the typed list replaces "*.*" instead of joining it.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), QStringLiteral("*.bas *.log"));
  // Return is the key at which an editable combo box, by Qt's default, adds the typed text to its
  // list, so the count below is taken after it.
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  QCOMPARE(combo->currentText(), QStringLiteral("*.bas *.log"));
  QCOMPARE(combo->count(), 8);
}

// Makes the main function with the application object. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(Form1ControlsTest)
#include "Form1ControlsTest.moc"
