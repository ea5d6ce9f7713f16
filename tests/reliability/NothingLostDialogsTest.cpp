// Nothing is lost through the follow-up dialogs: after a real run on a tree
// with hostile names and links that lead out of the compared folders, each
// dialog action removes or writes exactly what it should, and the whole tree
// is checked against what must remain. The real dialogs, on the offscreen
// platform, clicked as a user clicks them.
#include <QCheckBox>
#include <QTest>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "FollowUpTestSupport.h"
#include "Hostile.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"

using namespace veltrane;
using reliability::Differences;
using reliability::Snapshot;
using reliability::TreeState;
using uitest::Click;
using uitest::Find;

namespace {

// What Windows cannot hold; the dialogs' own tests (tests/ui) run there on
// trees of names it can.
constexpr const char* kHostileTreeNeedsPosix =
    "the hostile tree needs POSIX names (line breaks, <, >, *, ?, bytes that are not UTF-8), FIFOs and links";

// Same pairs with hostile names (one of them a link out of the tree), a
// different pair, first-side files without partner (one a ".frm" with its
// ".frx"), special entries and a subfolder.
void AddHostileTree(testsupport::TempTree& tree) {
  tree.Add({{"outside/keep.txt", "keep\n"}, {"outside/hard.txt", "hard\n"}, {"b/keep.txt", "keep\n"}});
  for (const std::string name : {"line\nbreak", " blank ", "<x> and <y>", "c,d", "\xff\xfe", "q\"'", "*?"}) {
    tree.Add("a/" + name, "same " + name);
    tree.Add("b/" + name, "same " + name);
  }
  tree.Add({{"a/diff.txt", "1\n"},
            {"b/diff.txt", "2\n"},
            {"a/form.frm", "f"},
            {"a/form.frx", "x"},
            {"a/lone, <one>", "l"},
            {"a/sub/in.txt", "in\n"},
            {"b/sub/in.txt", "in\n"},
            {"b/only-b.txt", "b"}});
  reliability::MakeSymlink("../outside/keep.txt", tree.Path("a/keep.txt"));
  reliability::MakeSymlink("../outside", tree.Path("a/linked-folder"));
  reliability::MakeFifo(tree.Path("a/fifo"));
  reliability::MakeFifo(tree.Path("b/fifo"));
}

// The relative paths of the recorded pairs of one kind, first or second side.
std::set<std::string> PathsOfKind(const uitest::RunFixture& f, compare::LineKind kind, bool second) {
  std::set<std::string> paths;
  const std::string root = f.tree.Root();
  for (const auto& pair : compare::PairsOfKind(f.module.RunState.Report, kind)) {
    const std::string& path = second ? pair.path2 : pair.path1;
    if (path.rfind(root, 0) == 0) paths.insert(path.substr(root.size()));
  }
  return paths;
}

TreeState Without(TreeState state, const std::set<std::string>& gone) {
  for (const auto& path : gone) state.erase(path);
  return state;
}

}  // namespace

class NothingLostDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }

  void deleteSameFilesRemovesOnlyTheOfferedSide();
  void deleteSameFilesOneByOneOnTheSecondSide();
  void deletingBothSidesKeepsOneCopy();
  void deleteNonExistFilesRemovesOnlyFilesWithoutPartner();
  void copyDifferentFilesWritesOnlyIntoItsDestination();
  void changesAfterTheRunLoseNothing();
};

void NothingLostDialogsTest::deleteSameFilesRemovesOnlyTheOfferedSide() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  f.Run(true);
  const TreeState before = Snapshot(f.tree.Root());
  const auto chosen = PathsOfKind(f, compare::LineKind::Same, false);
  QVERIFY(chosen.count("a/line\nbreak") && chosen.count("a/keep.txt") && chosen.count("a/sub/in.txt"));

  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command1");  // Delete All
  // The link a/keep.txt went as a link: outside/keep.txt is still there.
  QCOMPARE(QString::fromStdString(Differences(Without(before, chosen), Snapshot(f.tree.Root()))), QString());
  QVERIFY(f.Told().empty());
}

