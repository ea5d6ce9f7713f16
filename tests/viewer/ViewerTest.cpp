// The viewer window on output files written by the real engine.
#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "PosixCalls.h"
#include "RecordingMessageBox.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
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

// Replaces what the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the next one can read the file. Binary mode keeps CR LF and NUL bytes as
// given.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int Compare(const std::string& a, const std::string& b, const std::string& output, int mode = 0,
            const std::string& options = "") {
  return MatchPair(a.c_str(), b.c_str(), output.c_str(), options.c_str(), mode, 7);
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

// A viewer window together with the recorder that takes its messages, so a failed open leaves text
// to check and no box waiting for a click. The recorder is declared first because the window is
// constructed with it, and is destroyed after it.
struct Window {
  veltrane::testsupport::RecordingMessageBox<std::string> messages;
  ViewerWindow window{messages};
  // The window is made tall before the file opens so that the short records of these tests fit in
  // view whole, as VisibleTexts gives only what is in view. FinishLoading completes the loading,
  // so the index and the shown record can be read right after the call.
  bool Open(const std::string& path) {
    window.resize(1000, 1400);
    const bool opened = window.Open(path);
    window.FinishLoading();
    return opened;
  }
  // Found by object name, as are the other widgets: a renamed widget makes findChild return null,
  // and Header uses its result at once.
  QListView* List() { return window.findChild<QListView*>(QStringLiteral("records")); }
  QString Header() { return window.findChild<QLabel*>(QStringLiteral("recordHeader"))->text(); }
  // Takes a row of the filtered list, not a record number. With the default filters the Same
  // record is hidden, so in a Run row 0 is record 1.
  void Select(int row) {
    List()->setCurrentIndex(window.Model()->index(row));
    window.FinishLoading();
  }
  // Goes from the row to the record number through the model, then to the kind through the index,
  // so it holds under any filter.
  RecordKind KindAt(int row) { return window.Index()->At(window.Model()->RecordAt(row)).kind; }
  // The lines must be on screen before their texts can be asked for. If the window is not exposed
  // in time the list is empty, so a check for a line fails.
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
  void searchAcrossRecords();
  void lettersTypedInABoxAreText();
  void changedWordsAndLineEnds_data();
  void changedWordsAndLineEnds();
  void changedWordsOfALongRunAndLongLines();
  void folderTree();
  void nameFilterOnALargeIndexRunsBetweenEvents();
  void filterThatHidesTheShownRecordClearsThePane();
  void sideBySideOpensAtTheFirstChangeAndKeepsTheHunk();
  void listShowsBothPathsWhole();
  void contextMenuOpensAndCopies();
  void relativePaths_data();
  void relativePaths();
  void commandLine_data();
  void commandLine();
  void programRuns();
};

void ViewerTest::filters_data() {
  QTest::addColumn<bool>("different");
  QTest::addColumn<bool>("oneSided");
  QTest::addColumn<bool>("same");
  QTest::addColumn<int>("rows");
  // A Run has two Different records (text and binary), one open error and one Same, so the default
  // shows 2 + 1 = 3 rows.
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
  // The index counts the records in the file whatever the filters are; only the model's row count
  // follows them.
  QCOMPARE(w.window.Index()->Count(), std::size_t{4});
  w.window.SetFilters(different, oneSided, same);
  QCOMPARE(w.window.Model()->rowCount(), rows);
  // The number of rows alone is not enough: "one-sided" and "Same" both give one row, and only its
  // kind tells whether it is the right one.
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
  // With all three filters on, row numbers and record numbers are the same, which the Select calls
  // below rely on.
  w.window.SetFilters(true, true, true);
  // Same.
  w.Select(0);
  QCOMPARE(w.window.MessageText(), QStringLiteral("The files are the same."));
  // The text difference: its unified lines.
  w.Select(1);
  // The Same record shown before left a message, which has to go when a record with lines takes
  // its place.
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
  // The files hold 01 02 03 and 01 07 03, so one row is expected: offset 1, counted from 0, with
  // the two bytes as two hex digits each.
  QCOMPARE(w.window.BinaryTable()->rowCount(), 1);
  QCOMPARE(w.window.BinaryTable()->item(0, 0)->text(), QStringLiteral("1"));
  QCOMPARE(w.window.BinaryTable()->item(0, 1)->text(), QStringLiteral("02"));
  QCOMPARE(w.window.BinaryTable()->item(0, 2)->text(), QStringLiteral("07"));
}

void ViewerTest::names_data() {
  // A byte array and not a QString, since one of the names is not valid UTF-8 and has to reach the
  // file system byte for byte.
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("blanks") << QByteArray("my file.txt");
  QTest::newRow("quotes") << QByteArray("\"q\" x.txt");
  QTest::newRow("commas") << QByteArray("a, b,c.txt");
  QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe name.txt");
  // What follows the line break reads like a record header. If the index took it for one, names()
  // would count five records instead of four.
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
  // The file is named bin.dat, so a match shows that the filter ignores case.
  w.window.SetNameFilter(QStringLiteral("BIN"));
  QCOMPARE(w.window.Model()->rowCount(), 1);
  QCOMPARE(w.KindAt(0), RecordKind::Different);
  w.window.SetNameFilter(QStringLiteral("no such name"));
  QCOMPARE(w.window.Model()->rowCount(), 0);
  // An empty filter lets every name through again, giving back the four rows.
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
    // An empty side stands for a line the other file has alone and is left out, so each list
    // rebuilds one file. This works because no line in either file is blank or holds " | ".
    const QStringList sides = row.split(QStringLiteral(" | "));
    if (!sides[0].isEmpty()) left << sides[0];
    if (!sides[1].isEmpty()) right << sides[1];
  }
  // trimmed() takes off the last line end, which would otherwise make split() add an empty last
  // element.
  QCOMPARE(left, QString::fromStdString(one).trimmed().split('\n'));
  QCOMPARE(right, QString::fromStdString(two).trimmed().split('\n'));
}

