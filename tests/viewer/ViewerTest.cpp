// The viewer window on output files written by the real engine.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "PosixCalls.h"
#include "RecordingMessageBox.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/FileSystem.h"
#include "records/RecordIndex.h"
#include "ui/common/QtText.h"
#include "veltrane/engine.h"
#include "viewer/LinesView.h"
#include "viewer/RecordListModel.h"
#include "viewer/ViewerMain.h"
#include "viewer/ViewerWindow.h"

using veltrane::records::RecordKind;
using veltrane::testsupport::TempTree;
using veltrane::viewer::ViewerWindow;

namespace {

std::string Numbered(int count, int changeEvery = 0, const std::string& end = "\n") {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "line " + std::to_string(k) + (changeEvery > 0 && k % changeEvery == 0 ? " changed" : "") + end;
  return text;
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int Compare(const std::string& a, const std::string& b, const std::string& output, int mode = 0) {
  return MatchPair(a.c_str(), b.c_str(), output.c_str(), "", mode, 7);
}

// An output file of a folder run with every kind of record, names as given.
struct Run {
  TempTree tree;
  std::string output = tree.Path("out.txt");
  explicit Run(const std::string& name = "x.txt") {
    tree.Add({{"a/same.txt", "s\n"},
              {"b/same.txt", "s\n"},
              {"a/" + name, Numbered(40)},
              {"b/" + name, Numbered(40, 20)},
              {"a/only.txt", "o\n"},
              {"a/bin.dat", "\x01\x02\x03"},
              {"b/bin.dat", "\x01\x07\x03"}});
    Write(output, name);
  }
  // The run's four pairs, appended to to.
  void Write(const std::string& to, const std::string& name = "x.txt") {
    Compare(tree.Path("a/same.txt"), tree.Path("b/same.txt"), to);
    Compare(tree.Path("a/" + name), tree.Path("b/" + name), to);
    Compare(tree.Path("a/only.txt"), tree.Path("b/only.txt"), to);
    Compare(tree.Path("a/bin.dat"), tree.Path("b/bin.dat"), to, 1);
  }
};

struct Window {
  veltrane::testsupport::RecordingMessageBox<std::string> messages;
  ViewerWindow window{messages};
  bool Open(const std::string& path) {
    window.resize(1000, 1400);
    const bool opened = window.Open(path);
    window.FinishLoading();
    return opened;
  }
  QListView* List() { return window.findChild<QListView*>(QStringLiteral("records")); }
  QString Header() { return window.findChild<QLabel*>(QStringLiteral("recordHeader"))->text(); }
  void Select(int row) {
    List()->setCurrentIndex(window.Model()->index(row));
    window.FinishLoading();
  }
  RecordKind KindAt(int row) { return window.Index()->At(window.Model()->RecordAt(row)).kind; }
  QStringList Texts() {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return {};
    return window.Lines()->VisibleTexts();
  }
};

}  // namespace

class ViewerTest : public QObject {
  Q_OBJECT
 private slots:
  void filters_data();
  void filters();
  void showsEachKind();
  void names_data();
  void names();
  void nameFilter();
  void sideBySideIsTheFiles();
  void sideBySideRefusesChangedFiles();
  void crLfAndNoLineEndAtTheEnd();
  void growingFileBetweenReloads();
  void fileMadeAnewIsReadAnew();
  void fileRewrittenInPlace_data();
  void fileRewrittenInPlace();
  void pairWithoutRecordSelectsNothing();
  void missingFileIsOneMessage();
  void hostileContents_data();
  void hostileContents();
  void everyCutOfARunsOutput();
  void fileCutShortWhileShown();
  void keysStepThroughRecordsAndHunks();
  void findInRecord();
  void searchInABigRecordRunsBetweenEvents();
  void lettersTypedInABoxAreText();
  void commandLine_data();
  void commandLine();
  void programRuns();
};

void ViewerTest::filters_data() {
  QTest::addColumn<bool>("different");
  QTest::addColumn<bool>("oneSided");
  QTest::addColumn<bool>("same");
  QTest::addColumn<int>("rows");
  QTest::newRow("default: all but Same") << true << true << false << 3;
  QTest::newRow("all") << true << true << true << 4;
  QTest::newRow("Different") << true << false << false << 2;
  QTest::newRow("one-sided") << false << true << false << 1;
  QTest::newRow("Same") << false << false << true << 1;
}

void ViewerTest::filters() {
  QFETCH(bool, different);
  QFETCH(bool, oneSided);
  QFETCH(bool, same);
  QFETCH(int, rows);
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  QCOMPARE(w.window.Index()->Count(), std::size_t{4});
  w.window.SetFilters(different, oneSided, same);
  QCOMPARE(w.window.Model()->rowCount(), rows);
  for (int row = 0; row < rows; ++row) {
    const RecordKind kind = w.KindAt(row);
    if (kind == RecordKind::Same) QVERIFY(same);
    if (kind == RecordKind::Different) QVERIFY(different);
    if (kind == RecordKind::File2OpenError) QVERIFY(oneSided);
  }
}

void ViewerTest::showsEachKind() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  // Same.
  w.Select(0);
  QCOMPARE(w.window.MessageText(), QStringLiteral("The files are the same."));
  // The text difference: its unified lines.
  w.Select(1);
  QVERIFY(w.window.MessageText().isEmpty());
  const QStringList texts = w.Texts();
  QVERIFY2(texts.contains(QStringLiteral("-line 20")), qPrintable(texts.join('\n')));
  QVERIFY(texts.contains(QStringLiteral("+line 20 changed")));
  QVERIFY(texts.first().startsWith(QStringLiteral("--- ")));
  // The open error: its reason.
  w.Select(2);
  QVERIFY2(w.window.MessageText().contains(QStringLiteral("file 2: No such file or directory")),
           qPrintable(w.window.MessageText()));
  // The binary difference: its table.
  w.Select(3);
  QCOMPARE(w.window.BinaryTable()->rowCount(), 1);
  QCOMPARE(w.window.BinaryTable()->item(0, 0)->text(), QStringLiteral("1"));
  QCOMPARE(w.window.BinaryTable()->item(0, 1)->text(), QStringLiteral("02"));
  QCOMPARE(w.window.BinaryTable()->item(0, 2)->text(), QStringLiteral("07"));
}