void NothingLostDialogsTest::deleteSameFilesOneByOneOnTheSecondSide() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  f.Run(true);
  const TreeState before = Snapshot(f.tree.Root());

  ui::Form3 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Click(&dialog, "Command5");  // Folder Change: the second paths
  std::set<std::string> deleted;
  const std::string root = f.tree.Root();
  // Delete one, skip one, to the end of the list.
  for (int i = 0; !uitest::BoxText(&dialog, "Text1").startsWith(' ') && i < 100; ++i) {
    const auto& pairs = compare::PairsOfKind(f.module.RunState.Report, compare::LineKind::Same);
    QVERIFY(static_cast<std::size_t>(i) < pairs.size());
    if (i % 2 == 0) {
      deleted.insert(pairs[static_cast<std::size_t>(i)].path2.substr(root.size()));
      Click(&dialog, "Command2");
    } else {
      Click(&dialog, "Command3");
    }
  }
  QVERIFY(deleted.size() >= 4);
  for (const auto& path : deleted) QVERIFY(path.rfind("b/", 0) == 0);
  QCOMPARE(QString::fromStdString(Differences(Without(before, deleted), Snapshot(f.tree.Root()))), QString());
}

void NothingLostDialogsTest::deletingBothSidesKeepsOneCopy() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  // A pair of one file: the second side is a link to the first.
  f.tree.Add("a/self.txt", "only copy\n");
  reliability::MakeSymlink("../a/self.txt", f.tree.Path("b/self.txt"));
  f.Run(true);
  const TreeState before = Snapshot(f.tree.Root());
  auto firstSide = PathsOfKind(f, compare::LineKind::Same, false);
  QVERIFY(firstSide.count("a/self.txt"));
  firstSide.erase("a/self.txt");  // refused: no copy would remain

  {
    ui::Form3 dialog(f.module, f.main);
    dialog.setMessageBox(f.messages);
    Click(&dialog, "Command1");  // Delete All on the first side
  }
  ui::Form3 again(f.module, f.main);  // opened once more
  again.setMessageBox(f.messages);
  Click(&again, "Command5");  // Folder Change
  Click(&again, "Command1");  // Delete All on the second side: every counterpart is gone
  QCOMPARE(QString::fromStdString(Differences(Without(before, firstSide), Snapshot(f.tree.Root()))), QString());
  // Each Delete All told its refusals once.
  QCOMPARE(f.Told().size(), std::size_t{2});
  QVERIFY(QString::fromStdString(f.Told()[0]).contains("self.txt"));
}

void NothingLostDialogsTest::deleteNonExistFilesRemovesOnlyFilesWithoutPartner() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  f.Run(true);
  const TreeState before = Snapshot(f.tree.Root());
  auto chosen = PathsOfKind(f, compare::LineKind::File2OpenError, false);
  QVERIFY(chosen.count("a/form.frm") && chosen.count("a/lone, <one>"));
  chosen.insert("a/form.frx");  // the companion goes with its ".frm"

  ui::Form4 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);
  Click(&dialog, "Command1");  // Delete All
  QCOMPARE(QString::fromStdString(Differences(Without(before, chosen), Snapshot(f.tree.Root()))), QString());
}

void NothingLostDialogsTest::copyDifferentFilesWritesOnlyIntoItsDestination() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  f.Run(true);
  // The preset destination is Modify beside a/; it already holds names that
  // lead out of it: a symbolic link and a hard link to files outside.
  f.tree.Add("Modify/");
  reliability::MakeSymlink("../outside/keep.txt", f.tree.Path("Modify/diff.txt"));
  QCOMPARE(::link(f.tree.Path("outside/hard.txt").c_str(), f.tree.Path("Modify/form.frm").c_str()), 0);
  const TreeState before = Snapshot(f.tree.Root());

  ui::Form2 dialog(f.module, f.main);
  dialog.setMessageBox(f.messages);
  QCOMPARE(uitest::BoxText(&dialog, "Text1(0)").toStdString(), f.tree.Path("Modify"));
  Find<QCheckBox>(&dialog, "Check1")->setChecked(true);  // the File2 files too
  Find<QCheckBox>(&dialog, "Check2")->setChecked(true);  // with their ".frx"
  Click(&dialog, "Command1");                            // Copy

  TreeState after = Snapshot(f.tree.Root());
  // Each copy holds its source's bytes as a file of its own, beside the
  // links under a numbered name.
  for (const auto& [name, source] : std::vector<std::pair<std::string, std::string>>{{"diff (2).txt", "diff.txt"},
                                                                                     {"form (2).frm", "form.frm"},
                                                                                     {"form.frx", "form.frx"},
                                                                                     {"lone, <one>", "lone, <one>"}}) {
    const std::string copy = "Modify/" + name;
    QVERIFY2(after.count(copy) && after[copy].type == 'f', name.c_str());
    QCOMPARE(after[copy].content, before.at("a/" + source).content);
    after.erase(copy);
  }
  QVERIFY(platform::FileExists(f.cache.ScratchPath("Temp.txt")));  // the report copy, out of the tree
  QCOMPARE(QString::fromStdString(Differences(before, after)), QString());
  QVERIFY(f.Told().empty());
}