void ViewerTest::sideBySideRefusesChangedFiles() {
  Run run;
  Write(run.tree.Path("b/x.txt"), Numbered(40, 19));
  Window w;
  QVERIFY(w.Open(run.output));
  // Row 0 is the text difference here, as the default filters hide the Same record.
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
  // The first two lines hold the file paths, which differ from run to run, so they are skipped.
  // The expected texts carry no CR, and " c" is whole although no line end follows it.
  QCOMPARE(texts.mid(2), (QStringList{"@@ -1,3 +1,3 @@", " a", "-b", "+B", " c"}));
}

void ViewerTest::growingFileBetweenReloads() {
  Run run;
  const std::string bytes = veltrane::testsupport::ReadFile(run.output);
  const std::string growing = run.tree.Path("growing.txt");
  // Cut inside the text record's diff, as a run writing it would leave it.
  const std::size_t cut = bytes.find("+line 20 changed") + 3;
  // The file now ends in "+li": record 0 is complete and record 1 breaks off in the middle of a
  // line.
  Write(growing, bytes.substr(0, cut));
  Window w;
  QVERIFY(w.Open(growing));
  // A record counts as soon as its header is there, so the unfinished one is the second.
  QCOMPARE(w.window.Index()->Count(), std::size_t{2});
  w.window.SetFilters(true, true, true);
  w.Select(1);
  // Appending leaves the bytes already indexed as they were, so the offsets of the first two
  // records still hold at the reload.
  std::ofstream(growing, std::ios::binary | std::ios::app) << bytes.substr(cut);
  w.window.Reload();
  w.window.FinishLoading();
  QCOMPARE(w.window.Index()->Count(), std::size_t{4});
  QCOMPARE(w.window.Model()->rowCount(), 4);
  // The reload must keep the selected record and also read it to its new end, so that the line cut
  // at "+li" appears in full.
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
  // A failed check in here returns from Exercise only. The test is marked as failed, but its
  // caller goes on with the next statement.
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  // The cap keeps inputs with very many records, such as the 100,000 headers, from taking a full
  // round of steps for each row.
  const int rows = std::min(w.window.Model()->rowCount(), maxRows);
  for (int row = 0; row < rows; ++row) {
    w.Select(row);
    QCOMPARE(w.window.ShownRecord(), static_cast<long long>(w.window.Model()->RecordAt(row)));
    w.window.Lines()->VisibleTexts();
    w.window.NextHunk(true);
    w.window.NextHunk(false);
    // The results of the searches and hunk steps are not looked at, since a damaged record may
    // rightly have no match and no hunk.
    w.window.Find(QStringLiteral("line"), true);
    w.window.Find(QStringLiteral("line"), false);
    w.window.SetSideBySide(true);
    w.window.FinishLoading();
    w.window.Lines()->VisibleTexts();
    // Back to the unified lines, so that the next row starts from the same view.
    w.window.SetSideBySide(false);
  }
  w.window.Reload();
  w.window.FinishLoading();
  const auto* index = w.window.Index();
  for (std::size_t i = 0; i < index->Count(); ++i) {
    // What the index promises for any input: a record is never empty, and it ends no later than
    // the bytes indexed so far. With no records the loop has nothing to check.
    QVERIFY(index->At(i).offset < index->End(i));
    QVERIFY(index->End(i) <= index->IndexedEnd());
  }
}