void ViewerTest::names_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("blanks") << QByteArray("my file.txt");
  QTest::newRow("quotes") << QByteArray("\"q\" x.txt");
  QTest::newRow("commas") << QByteArray("a, b,c.txt");
  QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe name.txt");
  QTest::newRow("line break") << QByteArray("evil.txt\n=== Same (text): a_x b_x");
}

void ViewerTest::names() {
  QFETCH(QByteArray, name);
  const std::string bytes(name.constData(), static_cast<std::size_t>(name.size()));
  if (veltrane::testsupport::kOnWindows && veltrane::testsupport::WindowsCannotName(bytes))
    QSKIP("no Windows file can have this name");
  Run run(bytes);
  const std::string path1 = run.tree.Path("a/" + bytes), path2 = run.tree.Path("b/" + bytes);
  const std::string output = veltrane::testsupport::ReadFile(run.output);
  if (bytes.find('\n') != std::string::npos && output.find(path1 + " ") != std::string::npos)
    QSKIP("the engine writes control characters in names raw");
  Window w;
  w.window.GoToPair(path1, path2);
  QVERIFY(w.Open(run.output));
  QCOMPARE(w.window.Index()->Count(), std::size_t{4});
  QCOMPARE(w.window.ShownRecord(), 1LL);
  QVERIFY2(w.Header().contains(veltrane::ui::ToQt(path1)), qPrintable(w.Header()));
  QVERIFY(w.Header().contains(veltrane::ui::ToQt(path2)));
  // The pair of a Same record: its filter is turned on to show it.
  Window same;
  same.window.GoToPair(run.tree.Path("a/same.txt"), run.tree.Path("b/same.txt"));
  QVERIFY(same.Open(run.output));
  QCOMPARE(same.window.ShownRecord(), 0LL);
  QVERIFY(same.window.findChild<QCheckBox*>(QStringLiteral("filterSame"))->isChecked());
}

