// What only the Delete Non Exist Files dialog does, after real runs on
// temporary trees, on the offscreen platform; what it shares with Delete Same
// Files is in DeleteDialogTest.cpp.
#include <QPushButton>
#include <QTest>

#include "DeleteDialogTestSupport.h"
#include "FollowUpTestSupport.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"

using namespace veltrane;
using uitest::AddMissingPairs;
using uitest::BoxText;
using uitest::Click;

class Form4Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }
  void cleanup() { platform::SetFaultHook({}); }

  void secondSideHasNoEffect();
};

void Form4Test::secondSideHasNoEffect() {
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddMissingPairs(f.tree, 1);
  f.Run();
  {
    ui::Form3 same(f.module, f.main);
    Click(&same, "Command5");
  }
  QCOMPARE(f.module.SecondSide, 1);
  ui::Form4 dialog(f.module, f.main);
  QCOMPARE(BoxText(&dialog, "Text1").toStdString(), f.tree.Path("a/m1.txt"));
  QCOMPARE(f.module.SecondSide, 1);
}

QTEST_MAIN(Form4Test)
#include "Form4Test.moc"