void ViewerTest::hostileContents_data() {
  QTest::addColumn<QByteArray>("bytes");
  // The number of records to expect, or -1 where the count is not checked.
  QTest::addColumn<int>("records");
  const QByteArray head = "=== Different (text): a b\n--- a\n+++ b\n";
  QByteArray junk(1 << 20, '\0');
  quint32 seed = 20;
  // A fixed seed gives the same bytes on each run. The product wraps at 32 bits, which is well
  // defined for unsigned numbers, and the top byte is taken because the low bits of such a
  // generator repeat after a short cycle.
  for (char& byte : junk) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  QTest::newRow("empty") << QByteArray() << 0;
  QTest::newRow("binary junk") << junk << -1;
  // No header at all, yet one record: bytes that belong to no header are still shown as a record
  // of their own. The same holds for the lone = lines and the CR bytes below.
  QTest::newRow("NUL bytes") << QByteArray(3 << 20, '\0') << 1;
  QTest::newRow("one line of 20 MB") << (head + "@@ -1,1 +1,1 @@\n-" + QByteArray(20 << 20, 'x') + "\n+y\n") << 1;
  QTest::newRow("a line of 20 MB without line end") << (head + "@@ -1,1 +1,1 @@\n+" + QByteArray(20 << 20, 'x')) << 1;
  QTest::newRow("header cut short") << QByteArray("=== Different (te") << 1;
  // The hunk header promises 1000 lines on each side and two follow, so the end of the record has
  // to stop the reading and not the count.
  QTest::newRow("hunk longer than the record") << (head + "@@ -1,1000 +1,1000 @@\n-x\n+y\n") << 1;
  QTest::newRow("hunk counts beyond 64 bits")
      << (head + "@@ -99999999999999999999999,1 +1,-5 @@\n-x\n+y\n@@ -,, +@@ @@\n") << 1;
  QTest::newRow("binary listing of nonsense")
      << QByteArray(
             "=== Different (binary): a b\nsizes: x -1\noffset 99999999999999999999999: zz qq\n"
             "first difference at offset: -7\noffset 1:\noffset : 1 2\n")
      << 1;
  // Each "==" becomes "=\n", which gives 1,572,864 lines that begin like a record header and are
  // none.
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
  // The length is passed along, as a string made from the pointer alone would stop at the first
  // NUL byte.
  Write(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  Window w;
  QVERIFY(w.Open(path));
  // Odd contents are not a failure to open, so no message may appear.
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
  // Adds a fifth record to the run's output, from files with CR LF line ends of which one lacks
  // its last line end.
  Compare(tree.Path("a/crlf.txt"), tree.Path("b/crlf.txt"), run.output);
  const std::string bytes = veltrane::testsupport::ReadFile(run.output);
  const std::string cut = run.tree.Path("cut.txt");
  Window whole;
  QVERIFY(whole.Open(run.output));
  // Starts with an empty file and grows by 7 bytes a turn. Each size gets a new window, so nothing
  // read from a shorter cut can help.
  for (std::size_t size = 0; size <= bytes.size(); size += 7) {
    Write(cut, bytes.substr(0, size));
    Window w;
    QVERIFY(w.Open(cut));
    const auto* index = w.window.Index();
    // Leaves out the last record, which may be the one cut. Written as i + 1 < Count() because
    // Count() - 1 would wrap to a huge number for an empty file.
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
  // Taken while the file is whole, so rows - 5 below points far past the 1000 bytes that will be
  // left.
  const std::uint64_t rows = w.window.Lines()->RowCount();
  QVERIFY(rows > 10000);
  QVERIFY(std::filesystem::file_size(output) > 1000);
  std::filesystem::resize_file(output, 1000);
  w.window.Lines()->ScrollToRow(rows - 5);
  // Those lines are gone from the file, so the view must come up empty and not show text it
  // remembers.
  QVERIFY(w.window.Lines()->VisibleTexts().isEmpty());
  QVERIFY(!w.window.Find(QStringLiteral("line 19999"), true));
  w.window.NextHunk(true);
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  w.window.Reload();
  w.window.FinishLoading();
  // The first 1000 bytes still hold the header of the only record, so one record remains, now
  // ending at the cut.
  QCOMPARE(w.window.Index()->Count(), std::size_t{1});
  QVERIFY(w.window.Index()->IndexedEnd() <= 1000);
  std::filesystem::remove(output);
  w.window.Reload();
  w.window.FinishLoading();
  // The file no longer exists. The bound is loose on purpose: 1000 bytes cannot hold more than
  // 1000 line ends.
  QVERIFY(w.Texts().size() <= 1000);
}

void ViewerTest::keysStepThroughRecordsAndHunks() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  // Comes after Open, which sets its own larger size.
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
  // Only the Same record lies before record 1, so p has nowhere to go and the selection stays.
  QTest::keyClick(w.List(), Qt::Key_P);
  QCOMPARE(w.window.ShownRecord(), 1LL);
  // Two hunks (lines 20 and 40 changed): Alt+Down goes to the second.
  w.window.FinishLoading();
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});
  QTest::keyClick(w.List(), Qt::Key_Down, Qt::AltModifier);
  // Rows 0 and 1 are the "---" and "+++" lines, so the first hunk header is row 2.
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
  // The search goes on from the match just found: the next changed line after 2500 is 2600, and
  // the backward search below returns to 2500.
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
  // Makes sure the record is big enough for the search to be still running when the key press
  // returns, which the checks below need.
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
  // A timer of 0 ms fires only when events are processed, so handled shows that the window had its
  // turn while the search was still going on.
  QTimer::singleShot(0, &w.window, [&] { handled = true; });
  QCoreApplication::processEvents();
  QVERIFY(handled);
  QVERIFY(w.window.Finding());
  QTest::keyClick(find, Qt::Key_Escape);
  QVERIFY(!w.window.Finding());
  QVERIFY(status->currentMessage().contains(QStringLiteral("stopped")));
  // The view has not moved, so the stopped search marked nothing. The Esc was used up by the
  // search, which is why the find bar is still open.
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});
  QVERIFY(find->isVisible());
  // Gives a search step that was already queued the chance to run, so that one which moved the
  // view after the stop would be noticed.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCOMPARE(w.window.Lines()->TopRow(), std::uint64_t{0});

  // A search for what is not there, replaced by one for what is.
  find->setText(QStringLiteral("not in the record"));
  QTest::keyClick(find, Qt::Key_Return);
  QVERIFY(w.window.Finding());
  // Lets the first search do some of its work, so that the second replaces one under way.
  QCoreApplication::processEvents();
  find->setText(QStringLiteral("line 1499998 changed"));
  QTest::keyClick(find, Qt::Key_Return);
  // Keeps events running while it waits, which the search needs to get on, and gives up after 120
  // seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!w.window.Finding(), 120000);
  QVERIFY(w.window.Lines()->VisibleTexts().contains(QStringLiteral("+line 1499998 changed")));
  // The replaced search must not report its own failure over the result of the new one.
  QVERIFY(!status->currentMessage().contains(QStringLiteral("not in this record")));
  // Esc with no search running closes the find bar.
  QTest::keyClick(find, Qt::Key_Escape);
  QVERIFY(!find->isVisible());
}