void ViewerTest::nameFilter() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  w.window.SetNameFilter(QStringLiteral("BIN"));
  QCOMPARE(w.window.Model()->rowCount(), 1);
  QCOMPARE(w.KindAt(0), RecordKind::Different);
  w.window.SetNameFilter(QStringLiteral("no such name"));
  QCOMPARE(w.window.Model()->rowCount(), 0);
  w.window.SetNameFilter(QString());
  QCOMPARE(w.window.Model()->rowCount(), 4);
}

void ViewerTest::sideBySideIsTheFiles() {
  TempTree tree;
  const std::string one = "a\nb\nc\nd\ne\n", two = "a\nB\nc\nd\ne\nf\n";
  tree.Add({{"a/x.txt", one}, {"b/x.txt", two}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY2(w.window.MessageText().isEmpty(), qPrintable(w.window.MessageText()));
  QVERIFY(w.window.Lines()->IsSideBySide());
  QStringList left, right;
  for (const QString& row : w.Texts()) {
    const QStringList sides = row.split(QStringLiteral(" | "));
    if (!sides[0].isEmpty()) left << sides[0];
    if (!sides[1].isEmpty()) right << sides[1];
  }
  QCOMPARE(left, QString::fromStdString(one).trimmed().split('\n'));
  QCOMPARE(right, QString::fromStdString(two).trimmed().split('\n'));
}

void ViewerTest::sideBySideRefusesChangedFiles() {
  Run run;
  Write(run.tree.Path("b/x.txt"), Numbered(40, 19));
  Window w;
  QVERIFY(w.Open(run.output));
  w.Select(0);
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY2(w.window.MessageText().contains(QStringLiteral("has changed since the run")),
           qPrintable(w.window.MessageText()));
  // Back to the record itself.
  w.window.SetSideBySide(false);
  QVERIFY(!w.window.Lines()->IsSideBySide());
  QVERIFY(w.window.MessageText().isEmpty());
}

void ViewerTest::crLfAndNoLineEndAtTheEnd() {
  TempTree tree;
  tree.Add({{"a/x.txt", "a\r\nb\r\nc\r\n"}, {"b/x.txt", "a\r\nB\r\nc\r\n"}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  std::string bytes = veltrane::testsupport::ReadFile(output);
  bytes.pop_back();  // the record ends the file without a line end
  Write(output, bytes);
  Window w;
  QVERIFY(w.Open(output));
  const QStringList texts = w.Texts();
  QCOMPARE(texts.mid(2), (QStringList{"@@ -1,3 +1,3 @@", " a", "-b", "+B", " c"}));
}

void ViewerTest::growingFileBetweenReloads() {
  Run run;
  const std::string bytes = veltrane::testsupport::ReadFile(run.output);
  const std::string growing = run.tree.Path("growing.txt");
  // Cut inside the text record's diff, as a run writing it would leave it.
  const std::size_t cut = bytes.find("+line 20 changed") + 3;
  Write(growing, bytes.substr(0, cut));
  Window w;
  QVERIFY(w.Open(growing));
  QCOMPARE(w.window.Index()->Count(), std::size_t{2});
  w.window.SetFilters(true, true, true);
  w.Select(1);
  std::ofstream(growing, std::ios::binary | std::ios::app) << bytes.substr(cut);
  w.window.Reload();
  w.window.FinishLoading();
  QCOMPARE(w.window.Index()->Count(), std::size_t{4});
  QCOMPARE(w.window.Model()->rowCount(), 4);
  QCOMPARE(w.window.ShownRecord(), 1LL);
  QVERIFY(w.Texts().contains(QStringLiteral("+line 20 changed")));
}

void ViewerTest::fileMadeAnewIsReadAnew() {
  if (veltrane::testsupport::kOnWindows)
    QSKIP("Windows keeps the name of a file the viewer holds open until it lets go: none is made anew under it");
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  // A new run deletes the output file and writes a new one.
  std::filesystem::remove(run.output);
  Compare(run.tree.Path("a/same.txt"), run.tree.Path("b/same.txt"), run.output);
  w.window.Reload();
  w.window.FinishLoading();
  QCOMPARE(w.window.Index()->Count(), std::size_t{1});
}

enum class Rewrite { Shorter, SameLength, AnotherStart, Replaced, Grown };

void ViewerTest::fileRewrittenInPlace_data() {
  QTest::addColumn<Rewrite>("rewrite");
  QTest::addColumn<QString>("note");  // what the status bar says of it ("" nothing)
  QTest::newRow("shorter") << Rewrite::Shorter << "The file is shorter than it was: its records are read anew";
  QTest::newRow("same length, other bytes")
      << Rewrite::SameLength << "The file was written anew in place: its records are read anew";
  QTest::newRow("longer, another start") << Rewrite::AnotherStart
                                         << "The file was written anew in place: its records are read anew";
  QTest::newRow("replaced by another file")
      << Rewrite::Replaced << "The file was replaced by another: its records are read anew";
  QTest::newRow("grown at its end") << Rewrite::Grown << "";
}

// The file shown written again while the viewer is open (the engine
// appending to it anew, as a run of the same comparison again): F5 shows
// what it holds now, as a viewer opened on it afresh does, and says why
// the records were read anew. A file that only grew keeps its record shown.
void ViewerTest::fileRewrittenInPlace() {
  QFETCH(Rewrite, rewrite);
  QFETCH(QString, note);
  Run run;
  run.tree.Add({{"a/extra.txt", "e\n"}, {"b/extra.txt", "f\n"}});
  const auto extra = [&run](const std::string& to) {
    Compare(run.tree.Path("a/extra.txt"), run.tree.Path("b/extra.txt"), to);
  };
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  w.Select(1);
  QVERIFY(w.Texts().contains(QStringLiteral("+line 20 changed")));
  const veltrane::platform::FileIdentity before = veltrane::platform::IdentityOf(run.output);
  const auto size = std::filesystem::file_size(run.output);
  switch (rewrite) {
    case Rewrite::Shorter:
      std::filesystem::resize_file(run.output, 0);
      Compare(run.tree.Path("a/x.txt"), run.tree.Path("b/x.txt"), run.output);
      break;
    case Rewrite::SameLength: {
      QString text = QString::fromStdString(Numbered(40, 20));
      Write(run.tree.Path("b/x.txt"), text.replace(QStringLiteral("changed"), QStringLiteral("CHANGED")).toStdString());
      std::filesystem::resize_file(run.output, 0);
      run.Write(run.output);
      QCOMPARE(std::filesystem::file_size(run.output), size);
      break;
    }
    case Rewrite::AnotherStart:
      std::filesystem::resize_file(run.output, 0);
      extra(run.output);
      run.Write(run.output);
      break;
    case Rewrite::Replaced: {
      if (veltrane::testsupport::kOnWindows) QSKIP("Windows renames nothing over a file the viewer holds open");
      const std::string other = run.tree.Path("other.txt");
      extra(other);
      run.Write(other);
      std::filesystem::rename(other, run.output);
      break;
    }
    case Rewrite::Grown:
      extra(run.output);
      break;
  }
  QCOMPARE(veltrane::platform::IdentityOf(run.output) == before, rewrite != Rewrite::Replaced);
  w.window.Reload();
  w.window.FinishLoading();

  Window fresh;
  QVERIFY(fresh.Open(run.output));
  fresh.window.SetFilters(true, true, true);
  const auto* index = w.window.Index();
  QCOMPARE(index->Count(), fresh.window.Index()->Count());
  QCOMPARE(w.window.Model()->rowCount(), fresh.window.Model()->rowCount());
  for (std::size_t i = 0; i < index->Count(); ++i) {
    std::string path1, path2, fresh1, fresh2;
    QVERIFY(index->ReadPaths(i, path1, path2).ok());
    QVERIFY(fresh.window.Index()->ReadPaths(i, fresh1, fresh2).ok());
    QCOMPARE(path1, fresh1);
    QCOMPARE(path2, fresh2);
    QCOMPARE(index->At(i).offset, fresh.window.Index()->At(i).offset);
    QCOMPARE(index->End(i), fresh.window.Index()->End(i));
  }
  const QString status = w.window.statusBar()->currentMessage();
  if (note.isEmpty()) {
    QCOMPARE(w.window.ShownRecord(), 1LL);
    QVERIFY2(!status.contains(QStringLiteral("anew")), qPrintable(status));
  } else {
    QVERIFY2(status.startsWith(note), qPrintable(status));
  }
  // Each record as the fresh viewer shows it: its header, its lines.
  QVERIFY(w.window.ShownRecord() >= 0);
  for (int row = 0; row < fresh.window.Model()->rowCount(); ++row) {
    if (row > 0 || note.isEmpty()) w.Select(row);
    fresh.Select(row);
    QCOMPARE(w.Header(), fresh.Header());
    QCOMPARE(w.window.MessageText(), fresh.window.MessageText());
    QCOMPARE(w.Texts(), fresh.Texts());
  }
  if (rewrite == Rewrite::SameLength) {
    w.Select(1);
    QVERIFY(w.Texts().contains(QStringLiteral("+line 20 CHANGED")));
  }
  if (note.isEmpty()) return;
  // The next F5 finds nothing changed, and says nothing of it.
  w.window.Reload();
  w.window.FinishLoading();
  QVERIFY2(!w.window.statusBar()->currentMessage().contains(QStringLiteral("anew")),
           qPrintable(w.window.statusBar()->currentMessage()));
}

// veltrane-view OUT --pair P1 P2 for a pair the file has no record of: no
// record is shown as if it were the pair's, and the message stays.
void ViewerTest::pairWithoutRecordSelectsNothing() {
  Run run;
  // The pair of a record the other way round.
  const std::string path1 = run.tree.Path("b/x.txt"), path2 = run.tree.Path("a/x.txt");
  const QString message = veltrane::ui::ToQt("No record of the pair " + path1 + " and " + path2 + " in this file");
  Window w;
  // In the program's order: the pair asked for, then the file opened.
  w.window.GoToPair(path1, path2);
  QVERIFY(w.Open(run.output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  for (int round = 0; round < 2; ++round) {
    QCOMPARE(w.window.ShownRecord(), -1LL);
    QVERIFY(!w.List()->currentIndex().isValid());
    QVERIFY2(w.Header().isEmpty(), qPrintable(w.Header()));
    QCOMPARE(w.window.MessageText(), message);
    QVERIFY2(w.window.statusBar()->currentMessage().startsWith(message),
             qPrintable(w.window.statusBar()->currentMessage()));
    // Events, filters changed: still nothing chosen for the user.
    QTest::qWait(50);
    w.window.SetFilters(true, true, true);
  }
  QCOMPARE(w.window.Model()->rowCount(), 4);
  // A record the user picks is shown.
  w.Select(1);
  QCOMPARE(w.window.ShownRecord(), 1LL);
}

void ViewerTest::missingFileIsOneMessage() {
  TempTree tree;
  tree.Add("folder/");
  std::vector<std::string> paths = {tree.Path("none.txt"), tree.Path("folder")};
  // A FIFO is refused at once, never waited on (Windows has none).
  if (!veltrane::testsupport::kOnWindows) {
    QCOMPARE(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    paths.push_back(tree.Path("fifo"));
  }
  for (const std::string& path : paths) {
    Window w;
    QVERIFY(!w.window.Open(path));
    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(w.messages.shown[0])
                 .startsWith(QString::fromStdString(" Viewer/Veltrane|Cannot open " + path + ": ")),
             w.messages.shown[0].c_str());
  }
}

// Drives every part of the window over whatever the file holds: each row
// shown and painted, side by side asked for, a search, hunk steps, a reload.
// Whatever the bytes, each step returns and nothing is read outside the file.
void Exercise(Window& w, int maxRows = 64) {
  w.window.SetFilters(true, true, true);
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  const int rows = std::min(w.window.Model()->rowCount(), maxRows);
  for (int row = 0; row < rows; ++row) {
    w.Select(row);
    QCOMPARE(w.window.ShownRecord(), static_cast<long long>(w.window.Model()->RecordAt(row)));
    w.window.Lines()->VisibleTexts();
    w.window.NextHunk(true);
    w.window.NextHunk(false);
    w.window.Find(QStringLiteral("line"), true);
    w.window.Find(QStringLiteral("line"), false);
    w.window.SetSideBySide(true);
    w.window.FinishLoading();
    w.window.Lines()->VisibleTexts();
    w.window.SetSideBySide(false);
  }
  w.window.Reload();
  w.window.FinishLoading();
  const auto* index = w.window.Index();
  for (std::size_t i = 0; i < index->Count(); ++i) {
    QVERIFY(index->At(i).offset < index->End(i));
    QVERIFY(index->End(i) <= index->IndexedEnd());
  }
}

void ViewerTest::hostileContents_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("records");
  const QByteArray head = "=== Different (text): a b\n--- a\n+++ b\n";
  QByteArray junk(1 << 20, '\0');
  quint32 seed = 20;
  for (char& byte : junk) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  QTest::newRow("empty") << QByteArray() << 0;
  QTest::newRow("binary junk") << junk << -1;
  QTest::newRow("NUL bytes") << QByteArray(3 << 20, '\0') << 1;
  QTest::newRow("one line of 20 MB") << (head + "@@ -1,1 +1,1 @@\n-" + QByteArray(20 << 20, 'x') + "\n+y\n") << 1;
  QTest::newRow("a line of 20 MB without line end") << (head + "@@ -1,1 +1,1 @@\n+" + QByteArray(20 << 20, 'x')) << 1;
  QTest::newRow("header cut short") << QByteArray("=== Different (te") << 1;
  QTest::newRow("hunk longer than the record") << (head + "@@ -1,1000 +1,1000 @@\n-x\n+y\n") << 1;
  QTest::newRow("hunk counts beyond 64 bits")
      << (head + "@@ -99999999999999999999999,1 +1,-5 @@\n-x\n+y\n@@ -,, +@@ @@\n") << 1;
  QTest::newRow("binary listing of nonsense")
      << QByteArray(
             "=== Different (binary): a b\nsizes: x -1\noffset 99999999999999999999999: zz qq\n"
             "first difference at offset: -7\noffset 1:\noffset : 1 2\n")
      << 1;
  QTest::newRow("lines of a lone =") << QByteArray(3 << 20, '=').replace("==", "=\n") << 1;
  QTest::newRow("headers only, 100,000") << QByteArray("=== Same (text): a b\n").repeated(100000) << 100000;
  QTest::newRow("open error without its reason") << QByteArray("=== File1 Open Err. (text): a b") << 1;
  QTest::newRow("a hunk line and a lone quote") << QByteArray("@@ -1 +1 @@\n\"\n--- \"\n+++ \"\\\n") << -1;
  QTest::newRow("CR only") << QByteArray(1 << 20, '\r') << 1;
}

void ViewerTest::hostileContents() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, records);
  TempTree tree;
  const std::string path = tree.Path("out.txt");
  Write(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  Window w;
  QVERIFY(w.Open(path));
  QVERIFY(w.messages.shown.empty());
  if (records >= 0) QCOMPARE(w.window.Index()->Count(), static_cast<std::size_t>(records));
  Exercise(w, 8);
}

// A run's output cut at every few bytes, as a reader finds a file being
// written: each prefix is read and shown whole, and indexes as the file
// itself does up to the record cut.
void ViewerTest::everyCutOfARunsOutput() {
  Run run("a b.txt");
  TempTree tree;
  tree.Add({{"a/crlf.txt", "a\r\nb\r\nc"}, {"b/crlf.txt", "a\r\nB\r\nc\r\n"}});
  Compare(tree.Path("a/crlf.txt"), tree.Path("b/crlf.txt"), run.output);
  const std::string bytes = veltrane::testsupport::ReadFile(run.output);
  const std::string cut = run.tree.Path("cut.txt");
  Window whole;
  QVERIFY(whole.Open(run.output));
  for (std::size_t size = 0; size <= bytes.size(); size += 7) {
    Write(cut, bytes.substr(0, size));
    Window w;
    QVERIFY(w.Open(cut));
    const auto* index = w.window.Index();
    for (std::size_t i = 0; i + 1 < index->Count(); ++i) {
      QCOMPARE(index->At(i).offset, whole.window.Index()->At(i).offset);
      QCOMPARE(index->At(i).kind, whole.window.Index()->At(i).kind);
    }
    Exercise(w, 8);
  }
}

// The file cut short, and then gone, while a record of it is shown and
// scrolled: the view shows what is left, a reload reads what is there.
void ViewerTest::fileCutShortWhileShown() {
  TempTree tree;
  tree.Add({{"a/x.txt", Numbered(20000)}, {"b/x.txt", Numbered(20000, 3)}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  const std::uint64_t rows = w.window.Lines()->RowCount();
  QVERIFY(rows > 10000);
  QVERIFY(std::filesystem::file_size(output) > 1000);
  std::filesystem::resize_file(output, 1000);
  w.window.Lines()->ScrollToRow(rows - 5);
  QVERIFY(w.window.Lines()->VisibleTexts().isEmpty());
  QVERIFY(!w.window.Find(QStringLiteral("line 19999"), true));
  w.window.NextHunk(true);
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  w.window.Reload();
  w.window.FinishLoading();
  QCOMPARE(w.window.Index()->Count(), std::size_t{1});
  QVERIFY(w.window.Index()->IndexedEnd() <= 1000);
  std::filesystem::remove(output);
  w.window.Reload();
  w.window.FinishLoading();
  QVERIFY(w.Texts().size() <= 1000);
}

void ViewerTest::keysStepThroughRecordsAndHunks() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  w.window.resize(900, 300);  // fewer lines in view than the record has
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  w.List()->setFocus();
  w.Select(0);
  // n passes over Same records; p goes back.
  QTest::keyClick(w.List(), Qt::Key_N);
  QCOMPARE(w.window.ShownRecord(), 1LL);
  QTest::keyClick(w.List(), Qt::Key_N);
  QCOMPARE(w.window.ShownRecord(), 2LL);
  QTest::keyClick(w.List(), Qt::Key_P);
  QCOMPARE(w.window.ShownRecord(), 1LL);
  QTest::keyClick(w.List(), Qt::Key_P);
  QCOMPARE(w.window.ShownRecord(), 1LL);
  // Two hunks (lines 20 and 40 changed): Alt+Down goes to the second.
  w.window.FinishLoading();
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});
  QTest::keyClick(w.List(), Qt::Key_Down, Qt::AltModifier);
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{2});
  QTest::keyClick(w.List(), Qt::Key_Down, Qt::AltModifier);
  QVERIFY(w.window.Lines()->TopRow() > 2);
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("@@ -37,4 +37,4 @@")));
  QTest::keyClick(w.List(), Qt::Key_Up, Qt::AltModifier);
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{2});
}

