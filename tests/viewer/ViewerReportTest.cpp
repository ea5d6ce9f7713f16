// The viewer's "Save as HTML" on the offscreen platform: the real window,
// its real file dialog, on an output file written by the real engine.
#include <QAction>
#include <QFileDialog>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "PosixCalls.h"
#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "platform/FileSystem.h"
#include "ui/common/QtText.h"
#include "veltrane/engine.h"
#include "viewer/ViewerWindow.h"

using veltrane::testsupport::TempTree;
using veltrane::viewer::ViewerWindow;

namespace {

// A name that markup would take for its own: "<" and ">" where the system
// holds them, "&" on Windows.
const std::string kMarkupName = veltrane::testsupport::kOnWindows ? "b & c.txt" : "<b>.txt";
const std::string kMarkupNameEscaped = veltrane::testsupport::kOnWindows ? "b &amp; c.txt" : "&lt;b&gt;.txt";

struct Saving {
  TempTree tree;
  veltrane::testsupport::RecordingMessageBox<std::string> messages;
  ViewerWindow window{messages};

  Saving() {
    tree.Add({{"a/x.txt", "keep\nthe quick fox\n"},
              {"b/x.txt", "keep\nthe slow fox\n"},
              {"a/" + kMarkupName, "1\n"},
              {"b/" + kMarkupName, "2\n"},
              {"a/s.txt", "s\n"},
              {"b/s.txt", "s\n"}});
    for (const std::string& name : {std::string("x.txt"), kMarkupName, std::string("s.txt")})
      MatchPair(tree.Path("a/" + name).c_str(), tree.Path("b/" + name).c_str(), tree.Path("out.txt").c_str(), "", 0, 7);
    window.Open(tree.Path("out.txt"));
    window.FinishLoading();
  }

  // Triggers "Save as HTML" and answers its dialog with name; whether the
  // dialog came.
  bool Save(const std::string& name) {
    bool answered = false;
    QTimer::singleShot(0, &window, [&] {
      auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("saveAsHtml"));
      if (dialog == nullptr) return;
      answered = true;
      dialog->selectFile(veltrane::ui::ToQt(name));
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);  // as its Save button, without its checks
    });
    window.findChild<QAction*>(QStringLiteral("saveAsHtmlAction"))->trigger();
    return answered;
  }
};

}  // namespace

class ViewerReportTest : public QObject {
  Q_OBJECT
 private slots:
  void savesTheFileShownAsOnePage();
  void saysWhyItCannotSave();
};

void ViewerReportTest::savesTheFileShownAsOnePage() {
  Saving s;
  QVERIFY(s.Save(s.tree.Path("report.html")));
  const std::string page = veltrane::testsupport::ReadFile(s.tree.Path("report.html"));
  QVERIFY(page.starts_with("<!DOCTYPE html>"));
  QVERIFY(page.find("<tr><th>Different</th><td>2</td></tr>") != std::string::npos);
  QVERIFY(page.find("<tr><th>Same</th><td>1</td></tr>") != std::string::npos);
  QVERIFY(page.find("-the <del>quick</del> fox") != std::string::npos);
  QVERIFY(page.find(kMarkupNameEscaped) != std::string::npos);
  QVERIFY(page.find(kMarkupName) == std::string::npos);
  QVERIFY(s.messages.shown.empty());
  QVERIFY(s.window.statusBar()->currentMessage().startsWith(QStringLiteral("Saved as ")));
}

void ViewerReportTest::saysWhyItCannotSave() {
  Saving s;
  QVERIFY(s.Save(s.tree.Path("no/such/report.html")));
  QCOMPARE(s.messages.shown.size(), std::size_t{1});
  QVERIFY2(QString::fromStdString(s.messages.shown[0]).contains(QStringLiteral("No such file or directory")),
           s.messages.shown[0].c_str());
  QVERIFY(!veltrane::platform::FileExists(s.tree.Path("no/such/report.html")));
  // The output file itself is never the page.
  s.messages.shown.clear();
  QVERIFY(s.Save(s.tree.Path("out.txt")));
  QCOMPARE(s.messages.shown.size(), std::size_t{1});
  QVERIFY(veltrane::testsupport::ReadFile(s.tree.Path("out.txt")).starts_with("=== Different (text): "));
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ViewerReportTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ViewerReportTest.moc"