// F3 and Shift+F3 go from match to match in the record shown and on to
// the next record of the list that holds the text, round the list; the find
// bar counts the record's lines that hold it and says "Not found" plainly.
void ViewerTest::searchAcrossRecords() {
  TempTree tree;
  const std::string hit = "<script>x</script>";
  tree.Add({{"a/1.txt", "a\n" + hit + " 1\nb\nc\nd\ne\nf\ng\nh\ni\n" + hit + " 2\n" + hit + hit + " 3\n"},
            {"b/1.txt", "A\nB\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n"},
            {"a/2.txt", "nothing\n"},
            {"b/2.txt", "here\n"},
            {"a/3.txt", "p\n"},
            {"b/3.txt", "q " + hit + "\n"}});
  const std::string output = tree.Path("out.txt");
  for (const char* name : {"1.txt", "2.txt", "3.txt"})
    Compare(tree.Path(std::string("a/") + name), tree.Path(std::string("b/") + name), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  QCOMPARE(w.window.Model()->rowCount(), 3);
  const QString text = veltrane::ui::ToQt(hit);
  const auto step = [&](bool forward, long long record, const QString& note) {
    QVERIFY(w.window.Find(text, forward));
    QCOMPARE(w.window.ShownRecord(), record);
    QCOMPARE(w.window.FindNote(), note);
    bool marked = false;
    for (const QString& row : w.window.Lines()->VisibleTexts()) marked = marked || row.contains(text);
    QVERIFY(marked);
  };
  step(true, 0, QStringLiteral("1 of 3 lines holding it in this record"));
  step(true, 0, QStringLiteral("2 of 3 lines holding it in this record"));
  step(true, 0, QStringLiteral("3 of 3 lines holding it in this record"));
  // On to the next record that holds it, past the one that does not.
  step(true, 2, QStringLiteral("1 of 1 lines holding it in this record"));
  // Round the list to the first.
  step(true, 0, QStringLiteral("1 of 3 lines holding it in this record"));
  // Backward from the first match: the last record's last.
  step(false, 2, QStringLiteral("1 of 1 lines holding it in this record"));
  step(false, 0, QStringLiteral("3 of 3 lines holding it in this record"));
  // Not there: said so, nothing else chosen.
  QVERIFY(!w.window.Find(QStringLiteral("absent text"), true));
  QCOMPARE(w.window.ShownRecord(), 0LL);
  QCOMPARE(w.window.FindNote(), QStringLiteral("Not found"));
  QCOMPARE(w.window.statusBar()->currentMessage(),
           QStringLiteral("\u201cabsent text\u201d is not found in the records listed"));
  // One record listed: round in it, and said so.
  w.window.SetNameFilter(QStringLiteral("1.txt"));
  w.window.FinishLoading();
  QCOMPARE(w.window.ShownRecord(), 0LL);
  step(true, 0, QStringLiteral("1 of 3 lines holding it in this record (from the record's start again)"));
  step(false, 0, QStringLiteral("3 of 3 lines holding it in this record (from the record's end again)"));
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
  // The typed letters may change the list, but the record shown has to be this one throughout.
  const long long shown = w.window.ShownRecord();
  auto* name = w.window.findChild<QLineEdit*>(QStringLiteral("nameFilter"));
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("np"));
  QCOMPARE(name->text(), QStringLiteral("np"));
  QCOMPARE(w.window.ShownRecord(), shown);
  // Lifts the name filter before the find box is tried, so that the second half starts from the
  // full list.
  name->clear();
  w.window.FinishLoading();
  QTest::keyClick(&w.window, Qt::Key_F, Qt::ControlModifier);
  auto* find = w.window.findChild<QLineEdit*>(QStringLiteral("findText"));
  QVERIFY(find->isVisible());
  QTest::keyClicks(find, QStringLiteral("pn"));
  QCOMPARE(find->text(), QStringLiteral("pn"));
  QCOMPARE(w.window.ShownRecord(), shown);
}

void ViewerTest::changedWordsAndLineEnds_data() {
  QTest::addColumn<QByteArray>("old");
  QTest::addColumn<QByteArray>("now");
  QTest::addColumn<QString>("options");
  QTest::addColumn<QString>("removed");  // the removed line as painted
  QTest::addColumn<QString>("added");
  QTest::addColumn<bool>("lineEnds");  // the status bar says the line ends differ
  QTest::newRow("one word") << QByteArray("the quick brown fox\n") << QByteArray("the quick red fox\n") << ""
                            << "-the quick \u00abbrown\u00bb fox"
                            << "+the quick \u00abred\u00bb fox" << false;
  QTest::newRow("case counts") << QByteArray("Hello big World\n") << QByteArray("hello small world\n") << ""
                               << "-\u00abHello big World\u00bb"
                               << "+\u00abhello small world\u00bb" << false;
  QTest::newRow("case ignored") << QByteArray("Hello big World\n") << QByteArray("hello small world\n") << "u"
                                << "-Hello \u00abbig\u00bb World"
                                << "+hello \u00absmall\u00bb world" << false;
  QTest::newRow("markup and script are text")
      << QByteArray("<b>x</b> <script>alert(1)</script>\n") << QByteArray("<b>y</b> <script>alert(1)</script>\n") << ""
      << "-<b>\u00abx\u00bb</b> <script>alert(1)</script>"
      << "+<b>\u00aby\u00bb</b> <script>alert(1)</script>" << false;
  QTest::newRow("CR LF on both sides: plain line ends") << QByteArray("x y\r\n") << QByteArray("x z\r\n") << ""
                                                        << "-x \u00aby\u00bb"
                                                        << "+x \u00abz\u00bb" << false;
  // A pair differing only in line ends is the same; a line of a pair that
  // differs elsewhere too is changed when only its CR differs.
  QTest::newRow("only the CR differs") << QByteArray("same text\r\nx\n") << QByteArray("same text\ny\n") << ""
                                       << "-same text \u00b7 CR LF"
                                       << "+same text \u00b7 LF" << true;
}