void ViewerTest::findInRecord() {
  TempTree tree;
  tree.Add({{"a/x.txt", Numbered(3000)}, {"b/x.txt", Numbered(3000, 100)}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  QVERIFY(w.window.Find(QStringLiteral("line 2500 changed"), true));
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("+line 2500 changed")));
  QVERIFY(w.window.Find(QStringLiteral("changed"), true));
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("+line 2600 changed")));
  QVERIFY(w.window.Find(QStringLiteral("changed"), false));
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("+line 2500 changed")));
  QVERIFY(!w.window.Find(QStringLiteral("not there"), true));
}

// A search in a record of many megabytes goes on between events: the
// window handles them while it runs and the status bar says how far it
// got; Esc stops it and marks nothing; a new search replaces one that runs
// and finds its match near the record's end.
void ViewerTest::searchInABigRecordRunsBetweenEvents() {
  TempTree tree;
  tree.Add({{"a/x.txt", Numbered(1500000)}, {"b/x.txt", Numbered(1500000, 2)}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  QVERIFY(std::filesystem::file_size(output) > (24u << 20));
  Window w;
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  QTest::keyClick(&w.window, Qt::Key_F, Qt::ControlModifier);
  auto* find = w.window.findChild<QLineEdit*>(QStringLiteral("findText"));
  QVERIFY(find->isVisible());
  QStatusBar* status = w.window.statusBar();

  QTest::keyClicks(find, QStringLiteral("line 1499998 changed"));
  QTest::keyClick(find, Qt::Key_Return);
  QVERIFY(w.window.Finding());
  QVERIFY(status->currentMessage().startsWith(QStringLiteral("Searching for \u201cline 1499998 changed\u201d")));
  bool handled = false;
  QTimer::singleShot(0, &w.window, [&] { handled = true; });
  QCoreApplication::processEvents();
  QVERIFY(handled);
  QVERIFY(w.window.Finding());
  QTest::keyClick(find, Qt::Key_Escape);
  QVERIFY(!w.window.Finding());
  QVERIFY(status->currentMessage().contains(QStringLiteral("stopped")));
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});
  QVERIFY(find->isVisible());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});

  // A search for what is not there, replaced by one for what is.
  find->setText(QStringLiteral("not in the record"));
  QTest::keyClick(find, Qt::Key_Return);
  QVERIFY(w.window.Finding());
  QCoreApplication::processEvents();
  find->setText(QStringLiteral("line 1499998 changed"));
  QTest::keyClick(find, Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(!w.window.Finding(), 120000);
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("+line 1499998 changed")));
  QVERIFY(!status->currentMessage().contains(QStringLiteral("not in this record")));
  // Esc with no search running closes the find bar.
  QTest::keyClick(find, Qt::Key_Escape);
  QVERIFY(!find->isVisible());
}