// Between the run and the deletes the tree changes under the dialogs:
// folders turn into links out of the tree, pairs stop being the same, a
// missing counterpart appears, companions are no copies, a file is made
// write-protected. Delete All in both dialogs, with the ".frx" companions,
// then removes exactly the files that still may go.
void NothingLostDialogsTest::changesAfterTheRunLoseNothing() {
  if (testsupport::kOnWindows) QSKIP(kHostileTreeNeedsPosix);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  AddHostileTree(f.tree);
  f.tree.Add({{"a/deep/x.txt", "same\n"},
              {"b/deep/x.txt", "same\n"},
              {"outside/x.txt", "same\n"},
              {"a/edited.txt", "e"},
              {"b/edited.txt", "e"},
              {"a/work.txt", "w"},
              {"b/work.txt", "w"},
              {"a/ro.txt", "r"},
              {"b/ro.txt", "r"},
              {"a/m.frm", "m"},
              {"b/m.frm", "m"},
              {"a/p.frm", "p"},
              {"b/p.frm", "p"},
              {"a/late.txt", "only here"},
              {"a/gone/y.txt", "only here"},
              {"b/gone/", ""},
              {"outside2/y.txt", "never compared"},
              {"a/n.frm", "n"}});
  f.Run(true);
  auto gone = PathsOfKind(f, compare::LineKind::Same, false);
  for (const auto& path : PathsOfKind(f, compare::LineKind::File2OpenError, false)) gone.insert(path);
  gone.insert("a/form.frx");  // the companion of a/form.frm, no counterpart

  // The changes, and what each keeps.
  std::filesystem::rename(f.tree.Path("a/deep"), f.tree.Path("a/deep.moved"));
  reliability::MakeSymlink("../outside", f.tree.Path("a/deep"));
  std::filesystem::rename(f.tree.Path("a/gone"), f.tree.Path("a/gone.moved"));
  reliability::MakeSymlink("../outside2", f.tree.Path("a/gone"));
  f.tree.Add({{"b/edited.txt", "edited"}, {"a/work.txt", "new work"}, {"b/late.txt", "late"}});
  reliability::SetMode(f.tree.Path("a/ro.txt"), 0444);
  f.tree.Add({{"a/m.frx", "x"}, {"a/p.frx", "x"}, {"b/p.frx", "y"}, {"a/n.frx", "x"}, {"b/n.frx", "x"}});
  reliability::MakeSymlink(f.tree.Path("a/m.frx"), f.tree.Path("b/m.frx"));
  for (const char* kept : {"a/edited.txt", "a/work.txt", "a/ro.txt", "a/late.txt"}) gone.erase(kept);
  const TreeState before = Snapshot(f.tree.Root());

  {
    ui::Form3 same(f.module, f.main);
    same.setMessageBox(f.messages);
    Find<QCheckBox>(&same, "Check2")->setChecked(true);
    Click(&same, "Command1");
  }
  ui::Form4 nonExist(f.module, f.main);
  nonExist.setMessageBox(f.messages);
  Find<QCheckBox>(&nonExist, "Check2")->setChecked(true);
  Click(&nonExist, "Command1");

  QCOMPARE(QString::fromStdString(Differences(Without(before, gone), Snapshot(f.tree.Root()))), QString());
  QCOMPARE(f.Told().size(), std::size_t{2});
  const std::string told = f.Told()[0] + f.Told()[1];
  for (const char* kept : {"a/deep/x.txt", "a/edited.txt", "a/work.txt", "a/ro.txt", "a/m.frx", "a/p.frx", "a/late.txt",
                           "a/gone/y.txt", "a/n.frx"})
    QVERIFY2(told.find(f.tree.Path(kept) + ": ") != std::string::npos, kept);
}

QTEST_MAIN(NothingLostDialogsTest)
#include "NothingLostDialogsTest.moc"