// Inside a changed line pair, what changed is marked, in the unified view
// and side by side, as the run's ignore options count it; a CR LF line end
// is a line end like any other (it was drawn as a box glyph), and a pair
// that differs only in it gets a tag and a word in the status bar.
void ViewerTest::changedWordsAndLineEnds() {
  QFETCH(QByteArray, old);
  QFETCH(QByteArray, now);
  QFETCH(QString, options);
  QFETCH(QString, removed);
  QFETCH(QString, added);
  QFETCH(bool, lineEnds);
  TempTree tree;
  tree.Add(
      {{"a/x.txt", "first\n" + old.toStdString() + "last\n"}, {"b/x.txt", "first\n" + now.toStdString() + "last\n"}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output, 0, options.toStdString());
  Window w;
  w.window.SetRunOptions(options.toStdString());
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  const auto painted = [&w] {
    w.window.Lines()->viewport()->repaint();
    return w.window.Lines()->PaintedRows();
  };
  QStringList rows = painted();
  QVERIFY2(rows.contains(removed) && rows.contains(added), qPrintable(rows.join('\n')));
  for (const QString& row : rows) QVERIFY2(!row.contains(QChar(0x240d)), qPrintable(row));
  QCOMPARE(w.window.RecordNote().contains(QStringLiteral("Line ends differ")), lineEnds);
  // Side by side: the same marks, file 1 left.
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY(w.window.Lines()->IsSideBySide());
  rows = painted();
  const QString row = removed.mid(1) + QStringLiteral(" | ") + added.mid(1);
  QVERIFY2(rows.contains(row), qPrintable(rows.join('\n') + "\nwanted: " + row));
  for (const QString& painted : rows) QVERIFY2(!painted.contains(QChar(0x240d)), qPrintable(painted));
  QCOMPARE(w.window.RecordNote().contains(QStringLiteral("Line ends differ")), lineEnds);
}

// Changed lines are paired on the screen inside a run of thousands of
// changed lines (unified; side by side every row is a pair), and a line of
// 100,000 bytes is marked as far as it is shown.
void ViewerTest::changedWordsOfALongRunAndLongLines() {
  TempTree tree;
  std::string one, two;
  for (int k = 0; k < 2000; ++k) {
    one += "row " + std::to_string(k) + " old\n";
    two += "row " + std::to_string(k) + " new\n";
  }
  const std::string longOld = std::string(50000, 'q') + " middle " + std::string(50000, 'r');
  std::string longNew = longOld;
  longNew.replace(5, 3, "XYZ");
  one += longOld + "\n";
  two += longNew + "\n";
  tree.Add({{"a/x.txt", one}, {"b/x.txt", two}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.resize(900, 400);
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  // The screen inside the removed run, then inside the added run.
  for (const std::uint64_t top : {std::uint64_t{1000}, std::uint64_t{3000}}) {
    w.window.Lines()->ScrollToRow(top);
    w.window.Lines()->viewport()->repaint();
    const QStringList rows = w.window.Lines()->PaintedRows();
    QVERIFY(!rows.isEmpty());
    for (const QString& row : rows)
      QVERIFY2(row.endsWith(top < 2000 ? QStringLiteral("\u00abold\u00bb") : QStringLiteral("\u00abnew\u00bb")),
               qPrintable(row));
  }
  // The long pair at the end: its change marked, the line shown cut.
  w.window.Lines()->ScrollToRow(w.window.Lines()->RowCount());
  w.window.Lines()->viewport()->repaint();
  bool marked = false;
  for (const QString& row : w.window.Lines()->PaintedRows())
    if (row.startsWith(QStringLiteral("+")) && row.contains(QStringLiteral("XYZ\u00bbqq")))
      marked = row.endsWith(QStringLiteral("q \u2026"));
  QVERIFY2(marked, qPrintable(w.window.Lines()->PaintedRows().join('\n').left(2000)));
  // Side by side, in the middle of the run.
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  w.window.Lines()->ScrollToRow(1000);
  w.window.Lines()->viewport()->repaint();
  QVERIFY(
      w.window.Lines()->PaintedRows().contains(QStringLiteral("row 1001 \u00abold\u00bb | row 1001 \u00abnew\u00bb")));
}

// The records by folder: each folder with its counts, its subfolders'
// included, open only where something differs; choosing one filters the
// list to it, the flat list staying as it was otherwise.
void ViewerTest::folderTree() {
  TempTree tree;
  // Windows holds no "<" or ">" in a name; "&" and "'" it does.
  const std::string odd = veltrane::testsupport::kOnWindows ? "x & y's" : "<script>x & y";
  const QString separator = QDir::separator();
  tree.Add({{"a/top.txt", "1\n"},
            {"b/top.txt", "2\n"},
            {"a/sub/deep.txt", "1\n"},
            {"b/sub/deep.txt", "2\n"},
            {"a/sub/deeper/d.txt", "1\n"},
            {"b/sub/deeper/d.txt", "2\n"},
            {"a/same/s1.txt", "s\n"},
            {"b/same/s1.txt", "s\n"},
            {"a/same/inner/s2.txt", "s\n"},
            {"b/same/inner/s2.txt", "s\n"},
            {"a/" + odd + "/only.txt", "o\n"}});
  const std::string output = tree.Path("out.txt");
  const std::vector<std::string> pairs{"top.txt",     "sub/deep.txt",      "sub/deeper/d.txt",
                                       "same/s1.txt", "same/inner/s2.txt", odd + "/only.txt"};
  for (const std::string& name : pairs) Compare(tree.Path("a/" + name), tree.Path("b/" + name), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  QVERIFY(w.window.Folders() != nullptr);
  QTreeView* view = w.window.FolderView();
  QVERIFY(view->isVisible() && w.List()->isVisible());
  auto* model = static_cast<QStandardItemModel*>(view->model());
  QCOMPARE(model->rowCount(), 1);
  QStandardItem* root = model->item(0);
  const auto counts = [model](QStandardItem* item) {
    const QModelIndex index = item->index();
    QStringList texts;
    for (int column = 1; column <= 3; ++column) texts << model->data(index.siblingAtColumn(column)).toString();
    return texts.join(' ');
  };
  QVERIFY2(root->text().endsWith(QStringLiteral("a") + separator), qPrintable(root->text()));
  QCOMPARE(counts(root), QStringLiteral("3 1 2"));
  QVERIFY(view->isExpanded(root->index()));
  std::map<QString, QStandardItem*> children;
  for (int row = 0; row < root->rowCount(); ++row) children[root->child(row)->text()] = root->child(row);
  QStringList names;
  for (const auto& [name, item] : children) names << name;
  QVERIFY2(children.size() == 3, qPrintable(names.join('|')));
  QVERIFY2(children.count(veltrane::ui::ToQt(odd)), qPrintable(names.join(QChar(0x7c))));
  QCOMPARE(counts(children["sub"]), QStringLiteral("2 0 0"));
  QCOMPARE(counts(children["same"]), QStringLiteral("0 0 2"));
  QCOMPARE(counts(children[veltrane::ui::ToQt(odd)]), QStringLiteral("0 1 0"));
  QVERIFY(view->isExpanded(children["sub"]->index()));
  QVERIFY(!view->isExpanded(children["same"]->index()));
  // Choosing "sub": its records and those below it, by the kind filters.
  QCOMPARE(w.window.Model()->rowCount(), 4);
  view->setCurrentIndex(children["sub"]->index());
  w.window.FinishLoading();
  QCOMPARE(w.window.Model()->rowCount(), 2);
  for (int row = 0; row < 2; ++row)
    QVERIFY(w.window.Model()
                ->data(w.window.Model()->index(row), Qt::ToolTipRole)
                .toString()
                .contains(separator + QStringLiteral("sub") + separator));
  // With Same shown, "same" holds two; the name filter narrows within it.
  w.window.SetFilters(true, true, true);
  view->setCurrentIndex(children["same"]->index().siblingAtColumn(2));
  w.window.FinishLoading();
  QCOMPARE(w.window.Model()->rowCount(), 2);
  w.window.SetNameFilter(QStringLiteral("INNER"));
  w.window.FinishLoading();
  QCOMPARE(w.window.Model()->rowCount(), 1);
  // The top: every record again.
  w.window.SetNameFilter(QString());
  view->setCurrentIndex(root->index());
  w.window.FinishLoading();
  QCOMPARE(w.window.Model()->rowCount(), 6);
  // F5 keeps the folder chosen.
  view->setCurrentIndex(children["sub"]->index());
  w.window.Reload();
  w.window.FinishLoading();
  QCOMPARE(w.window.Model()->rowCount(), 2);
}

// The name filter on 400,000 records goes on between events: a timer set
// when it starts fires before it ends, and it keeps the rows a filter at
// once keeps (paths compared here, ASCII letters without case).
void ViewerTest::nameFilterOnALargeIndexRunsBetweenEvents() {
  TempTree tree;
  const std::string output = tree.Path("out.txt");
  std::string bytes;
  std::vector<std::string> paths;
  for (int i = 0; i < 400000; ++i) {
    char rel[64];
    std::snprintf(rel, sizeof rel, "D%04d/f%07d.txt", i % 200, i);
    const std::string a = "/data/old/" + std::string(rel), b = "/data/new/" + std::string(rel);
    bytes += (i % 10 == 0 ? "=== Different (binary): " : "=== Same (text): ") + a + " " + b + "\n";
    if (i % 10 == 0) bytes += "sizes: 1 1\n";
    paths.push_back(a);
  }
  Write(output, bytes);
  Window w;
  QVERIFY(w.Open(output));
  w.window.SetFilters(true, true, true);
  QCOMPARE(w.window.Model()->rowCount(), 400000);
  for (const QString& text : {QStringLiteral("d0042/F00"), QStringLiteral("no such name")}) {
    bool fired = false, filteringWhenFired = false;
    QTimer::singleShot(0, &w.window, [&] {
      fired = true;
      filteringWhenFired = w.window.Filtering();
    });
    w.window.SetNameFilter(text);
    QVERIFY(w.window.Filtering());
    QTRY_VERIFY_WITH_TIMEOUT(!w.window.Filtering(), 60000);
    QVERIFY(fired && filteringWhenFired);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (QString::fromStdString(paths[i]).contains(text, Qt::CaseInsensitive)) expected.push_back(i);
    QCOMPARE(static_cast<std::size_t>(w.window.Model()->rowCount()), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
      QCOMPARE(w.window.Model()->RecordAt(static_cast<int>(row)), expected[row]);
  }
  // The file grows while a filter runs, and F5 reads on: the rows are those
  // of the whole file.
  std::string more;
  for (int i = 400000; i < 400500; ++i) {
    const std::string rel = "D0042/f" + std::to_string(i) + ".txt";
    more += "=== Same (text): /data/old/" + rel + " /data/new/" + rel + "\n";
    paths.push_back("/data/old/" + rel);
  }
  w.window.SetNameFilter(QStringLiteral("D0042/"));
  QVERIFY(w.window.Filtering());
  QCoreApplication::processEvents();
  std::ofstream(output, std::ios::binary | std::ios::app) << more;
  w.window.Reload();
  w.window.FinishLoading();
  QVERIFY(!w.window.Filtering());
  QCOMPARE(w.window.Index()->Count(), paths.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (paths[i].find("D0042/") != std::string::npos) {
      QVERIFY(kept < static_cast<std::size_t>(w.window.Model()->rowCount()));
      QCOMPARE(w.window.Model()->RecordAt(static_cast<int>(kept++)), i);
    }
  QCOMPARE(static_cast<std::size_t>(w.window.Model()->rowCount()), kept);
}

// The right side shows the row chosen in the list as it is filtered now: a
// name filter that hides the record shown leaves no record on the right,
// and says so; choosing a row shows it again.
void ViewerTest::filterThatHidesTheShownRecordClearsThePane() {
  Run run;
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  w.Select(1);
  QVERIFY(w.Texts().contains(QStringLiteral("+line 20 changed")));
  w.window.SetNameFilter(QStringLiteral("bin"));
  QCOMPARE(w.window.Model()->rowCount(), 1);
  QCOMPARE(w.window.ShownRecord(), -1LL);
  QVERIFY(!w.List()->currentIndex().isValid());
  QVERIFY2(w.Header().isEmpty(), qPrintable(w.Header()));
  QVERIFY2(w.window.MessageText().contains(QStringLiteral("filters hide the record")),
           qPrintable(w.window.MessageText()));
  QVERIFY(w.Texts().isEmpty());
  // A kind filter does the same.
  w.Select(0);
  QCOMPARE(w.window.ShownRecord(), 3LL);
  w.window.SetFilters(false, true, true);
  QCOMPARE(w.window.ShownRecord(), -1LL);
  QVERIFY(w.window.MessageText().contains(QStringLiteral("filters hide the record")));
  // A filter the record shown passes keeps it.
  w.window.SetFilters(true, true, true);
  w.window.SetNameFilter(QString());
  w.Select(1);
  w.window.SetNameFilter(QStringLiteral("x.txt"));
  QCOMPARE(w.window.ShownRecord(), 1LL);
  QCOMPARE(w.List()->currentIndex().row(), 0);
}

// Side by side starts at the record's first change, not at line 1, and a
// switch between the two views stays at the hunk in view.
void ViewerTest::sideBySideOpensAtTheFirstChangeAndKeepsTheHunk() {
  TempTree tree;
  // Two hunks, the first longer than the screen.
  std::string one = Numbered(3000), two;
  for (int k = 1; k <= 3000; ++k)
    two += "line " + std::to_string(k) + ((k >= 1500 && k < 1540) || k == 2500 ? " changed" : "") + "\n";
  tree.Add({{"a/x.txt", one}, {"b/x.txt", two}});
  const std::string output = tree.Path("out.txt");
  Compare(tree.Path("a/x.txt"), tree.Path("b/x.txt"), output);
  Window w;
  QVERIFY(w.Open(output));
  w.window.resize(1000, 400);
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  const auto inView = [&w](const QString& text) {
    for (const QString& row : w.window.Lines()->VisibleTexts())
      if (row.contains(text)) return true;
    return false;
  };
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY(w.window.Lines()->IsSideBySide());
  QVERIFY2(inView(QStringLiteral("line 1500 | line 1500 changed")), qPrintable(w.Texts().join('\n')));
  // The second hunk, back to unified: that hunk; side by side again: there.
  w.window.NextHunk(true);
  QVERIFY(inView(QStringLiteral("line 2500 | line 2500 changed")));
  w.window.SetSideBySide(false);
  QVERIFY(!w.window.Lines()->IsSideBySide());
  QVERIFY2(inView(QStringLiteral("+line 2500 changed")), qPrintable(w.Texts().join('\n')));
  QVERIFY(!inView(QStringLiteral("+line 1500 changed")));
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY2(inView(QStringLiteral("line 2500 | line 2500 changed")), qPrintable(w.Texts().join('\n')));
  // From the first hunk in unified, side by side shows the first.
  w.window.SetSideBySide(false);
  w.window.NextHunk(false);
  QVERIFY(inView(QStringLiteral("-line 1500")));
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  QVERIFY(inView(QStringLiteral("line 1500 | line 1500 changed")));
}

// Both paths of a row are in the width the list has: each shortened in its
// middle when needed, its file name kept; the tooltip has them whole.
void ViewerTest::listShowsBothPathsWhole() {
  const QString deep1 = QStringLiteral("left/") + QString(60, QLatin1Char('d')) + QStringLiteral("/first-name.txt");
  const QString deep2 = QStringLiteral("right/") + QString(80, QLatin1Char('e')) + QStringLiteral("/second-name.txt");
  const QFontMetrics metrics(QApplication::font());
  // Widths as parts of the row's whole width, as the font's size differs by
  // system.
  const int whole = metrics.horizontalAdvance(deep1 + veltrane::viewer::RecordRowDelegate::kBetween + deep2);
  for (const int width : {whole / 6, whole / 4, whole * 2}) {
    const auto [shown1, shown2] = veltrane::viewer::RecordRowDelegate::Elided(metrics, width, deep1, deep2);
    QVERIFY2(metrics.horizontalAdvance(shown1 + veltrane::viewer::RecordRowDelegate::kBetween + shown2) <= width,
             qPrintable(shown1 + " / " + shown2));
    // Qt for Windows' offscreen platform measures with its own FreeType and
    // no fontconfig and keeps shorter ends; that they fit holds there too.
    if (!veltrane::testsupport::kOnWindows)
      QVERIFY2(shown1.endsWith(QStringLiteral("me.txt")) && shown2.endsWith(QStringLiteral("me.txt")),
               qPrintable(shown1 + " / " + shown2));
    QVERIFY(shown1.startsWith(QStringLiteral("le")) && shown2.startsWith(QStringLiteral("ri")));
    if (width > whole) QCOMPARE(shown2, deep2);
  }
  // A short first path stays whole; the second takes the rest.
  const auto [short1, long2] =
      veltrane::viewer::RecordRowDelegate::Elided(metrics, whole / 4, QStringLiteral("a.txt"), deep2);
  QCOMPARE(short1, QStringLiteral("a.txt"));
  QVERIFY(long2.endsWith(QStringLiteral("name.txt")));
  // The real list, narrow: its rows painted, tooltips whole.
  Run run(std::string(120, 'n') + ".txt");
  Window w;
  QVERIFY(w.Open(run.output));
  w.window.resize(500, 400);
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  const QModelIndex row = w.window.Model()->index(0);
  QVERIFY(w.window.Model()->data(row, Qt::ToolTipRole).toString().contains(veltrane::ui::ToQt(run.tree.Path("b/"))));
  QVERIFY(!w.List()->grab().isNull());
}

// The list's context menu opens either file or its folder with the
// desktop's program (here a stand-in that notes what it was given) and
// copies either path, relative ones read from where the run was.
void ViewerTest::contextMenuOpensAndCopies() {
  Run run("a b; $(x) 'c'.txt");
  Window w;
  std::vector<std::string> opened;
  w.window.SetOpener([&opened](const std::string& path) {
    opened.push_back(path);
    return true;
  });
  QVERIFY(w.Open(run.output));
  w.window.SetFilters(true, true, true);
  const auto action = [](QMenu* menu, const QString& text) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  const std::string name = "a b; $(x) 'c'.txt";
  std::unique_ptr<QMenu> menu(w.window.RecordMenu(1, &w.window));
  for (const char* text : {"Open File 1", "Open File 2", "Open Folder of File 1", "Open Folder of File 2"}) {
    QVERIFY2(action(menu.get(), text) != nullptr, text);
    QVERIFY(action(menu.get(), text)->isEnabled());
    action(menu.get(), text)->trigger();
  }
  QCOMPARE(opened, (std::vector<std::string>{run.tree.Path("a/" + name), run.tree.Path("b/" + name),
                                             run.tree.Path("a/"), run.tree.Path("b/")}));
  action(menu.get(), QStringLiteral("Copy Path 2"))->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), veltrane::ui::ToQt(run.tree.Path("b/" + name)));
  action(menu.get(), QStringLiteral("Copy Path 1"))->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), veltrane::ui::ToQt(run.tree.Path("a/" + name)));
  // A one-sided record: the missing file cannot be opened, its path copied.
  menu.reset(w.window.RecordMenu(2, &w.window));
  QVERIFY(action(menu.get(), "Open File 1")->isEnabled());
  QVERIFY(!action(menu.get(), "Open File 2")->isEnabled());
  action(menu.get(), QStringLiteral("Copy Path 2"))->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), veltrane::ui::ToQt(run.tree.Path("b/only.txt")));
  // A desktop that opens nothing: the status bar says so.
  w.window.SetOpener([](const std::string&) { return false; });
  menu.reset(w.window.RecordMenu(1, &w.window));
  action(menu.get(), "Open File 1")->trigger();
  QVERIFY2(w.window.statusBar()->currentMessage().startsWith(QStringLiteral("Nothing opens ")),
           qPrintable(w.window.statusBar()->currentMessage()));
}