// n and p step through records, except in the name filter and the find box,
// where they are letters of what is typed.
void ViewerTest::lettersTypedInABoxAreText() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  w.window.activateWindow();
  const long long shown = w.window.ShownRecord();
  auto* name = w.window.findChild<QLineEdit*>(QStringLiteral("nameFilter"));
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("np"));
  QCOMPARE(name->text(), QStringLiteral("np"));
  QCOMPARE(w.window.ShownRecord(), shown);
  name->clear();
  w.window.FinishLoading();
  QTest::keyClick(&w.window, Qt::Key_F, Qt::ControlModifier);
  auto* find = w.window.findChild<QLineEdit*>(QStringLiteral("findText"));
  QVERIFY(find->isVisible());
  QTest::keyClicks(find, QStringLiteral("pn"));
  QCOMPARE(find->text(), QStringLiteral("pn"));
  QCOMPARE(w.window.ShownRecord(), shown);
}

void ViewerTest::commandLine_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("pair1");
  QTest::newRow("file") << QStringList{"out.txt"} << ""
                        << "out.txt"
                        << "";
  QTest::newRow("pair") << QStringList{"out.txt", "--pair", "a b", "c"} << ""
                        << "out.txt"
                        << "a b";
  QTest::newRow("pair before file") << QStringList{"--pair", "-a", "c", "out.txt"} << ""
                                    << "out.txt"
                                    << "-a";
  QTest::newRow("pair short") << QStringList{"out.txt", "--pair", "a"} << "--pair needs two paths"
                              << ""
                              << "";
  QTest::newRow("no file") << QStringList{} << "no file named"
                           << ""
                           << "";
  QTest::newRow("two files") << QStringList{"a", "b"} << "only one file can be shown"
                             << ""
                             << "";
  QTest::newRow("unknown") << QStringList{"--bad", "a"} << "unknown option --bad"
                           << ""
                           << "";
  QTest::newRow("dash file") << QStringList{"--", "-x"} << ""
                             << "-x"
                             << "";
}

void ViewerTest::commandLine() {
  QFETCH(QStringList, args);
  QFETCH(QString, error);
  QFETCH(QString, file);
  QFETCH(QString, pair1);
  std::vector<std::string> bytes;
  for (const QString& arg : args) bytes.push_back(arg.toStdString());
  const veltrane::viewer::ViewerArguments parsed = veltrane::viewer::ParseViewerArguments(bytes);
  QCOMPARE(QString::fromStdString(parsed.error), error);
  if (!error.isEmpty()) return;
  QCOMPARE(QString::fromStdString(parsed.file), file);
  QCOMPARE(QString::fromStdString(parsed.path1), pair1);
}

void ViewerTest::programRuns() {
  Run run;
  const auto loaded = veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {"--exit-after=loaded", run.output});
  QCOMPARE(loaded.exitStatus, 0);
  QVERIFY(QString::fromStdString(loaded.err).contains(QStringLiteral("loaded after")));
  const auto usage = veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {});
  QCOMPARE(usage.exitStatus, 2);
  QVERIFY(QString::fromStdString(usage.err).contains(QStringLiteral("no file named")));
  QCOMPARE(veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {"--help"}).exitStatus, 0);
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ViewerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ViewerTest.moc"