enum class Base { Given, OutputFolder, CurrentFolder, Nowhere };

void ViewerTest::relativePaths_data() {
  QTest::addColumn<Base>("base");
  QTest::addColumn<QString>("note");
  QTest::newRow("the run's folder handed over") << Base::Given << "Relative paths read from the run's folder ";
  QTest::newRow("the output file beside the files")
      << Base::OutputFolder << "Relative paths read from the output file's folder ";
  QTest::newRow("the viewer started in the run's folder")
      << Base::CurrentFolder << "Relative paths read from the current folder ";
  QTest::newRow("nowhere") << Base::Nowhere
                           << "Relative paths found neither in the output file's folder nor in the current folder";
}

// A run given relative paths writes them so; side by side and the menu
// read them from the run's folder (--base), or else from the output file's
// folder or the current folder, whichever holds the files, and the status
// bar says which. Before, a viewer started elsewhere could not open them.
void ViewerTest::relativePaths() {
  QFETCH(Base, base);
  QFETCH(QString, note);
  TempTree runFolder, elsewhere, viewFrom;
  runFolder.Add({{"A/f 0.txt", "a\nb\nc\n"}, {"B/f 0.txt", "a\nB\nc\n"}});
  const std::string output = (base == Base::OutputFolder ? runFolder : elsewhere).Path("out.txt");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(runFolder.Root());
  // As the window and the command line hand them over: in the system's form.
  const std::string file1 = veltrane::platform::NativeSeparators("A/f 0.txt");
  Compare(file1, veltrane::platform::NativeSeparators("B/f 0.txt"), output);
  std::filesystem::current_path(base == Base::CurrentFolder ? runFolder.Root() : viewFrom.Root());
  Window w;
  if (base == Base::Given) w.window.SetBase(runFolder.Root());
  std::vector<std::string> opened;
  w.window.SetOpener([&opened](const std::string& path) {
    opened.push_back(path);
    return true;
  });
  const bool viewed = w.Open(output);
  w.window.SetSideBySide(true);
  w.window.FinishLoading();
  const QString message = w.window.MessageText(), recordNote = w.window.RecordNote();
  std::unique_ptr<QMenu> menu(w.window.RecordMenu(0, &w.window));
  menu->actions().first()->trigger();
  std::filesystem::current_path(before);
  QVERIFY(viewed);
  QVERIFY2(w.Header().contains(QStringLiteral("1: ") + veltrane::ui::ToQt(file1)), qPrintable(w.Header()));
  QVERIFY2(recordNote.startsWith(note), qPrintable(recordNote));
  if (base == Base::Nowhere) {
    QVERIFY2(message.contains(QStringLiteral("cannot be opened")), qPrintable(message));
    return;
  }
  QVERIFY2(message.isEmpty(), qPrintable(message));
  QVERIFY(w.window.Lines()->IsSideBySide());
  QVERIFY(w.Texts().contains(QStringLiteral("b | B")));
  QCOMPARE(opened, std::vector<std::string>{runFolder.Path("A/f 0.txt")});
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
  QTest::newRow("base") << QStringList{"--base", "/run dir", "--", "out.txt"} << ""
                        << "out.txt"
                        << "";
  QTest::newRow("base without its folder") << QStringList{"out.txt", "--base"} << "--base needs a folder"
                                           << ""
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
  QCOMPARE(QString::fromStdString(parsed.base), args.contains("--base") ? QStringLiteral("/run dir") : QString());
}

void ViewerTest::programRuns() {
  Run run;
  // The option makes the viewer quit by itself once the file is loaded; otherwise RunProgram would
  // wait for someone to close the window.
  const auto loaded = veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {"--exit-after=loaded", run.output});
  QCOMPARE(loaded.exitStatus, 0);
  QVERIFY(QString::fromStdString(loaded.err).contains(QStringLiteral("loaded after")));
  // Without a file the program ends with status 2 and says why on standard error, while --help
  // counts as success.
  const auto usage = veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {});
  QCOMPARE(usage.exitStatus, 2);
  QVERIFY(QString::fromStdString(usage.err).contains(QStringLiteral("no file named")));
  QCOMPARE(veltrane::testsupport::RunProgram(VELTRANE_VIEW_PATH, {"--help"}).exitStatus, 0);
}

int main(int argc, char** argv) {
  // Widgets need a QApplication, so it is made before any test runs and outlives them all.
  QApplication application(argc, argv);
  ViewerTest test;
  // Passing the arguments on lets single tests be named on the command line. The result is the
  // number of failed tests, so 0 means that all passed.
  return QTest::qExec(&test, argc, argv);
}

#include "ViewerTest.moc"
