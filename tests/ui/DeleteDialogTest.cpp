// What the two delete dialogs share, "Delete Same Files" (Form3) and "Delete
// Non Exist Files" (Form4), after real runs on temporary trees, on the
// offscreen platform. Every test runs once per dialog, its rows named after
// the form; each form's set-up below says how its candidates are made and
// what it shows.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "DeleteDialogTestSupport.h"
#include "FollowUpTestSupport.h"
#include "PosixCalls.h"
#include "ui/common/Twips.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"

using namespace veltrane;
using testsupport::ReadFile;
using testsupport::TempTree;
using uitest::BoxText;
using uitest::Click;
using uitest::Find;

namespace {

using Tree = std::function<void(TempTree&)>;
using Paths = std::vector<std::string>;  // relative to the tree

// One control as the dialog places and labels it.
struct Control {
  // The object name that findChild looks up; it also ends the row's name, as in "Form3: Check2".
  const char* name;
  // Compared with the text of labels and push buttons only. For the frame and the text box it is
  // not looked at, and a check box must have no text at all.
  const char* caption;
  // Relative to the control's parent. Label1(0) and Text1 sit inside Frame1(0), so their places
  // count from the frame's corner and not from the dialog's.
  QRect twips;
  double points;  // 0: no font to check
  // Looked at for labels only.
  bool rightAligned;
};

// The tree of the ".frx" test: the run sees before, after comes beside the
// candidates later. With " with  *.frx" ticked, all candidates are deleted.
struct FrxCase {
  Tree before;
  Tree after;
  // With "Delete 1 File" pressed once for each, the box must show exactly this sequence and then
  // the end-of-list text, so a candidate left out here makes the test fail.
  Paths candidates;  // in the order offered
  Paths gone;
  Paths kept;
};

// A path typed into the box is what "Delete 1 File" acts on: a candidate
// of the dialog goes under its checks, any other name is kept and the
// status line says why; an empty box deletes nothing. Either way the list
// goes on.
struct TypedCase {
  Tree before;  // the run sees it
  Tree after;
  bool withFrx;
  std::string typed;  // no candidate: compared, but in a pair of another kind
  // The test reads the entries 0, 1 and 2, so there must be at least three.
  Paths candidates;   // the first three offered
};

// Names with the report's separators, a newline and a sibling that is a
// prefix: Delete All takes exactly the candidates.
struct HostileCase {
  // Must make "a/x> and <y" the first name offered: the test looks for that path in the box by its
  // literal name, for both forms.
  Tree tree;
  Paths gone;
  Paths kept;
};

// A delete the system refuses.
struct Refusal {
  std::string path;
  // What the fault hook returns for this path, an errno value. It has to match reason, which is
  // compared word for word with the text in the box.
  int error;
  std::string reason;  // as the system words error
};

// Delete All where some deletes fail: the others go, the failures are listed
// in one box after the hourglass.
struct RefusedCase {
  Tree before;
  Tree after;
  bool withFrx;
  // The order matters because the whole box is compared as one string: the newest candidate comes
  // first, and a companion comes after the ".frm" it belongs to.
  std::vector<Refusal> refused;  // in the order listed
  // Counts refused calls too. Form4 expects 3: a/n.txt (refused), a/m.frm (deleted) and its
  // companion a/m.frx (refused).
  int deletes;                   // the delete calls, all under the hourglass
  Paths gone;
};

// What happens to the tree after the run and before Delete All, what must
// still be there afterwards, and the refusal that must be listed.
struct LateChange {
  const char* name;
  // Needed where the file at stake lies under b, since the dialog offers the first side when it
  // opens.
  bool secondSide;  // Folder Change pressed first
  bool withFrx;     // " with  *.frx" ticked
  Tree then;        // after the run
  // Checked without following a link in the last place of the path, so an entry may also name a
  // link.
  Paths kept;
  // Only a piece, because the full line also holds paths of the temporary tree, which differ from
  // run to run.
  std::string reason;  // a piece of the one refusal listed
};

// One delete dialog and how the tests reach it.
struct DeleteForm {
  const char* name;
  std::unique_ptr<ui::DeleteDialog> (*open)(forms::Module1&, const ui::MainWindowView&);
  const char* title;
  int widthTwips;
  std::vector<Control> controls;
  QStringList focusChain;  // from Command1
  bool folderChange;
  const char* emptyFocus;  // where the focus starts with nothing to offer
  const char* endOfList;
  const char* messageTitle;
  // Makes candidates 1..n (compared in that order) among pairs that are none.
  void (*addCandidates)(TempTree&, int);
  const char* candidateStem;  // candidate i is stem + i + ".txt"
  Paths besideCandidates;     // what addCandidates makes that no first-side delete takes
  FrxCase frx;
  TypedCase typed;
  HostileCase hostile;
  RefusedCase refused;
  Tree lateTree;     // the tree of every late change
  Tree lateFrxTree;  // added for the changes with " with  *.frx"
  std::vector<LateChange> lateChanges;
};

template <typename Dialog>
std::unique_ptr<ui::DeleteDialog> Open(forms::Module1& module, const ui::MainWindowView& main) {
  return std::make_unique<Dialog>(module, main);
}

// With Form3, Candidate(form, 2) is "a/s2.txt"; with Form4 it is "a/m2.txt". Numbers start at 1,
// and the highest one is offered first.
std::string Candidate(const DeleteForm& form, int i) { return form.candidateStem + std::to_string(i) + ".txt"; }

// The old file is removed first, so the new content arrives in a newly made file at the same path
// and is not written into the one the run compared.
void Replace(TempTree& tree, const std::string& relative, const std::string& content) {
  std::filesystem::remove(tree.Path(relative));
  tree.Add(relative, content);
}

// Afterwards a path such as a/sub/x.txt still resolves, but to outside/x.txt, while the file the
// run saw lies in a/sub.moved. Callers list both as kept: neither the stranger behind the link nor
// the moved original may go. The tree needs an "outside" folder with a file of the candidate's
// name, or the path would lead nowhere.
void FolderBecomesLink(TempTree& tree, const std::string& folder) {
  std::filesystem::rename(tree.Path(folder), tree.Path(folder + ".moved"));
  std::filesystem::create_directory_symlink(tree.Path("outside"), tree.Path(folder));
}

const DeleteForm& Form3() {
  static const DeleteForm form{
      .name = "Form3",
      .open = Open<ui::Form3>,
      .title = "Delete Same Files",
      .widthTwips = 9150,
      .controls =
          {
              {"Frame1(0)", "", QRect(60, -60, 9015, 555), 0.0, false},
              {"Label1(0)", "Delete", QRect(60, 210, 930, 225), 11.25, true},
              {"Text1", "", QRect(1110, 180, 7755, 285), 9.75, false},
              {"Command1", "Delete All", QRect(60, 600, 1425, 495), 11.25, false},
              {"Command2", "Delete 1 File", QRect(1620, 600, 1440, 495), 11.25, false},
              {"Command3", "Skip", QRect(3200, 600, 1335, 495), 11.25, false},
              {"Check2", "", QRect(5070, 540, 225, 225), 0.0, false},
              {"Label2(2)", " with  *.frx", QRect(4710, 810, 1155, 255), 11.25, false},
              {"Command5", "Folder Change", QRect(6015, 585, 1575, 495), 11.25, false},
              {"Command4", "Close", QRect(7725, 600, 1335, 495), 11.25, false},
              {"Label3", "", QRect(60, 1155, 9030, 285), 9.75, false},
          },
      .focusChain = {"Command1", "Command2", "Command3", "Command5", "Command4", "Text1", "Check2"},
      .folderChange = true,
      .emptyFocus = "Command5",
      .endOfList = " No Same File!!",
      .messageTitle = " Delete Same Files/Veltrane",
      .addCandidates = uitest::AddSamePairs,
      .candidateStem = "a/s",
      .besideCandidates = {"a/d.txt", "b/d.txt", "a/m.txt", "b/s1.txt"},
      // a/Main.frx has its same counterpart.
      .frx =
          {
              .before =
                  [](auto& t) {
                    t.Add({{"a/Main.frm", "f"}, {"b/Main.frm", "f"}, {"a/Up.FRM", "F"}, {"b/Up.FRM", "F"}});
                  },
              .after =
                  [](auto& t) {
                    t.Add({{"a/Main.frx", "x"}, {"b/Main.frx", "x"}, {"a/Up.frx", "x"}, {"a/Up.FRX", "x"}});
                  },
              .candidates = {"a/Up.FRM", "a/Main.frm"},
              .gone = {"a/Main.frm", "a/Main.frx", "a/Up.FRM"},
              .kept = {"a/Up.frx", "a/Up.FRX", "b/Main.frm", "b/Main.frx"},
          },
      .typed =
          {
              .before =
                  [](auto& t) {
                    uitest::AddSamePairs(t, 3);
                    t.Add("a/other.txt", "o");
                  },
              .after = [](auto&) {},
              .withFrx = false,
              .typed = "a/other.txt",
              .candidates = {"a/s3.txt", "a/s2.txt", "a/s1.txt"},
          },
      .hostile =
          {
              .tree =
                  [](auto& t) {
                    t.Add({{"a/x> and <y", "h"},
                           {"b/x> and <y", "h"},
                           {"a/x", "sibling"},
                           {"b/y", "other"},
                           {"a/c,1.txt", "c"},
                           {"b/c,1.txt", "c"},
                           {"a/c", "sibling"},
                           {"a/n\nx", "n"},
                           {"b/n\nx", "n"},
                           {"a/n", "sibling"}});
                  },
              .gone = {"a/x> and <y", "a/c,1.txt", "a/n\nx"},
              .kept = {"a/x", "b/y", "a/c", "a/n", "b/x> and <y", "b/c,1.txt", "b/n\nx"},
          },
      .refused =
          {
              .before = [](auto& t) { uitest::AddSamePairs(t, 3); },
              .after = [](auto&) {},
              .withFrx = false,
              .refused = {{"a/s2.txt", EACCES, "Permission denied"}},
              .deletes = 3,
              .gone = {"a/s3.txt", "a/s1.txt"},
          },
      .lateTree =
          [](auto& t) {
            t.Add({{"a/sub/x.txt", "same\n"}, {"b/sub/x.txt", "same\n"}, {"outside/x.txt", "same\n"}});
          },
      .lateFrxTree =
          [](auto& t) {
            t.Add({{"a/sub/m.frm", "f"}, {"b/sub/m.frm", "f"}});
          },
      .lateChanges =
          {
              {"first-side folder turned into a link",
               false,
               false,
               [](auto& t) { FolderBecomesLink(t, "a/sub"); },
               {"outside/x.txt", "a/sub.moved/x.txt", "b/sub/x.txt"},
               "a folder on its way from"},
              {"second-side folder turned into a link",
               true,
               false,
               [](auto& t) { FolderBecomesLink(t, "b/sub"); },
               {"outside/x.txt", "b/sub.moved/x.txt", "a/sub/x.txt"},
               "a folder on its way from"},
              {"counterpart edited",
               false,
               false,
               [](auto& t) { Replace(t, "b/sub/x.txt", "edited\n"); },
               {"a/sub/x.txt", "b/sub/x.txt"},
               "is no longer the same as"},
              {"candidate edited",
               false,
               false,
               [](auto& t) { Replace(t, "a/sub/x.txt", "new work\n"); },
               {"a/sub/x.txt"},
               "is no longer the same as"},
              {"counterpart made unreadable",
               false,
               false,
               [](auto& t) {
                 std::filesystem::remove(t.Path("b/sub/x.txt"));
                 std::filesystem::create_directory(t.Path("b/sub/x.txt"));
               },
               {"a/sub/x.txt"},
               "is gone"},
              {"write-protected",
               false,
               false,
               [](auto& t) { ::chmod(t.Path("a/sub/x.txt").c_str(), 0444); },
               {"a/sub/x.txt"},
               "it is write-protected"},
              {"companion is its own counterpart",
               false,
               true,
               [](auto& t) {
                 t.Add("a/sub/m.frx", "x");
                 std::filesystem::create_symlink(t.Path("a/sub/m.frx"), t.Path("b/sub/m.frx"));
               },
               {"a/sub/m.frx"},
               "it is the very file it was compared with"},
              {"companion differs",
               false,
               true,
               [](auto& t) {
                 t.Add({{"a/sub/m.frx", "x"}, {"b/sub/m.frx", "y"}});
               },
               {"a/sub/m.frx", "b/sub/m.frx"},
               "is no longer the same as"},
              {"companion without counterpart",
               false,
               true,
               [](auto& t) { t.Add("a/sub/m.frx", "x"); },
               {"a/sub/m.frx"},
               "is gone, so no copy would remain"},
          },
  };
  return form;
}

// File2 lines, newest first: t.txt, Up.FRM, Main.frm; other.txt is a same
// pair, b/Up.frx has no first file.
void Form4FrxTree(TempTree& t) {
  // Used by two cases. For the ".frx" rule, b/Up.frx is the counterpart that a companion added
  // later will have; for the typed path, a/other.txt is a file the dialog does not offer, because
  // b/other.txt matches it.
  t.Add({{"a/Main.frm", "f"},
         {"a/Up.FRM", "F"},
         {"a/t.txt", "t"},
         {"b/Up.frx", "x"},
         {"a/other.txt", "o"},
         {"b/other.txt", "o"}});
}

// Main.frx has no counterpart and goes along with Main.frm. Up.frx stays for two reasons: its
// candidate ends in ".FRM", and b/Up.frx exists.
void Form4FrxCompanions(TempTree& t) { t.Add({{"a/Main.frx", "x"}, {"a/Up.frx", "x"}}); }

const DeleteForm& Form4() {
  static const DeleteForm form{
      .name = "Form4",
      .open = Open<ui::Form4>,
      .title = "Delete Non Exist Files",
      .widthTwips = 8850,
      .controls =
          {
              {"Frame1(0)", "", QRect(60, -60, 8715, 555), 0.0, false},
              {"Label1(0)", "Delete", QRect(60, 210, 930, 225), 11.25, true},
              {"Text1", "", QRect(1110, 180, 7455, 285), 9.75, false},
              {"Command1", "Delete All", QRect(60, 600, 1515, 495), 11.25, false},
              {"Command2", "Delete 1 File", QRect(1770, 600, 1515, 495), 11.25, false},
              {"Command3", "Skip", QRect(3500, 600, 1515, 495), 11.25, false},
              {"Check2", "", QRect(5265, 735, 225, 225), 0.0, false},
              {"Label2(2)", " with  *.frx", QRect(5535, 705, 1200, 285), 11.25, false},
              {"Command4", "Close", QRect(7110, 600, 1515, 495), 11.25, false},
              {"Label3", "", QRect(60, 1155, 8730, 285), 9.75, false},
          },
      .focusChain = {"Command1", "Command2", "Command3", "Command4", "Text1", "Check2"},
      .folderChange = false,
      .emptyFocus = "Command4",
      .endOfList = " No Non-Exist File!!",
      .messageTitle = " Delete Non Exist Files/Veltrane",
      .addCandidates = uitest::AddMissingPairs,
      .candidateStem = "a/m",
      .besideCandidates = {"a/d.txt", "b/d.txt", "a/s.txt", "b/s.txt"},
      // The companions come beside the candidates after the run.
      .frx =
          {
              .before = Form4FrxTree,
              .after = Form4FrxCompanions,
              .candidates = {"a/t.txt", "a/Up.FRM", "a/Main.frm"},
              .gone = {"a/t.txt", "a/Up.FRM", "a/Main.frm", "a/Main.frx"},
              .kept = {"a/Up.frx", "b/Up.frx", "a/other.txt", "b/other.txt"},
          },
      .typed =
          {
              .before = Form4FrxTree,
              .after = Form4FrxCompanions,
              .withFrx = true,
              .typed = "a/other.txt",
              .candidates = {"a/t.txt", "a/Up.FRM", "a/Main.frm"},
          },
      // Only the hostile names are missing on the second side.
      .hostile =
          {
              .tree =
                  [](auto& t) {
                    t.Add({{"a/x> and <y", "h"},
                           {"a/x", "sibling"},
                           {"a/q,r.txt", "c"},
                           {"a/q", "sibling"},
                           {"a/n\nx", "n"},
                           {"a/n", "sibling"},
                           {"b/keep.txt", "k"}});
                    t.Add({{"b/x", "sibling"}, {"b/q", "sibling"}, {"b/n", "sibling"}});
                  },
              .gone = {"a/x> and <y", "a/q,r.txt", "a/n\nx"},
              .kept = {"a/x", "a/q", "a/n", "b/x", "b/q", "b/n"},
          },
      // File2 lines: n.txt, m.frm; a/m.frx comes later, a companion and no
      // candidate.
      .refused =
          {
              .before =
                  [](auto& t) {
                    t.Add({{"a/m.frm", "f"}, {"a/n.txt", "n"}});
                  },
              .after = [](auto& t) { t.Add("a/m.frx", "x"); },
              .withFrx = true,
              .refused = {{"a/n.txt", EPERM, "Operation not permitted"}, {"a/m.frx", EPERM, "Operation not permitted"}},
              .deletes = 3,
              .gone = {"a/m.frm"},
          },
      .lateTree =
          [](auto& t) {
            t.Add({{"a/sub/y.txt", "only here"}, {"b/sub/", ""}, {"outside/y.txt", "never compared"}});
          },
      .lateFrxTree = [](auto& t) { t.Add("a/sub/m.frm", "f"); },
      .lateChanges =
          {
              {"first-side folder turned into a link",
               false,
               false,
               [](auto& t) { FolderBecomesLink(t, "a/sub"); },
               {"outside/y.txt", "a/sub.moved/y.txt"},
               "a folder on its way from"},
              {"counterpart appeared",
               false,
               false,
               [](auto& t) { t.Add("b/sub/y.txt", "late"); },
               {"a/sub/y.txt"},
               "exists now"},
              {"counterpart is there but cannot be opened",
               false,
               false,
               [](auto& t) { ::mkfifo(t.Path("b/sub/y.txt").c_str(), 0644); },
               {"a/sub/y.txt"},
               "exists now"},
              {"counterpart's folder cannot be searched",
               false,
               false,
               [](auto& t) {
                 std::filesystem::remove_all(t.Path("b/sub"));
                 ::symlink("loop", t.Path("b/sub").c_str());
                 ::symlink("sub", t.Path("b/loop").c_str());
               },
               {"a/sub/y.txt"},
               "it cannot be told whether its counterpart"},
              {"write-protected",
               false,
               false,
               [](auto& t) { ::chmod(t.Path("a/sub/y.txt").c_str(), 0444); },
               {"a/sub/y.txt"},
               "it is write-protected"},
              {"companion has a counterpart",
               false,
               true,
               [](auto& t) {
                 t.Add({{"a/sub/m.frx", "x"}, {"b/sub/m.frx", "x"}});
               },
               {"a/sub/m.frx", "b/sub/m.frx"},
               "exists now"},
          },
  };
  return form;
}

// The one list the rows come from. A form added here runs through every test of this class, so its
// table has to be filled in completely.
const std::vector<const DeleteForm*>& Forms() {
  static const std::vector<const DeleteForm*> forms = {&Form3(), &Form4()};
  return forms;
}

// Rows carry the form's name, and the test finds its table again through it. An unknown name ends
// the program: qFatal does not return, which is why nothing is returned after the loop.
const DeleteForm& FormNamed(const QString& name) {
  for (const DeleteForm* form : Forms())
    if (name == QLatin1String(form->name)) return *form;
  qFatal("no form %s", qPrintable(name));
}

// Runs a tree of count candidates of d's kind and opens the dialog on that run.
std::unique_ptr<ui::DeleteDialog> OpenAfterRunOfCandidates(const DeleteForm& d, uitest::RunFixture& f, int count) {
  d.addCandidates(f.tree, count);
  f.Run();
  return d.open(f.module, f.main);
}

// One row per form, named after it.
void AddFormRows() {
  // Enough for the tests that need only the form; those with more columns write their own rows.
  QTest::addColumn<QString>("form");
  for (const DeleteForm* form : Forms()) QTest::newRow(form->name) << form->name;
}

// True only if all three buttons are in the state asked for. Asking with false therefore means
// "all disabled" and is not the opposite of asking with true: with one button enabled and two
// disabled, both calls return false. Folder Change and Close are not covered.
bool ActionsEnabled(const QWidget* d, bool enabled) {
  for (const char* name : {"Command1", "Command2", "Command3"})
    if (Find<QPushButton>(d, name)->isEnabled() != enabled) return false;
  return true;
}

bool Exists(const TempTree& tree, const std::string& relative) { return platform::FileExists(tree.Path(relative)); }

}  // namespace

class DeleteDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::SetUpApplication(); }
  // Runs after every row, even a failed one. The hook set by refusedDeleteIsListedOnce refers to
  // local variables of that test, so it must not be left in place for the next row.
  void cleanup() { platform::SetFaultHook({}); }

  void controls_data();
  void controls();
  void tabOrderAndPlace_data() { AddFormRows(); }
  void tabOrderAndPlace();
  void candidatesInReportOrderAndReportCopy_data() { AddFormRows(); }
  void candidatesInReportOrderAndReportCopy();
  void buttonStates_data();
  void buttonStates();
  void emptyListFocus_data();
  void emptyListFocus();
  void frxRule_data();
  void frxRule();
  void typedCandidate_data() { AddFormRows(); }
  void typedCandidate();
  void typedNameBeforeDeleteAll_data() { AddFormRows(); }
  void typedNameBeforeDeleteAll();
  void deleteAllAsksFirst_data() { AddFormRows(); }
  void deleteAllAsksFirst();
  void deleteAllAfterTwoSkips_data() { AddFormRows(); }
  void deleteAllAfterTwoSkips();
  void deleteOneFileKeepsTheFocus_data() { AddFormRows(); }
  void deleteOneFileKeepsTheFocus();
  void hostileNames_data() { AddFormRows(); }
  void hostileNames();
  void refusedDeleteIsListedOnce_data() { AddFormRows(); }
  void refusedDeleteIsListedOnce();
  void checkedAgainRightBeforeTheDelete_data();
  void checkedAgainRightBeforeTheDelete();
  void deleteAllCancelledBetweenFiles_data();
  void deleteAllCancelledBetweenFiles();
};

// One row per control and form: ten for Form3 and nine for Form4, which has no Folder Change.
void DeleteDialogTest::controls_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("rightAligned");
  for (const DeleteForm* form : Forms())
    for (const Control& c : form->controls)
      QTest::addRow("%s: %s", form->name, c.name)
          << form->name << c.name << c.caption << c.twips << c.points << c.rightAligned;
}

// The dialog is opened without a run, since places and captions do not depend on the candidates.
void DeleteDialogTest::controls() {
  QFETCH(QString, form);
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(double, points);
  QFETCH(bool, rightAligned);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = FormNamed(form).open(f.module, f.main);
  auto* control = dialog->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  // A caption may be set smaller to fit its place; a box keeps the size.
  if (points > 0 && qobject_cast<QLineEdit*>(control)) QCOMPARE(control->font().pointSizeF(), points);
  // For Text1 this adds nothing to the exact check above; for captions it is the upper limit.
  if (points > 0) QVERIFY(control->font().pointSizeF() <= points);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    // The box has no text of its own: " with  *.frx" is the separate label Label2(2).
    QVERIFY(check->text().isEmpty());
    QVERIFY(!check->isChecked());
  }
  // The geometry alone does not show what it is measured from, so the parent is checked for the
  // controls that belong in the frame.
  if (name.startsWith("Label1") || name == "Text1") QCOMPARE(control->parentWidget()->objectName(), "Frame1(0)");
}

void DeleteDialogTest::tabOrderAndPlace() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = d.open(f.module, f.main);
  QCOMPARE(dialog->windowTitle(), QString(d.title));
  QCOMPARE(dialog->size(), QSize(ui::TwipsToPixels(d.widthTwips), ui::TwipsToPixels(ui::kDeleteDialogHeight)));
  QCOMPARE(dialog->pos(), f.main.frame.topLeft() + QPoint(10, 90));
  QCOMPARE(dialog->findChild<QWidget*>("Command5") != nullptr, d.folderChange);
  QCOMPARE(uitest::FocusChain(Find<QPushButton>(dialog.get(), "Command1")), d.focusChain);
}

void DeleteDialogTest::candidatesInReportOrderAndReportCopy() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, 2);
  QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
  // Compared last, listed first; the pairs of other kinds never come.
  QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path(Candidate(d, 2)));
  QCOMPARE(dialog->InputFileName(), f.tree.Path(Candidate(d, 1)));
  QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path(Candidate(d, 1)));
  QCOMPARE(dialog->InputFileName(), std::string());
  QCOMPARE(BoxText(dialog.get(), "Text1"), QString(d.endOfList));
}

void DeleteDialogTest::buttonStates_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<int>("candidates");
  QTest::addColumn<QString>("action");
  QTest::addColumn<bool>("actionsEnabled");
  QTest::addColumn<bool>("folderChangeEnabled");  // where there is Folder Change
  for (const DeleteForm* form : Forms()) {
    const char* n = form->name;
    // The number of candidates decides how an action ends: with two, Delete 1 File or Skip finds a
    // next one; with one, it reaches the end of the list.
    QTest::addRow("%s: opening, a candidate", n) << n << 2 << "" << true << true;
    QTest::addRow("%s: opening, no candidate", n) << n << 0 << "" << false << true;
    QTest::addRow("%s: Delete 1 File, next found", n) << n << 2 << "Command2" << true << true;
    // An empty list looks different depending on how it came about. Opened empty, Folder Change
    // stays enabled, as the other side may still be worth a look; run out by Delete or Skip, it is
    // disabled too.
    QTest::addRow("%s: Delete 1 File, no next", n) << n << 1 << "Command2" << false << false;
    QTest::addRow("%s: Delete All", n) << n << 2 << "Command1" << false << false;
    QTest::addRow("%s: Skip, next found", n) << n << 2 << "Command3" << true << true;
    QTest::addRow("%s: Skip, no next", n) << n << 1 << "Command3" << false << false;
    // Form4 has no such button. Its folderChangeEnabled values in the rows above are fillers that
    // the test does not read.
    if (!form->folderChange) continue;
    // One same pair is enough, because the second side holds the other half and can offer that.
    QTest::addRow("%s: Folder Change, a candidate", n) << n << 1 << "Command5" << true << true;
    QTest::addRow("%s: Folder Change, no candidate", n) << n << 0 << "Command5" << false << true;
  }
}

void DeleteDialogTest::buttonStates() {
  QFETCH(QString, form);
  QFETCH(int, candidates);
  QFETCH(QString, action);
  QFETCH(bool, actionsEnabled);
  QFETCH(bool, folderChangeEnabled);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, candidates);
  dialog->setMessageBox(f.messages);
  if (!action.isEmpty()) Click(dialog.get(), action.toLatin1().constData());
  QVERIFY(ActionsEnabled(dialog.get(), actionsEnabled));
  if (d.folderChange) QCOMPARE(Find<QPushButton>(dialog.get(), "Command5")->isEnabled(), folderChangeEnabled);
  QVERIFY(Find<QPushButton>(dialog.get(), "Command4")->isEnabled());
}

void DeleteDialogTest::emptyListFocus_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<bool>("run");
  for (const DeleteForm* form : Forms()) {
    QTest::addRow("%s: no run yet", form->name) << form->name << false;
    QTest::addRow("%s: a run without candidates", form->name) << form->name << true;
  }
}

// Nothing to offer: the focus starts on the first enabled button.
void DeleteDialogTest::emptyListFocus() {
  QFETCH(QString, form);
  QFETCH(bool, run);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  if (run) {
    d.addCandidates(f.tree, 0);  // a run without candidates opens like no run
    f.Run();
  }
  // Both rows open the same way; they differ in the report copy, which without a run is a bare
  // line end.
  auto dialog = d.open(f.module, f.main);
  if (run)
    QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
  else
    QCOMPARE(ReadFile(f.cache.ScratchPath("delete.txt")), std::string("\r\n"));
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  QCOMPARE(BoxText(dialog.get(), "Text1"), QString(d.endOfList));
  QVERIFY(ActionsEnabled(dialog.get(), false));
  // Delete All, Delete 1 File and Skip are disabled here, so the first button left is Folder
  // Change in Form3 and Close in Form4.
  QCOMPARE(dialog->focusWidget(), Find<QPushButton>(dialog.get(), d.emptyFocus));
}

void DeleteDialogTest::frxRule_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<bool>("oneByOne");
  for (const DeleteForm* form : Forms()) {
    QTest::addRow("%s: Delete All", form->name) << form->name << false;
    QTest::addRow("%s: Delete 1 File each", form->name) << form->name << true;
  }
}

// A ".frm" candidate (case-sensitive) takes its ".frx" companion along, under
// the dialog's own rule; an ".FRM" takes nothing.
void DeleteDialogTest::frxRule() {
  QFETCH(QString, form);
  QFETCH(bool, oneByOne);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  d.frx.before(f.tree);
  f.Run();
  d.frx.after(f.tree);  // so the companions are no candidates
  auto dialog = d.open(f.module, f.main);
  dialog->setMessageBox(f.messages);
  Find<QCheckBox>(dialog.get(), "Check2")->setChecked(true);
  QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path(d.frx.candidates.front()));
  if (oneByOne) {
    for (const std::string& candidate : d.frx.candidates) {
      QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path(candidate));
      Click(dialog.get(), "Command2");
      QVERIFY2(!Exists(f.tree, candidate), candidate.c_str());
    }
    QCOMPARE(BoxText(dialog.get(), "Text1"), QString(d.endOfList));
  } else {
    Click(dialog.get(), "Command1");
  }
  for (const std::string& gone : d.frx.gone) QVERIFY2(!Exists(f.tree, gone), gone.c_str());
  for (const std::string& kept : d.frx.kept) QVERIFY2(Exists(f.tree, kept), kept.c_str());
  QVERIFY(f.Told().empty());
}

// Runs the tree of d's typed-name case and opens the dialog on that run.
std::unique_ptr<ui::DeleteDialog> OpenAfterTypedCaseRun(const DeleteForm& d, uitest::RunFixture& f) {
  d.typed.before(f.tree);
  f.Run();
  d.typed.after(f.tree);
  auto dialog = d.open(f.module, f.main);
  dialog->setMessageBox(f.messages);
  return dialog;
}

void DeleteDialogTest::typedCandidate() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  const std::vector<std::string>& offered = d.typed.candidates;
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterTypedCaseRun(d, f);
  Find<QCheckBox>(dialog.get(), "Check2")->setChecked(d.typed.withFrx);
  auto* box = Find<QLineEdit>(dialog.get(), "Text1");
  auto* status = Find<QLabel>(dialog.get(), "Label3");
  QCOMPARE(box->text().toStdString(), f.tree.Path(offered[0]));
  QVERIFY(status->text().isEmpty());
  // A name the dialog does not offer is kept, and the status line says why.
  box->setText(QString::fromStdString(f.tree.Path(d.typed.typed)));
  Click(dialog.get(), "Command2");
  QVERIFY(Exists(f.tree, d.typed.typed));
  QVERIFY(Exists(f.tree, offered[0]));
  const QString kept =
      "Kept " + QString::fromStdString(f.tree.Path(d.typed.typed)) + ": it is not one of the files this dialog offers";
  QCOMPARE(status->toolTip(), kept);
  QVERIFY2(
      status->text().startsWith("Kept ") && status->text().endsWith(": it is not one of the files this dialog offers"),
      qPrintable(status->text()));
  QCOMPARE(box->text().toStdString(), f.tree.Path(offered[1]));
  // An emptied box deletes nothing and says nothing.
  box->clear();
  Click(dialog.get(), "Command2");
  QVERIFY(Exists(f.tree, offered[1]));
  QVERIFY(status->text().isEmpty());
  QCOMPARE(box->text().toStdString(), f.tree.Path(offered[2]));
  // A candidate passed over is still one of the dialog's own: typed, it
  // goes under the same checks as when it was shown.
  box->setText(QString::fromStdString(f.tree.Path(offered[1])));
  Click(dialog.get(), "Command2");
  QVERIFY(!Exists(f.tree, offered[1]));
  QVERIFY(Exists(f.tree, offered[2]));
  QVERIFY(status->text().isEmpty());
  QVERIFY(f.Told().empty());
}

// Delete All acts on the box first: a typed name that is no candidate is
// kept and named in the status line, and the candidates after it go.
void DeleteDialogTest::typedNameBeforeDeleteAll() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  const std::vector<std::string>& offered = d.typed.candidates;
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterTypedCaseRun(d, f);
  Find<QLineEdit>(dialog.get(), "Text1")->setText(QString::fromStdString(f.tree.Path(d.typed.typed)));
  Click(dialog.get(), "Command1");
  QVERIFY(Exists(f.tree, d.typed.typed));
  QVERIFY(Exists(f.tree, offered[0]));  // typed over, so never deleted
  QVERIFY(!Exists(f.tree, offered[1]));
  QVERIFY(!Exists(f.tree, offered[2]));
  QVERIFY(Find<QLabel>(dialog.get(), "Label3")
              ->toolTip()
              .startsWith("Kept " + QString::fromStdString(f.tree.Path(d.typed.typed))));
  QVERIFY(f.Told().empty());
}

// A box that notes whether the hourglass was up when it was asked.
struct PointerNotingBox : uitest::RecordingBox {
  bool Confirm(const std::string& text, const std::string& title) override {
    hourglassWhileAsked = hourglassWhileAsked || QApplication::overrideCursor() != nullptr;
    return uitest::RecordingBox::Confirm(text, title);
  }
  bool hourglassWhileAsked = false;
};

// Delete All asks once, with the count, under the ordinary pointer; Cancel
// changes nothing, OK moves the files to the trash.
void DeleteDialogTest::deleteAllAsksFirst() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, 2);
  PointerNotingBox box;
  box.answers = {false, true};
  dialog->setMessageBox(box);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  const std::string question = std::string(d.messageTitle) + "|Move 2 files to the trash?";
  Click(dialog.get(), "Command1");
  QCOMPARE(box.shown, std::vector<std::string>{question});
  QVERIFY(Exists(f.tree, Candidate(d, 1)) && Exists(f.tree, Candidate(d, 2)));
  QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path(Candidate(d, 2)));
  QVERIFY(ActionsEnabled(dialog.get(), true));
  Click(dialog.get(), "Command1");
  QCOMPARE(box.shown, (std::vector<std::string>{question, question}));
  QVERIFY(!Exists(f.tree, Candidate(d, 1)) && !Exists(f.tree, Candidate(d, 2)));
  QVERIFY(ActionsEnabled(dialog.get(), false));
  QVERIFY(!box.hourglassWhileAsked);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void DeleteDialogTest::deleteAllAfterTwoSkips() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, 4);
  dialog->setMessageBox(f.messages);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  Click(dialog.get(), "Command3");
  Click(dialog.get(), "Command3");
  Click(dialog.get(), "Command1");
  QVERIFY(Exists(f.tree, Candidate(d, 4)));
  QVERIFY(Exists(f.tree, Candidate(d, 3)));
  QVERIFY(!Exists(f.tree, Candidate(d, 2)));
  QVERIFY(!Exists(f.tree, Candidate(d, 1)));
  for (const std::string& kept : d.besideCandidates) QVERIFY2(Exists(f.tree, kept), kept.c_str());
  QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(dialog.get(), "Command4"));
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void DeleteDialogTest::deleteOneFileKeepsTheFocus() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, 2);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* button = Find<QPushButton>(dialog.get(), "Command2");
  button->setFocus();
  button->click();
  QCOMPARE(dialog->focusWidget(), button);
  button->click();  // the end of the list: the focus goes to Close
  QCOMPARE(dialog->focusWidget(), Find<QPushButton>(dialog.get(), "Command4"));
}

void DeleteDialogTest::hostileNames() {
  QFETCH(QString, form);
  if (testsupport::kOnWindows) QSKIP("Windows names hold no <, > or line break");
  const DeleteForm& d = FormNamed(form);
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  d.hostile.tree(f.tree);
  f.Run();
  auto dialog = d.open(f.module, f.main);
  dialog->setMessageBox(f.messages);
  QCOMPARE(BoxText(dialog.get(), "Text1").toStdString(), f.tree.Path("a/x> and <y"));
  Click(dialog.get(), "Command1");
  for (const std::string& gone : d.hostile.gone) QVERIFY2(!Exists(f.tree, gone), gone.c_str());
  for (const std::string& kept : d.hostile.kept) QVERIFY2(Exists(f.tree, kept), kept.c_str());
  QVERIFY(f.Told().empty());
}

void DeleteDialogTest::refusedDeleteIsListedOnce() {
  QFETCH(QString, form);
  const DeleteForm& d = FormNamed(form);
  const RefusedCase& c = d.refused;
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  c.before(f.tree);
  f.Run();
  c.after(f.tree);
  int deletesUnderHourglass = 0;
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    if (op != platform::FileOp::Delete) return 0;
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor != nullptr && cursor->shape() == Qt::WaitCursor) ++deletesUnderHourglass;
    for (const Refusal& refusal : c.refused)
      if (path == f.tree.Path(refusal.path)) return refusal.error;
    return 0;
  });
  auto dialog = d.open(f.module, f.main);
  dialog->setMessageBox(f.messages);
  Find<QCheckBox>(dialog.get(), "Check2")->setChecked(c.withFrx);
  Click(dialog.get(), "Command1");
  QCOMPARE(deletesUnderHourglass, c.deletes);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  for (const std::string& gone : c.gone) QVERIFY2(!Exists(f.tree, gone), gone.c_str());
  std::string listed = std::string(d.messageTitle) + "|Could not delete:";
  for (const Refusal& refusal : c.refused) {
    QVERIFY2(Exists(f.tree, refusal.path), refusal.path.c_str());
    listed += "\n" + f.tree.Path(refusal.path) + ": " + refusal.reason;
  }
  QCOMPARE(f.Told(), std::vector<std::string>{listed});
}

void DeleteDialogTest::checkedAgainRightBeforeTheDelete_data() {
  QTest::addColumn<QString>("form");
  // The index into the form's lateChanges; the test reads the rest of the change from the table.
  QTest::addColumn<int>("row");
  for (const DeleteForm* form : Forms())
    for (std::size_t i = 0; i < form->lateChanges.size(); ++i)
      QTest::addRow("%s: %s", form->name, form->lateChanges[i].name) << form->name << static_cast<int>(i);
}

// The run found the file a candidate; what changed since decides, right
// before each delete, whether the file may go.
void DeleteDialogTest::checkedAgainRightBeforeTheDelete() {
  QFETCH(QString, form);
  QFETCH(int, row);
  const DeleteForm& d = FormNamed(form);
  const LateChange& change = d.lateChanges[static_cast<std::size_t>(row)];
  const std::string_view changeName = change.name;
  if ((changeName.ends_with("turned into a link") || changeName == "companion is its own counterpart" ||
       changeName == "counterpart's folder cannot be searched") &&
      !testsupport::SymbolicLinksWork())
    QSKIP("symbolic links cannot be made here (Wine makes none)");
  if (changeName == "counterpart is there but cannot be opened" && testsupport::kOnWindows)
    QSKIP("Windows has no FIFOs");
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  d.lateTree(f.tree);
  if (change.withFrx) d.lateFrxTree(f.tree);
  f.Run(true);
  change.then(f.tree);
  auto dialog = d.open(f.module, f.main);
  dialog->setMessageBox(f.messages);
  if (change.secondSide) Click(dialog.get(), "Command5");
  Find<QCheckBox>(dialog.get(), "Check2")->setChecked(change.withFrx);
  Click(dialog.get(), "Command1");
  for (const std::string& kept : change.kept)
    QVERIFY2(std::filesystem::exists(std::filesystem::symlink_status(f.tree.Path(kept))), kept.c_str());
  // The ".frm" itself may still go; only its companion is kept.
  if (change.withFrx) QVERIFY(!Exists(f.tree, "a/sub/m.frm"));
  QCOMPARE(f.Told().size(), std::size_t(1));
  QVERIFY2(f.Told()[0].find(change.reason) != std::string::npos, f.Told()[0].c_str());
}

// The original paths of every file in the test process's trash.
std::vector<std::string> PathsInTrash() {
  std::vector<std::string> paths;
  const std::filesystem::path info = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "info";
  std::error_code none;
  for (auto entry = std::filesystem::directory_iterator(info, none); entry != std::filesystem::directory_iterator();
       ++entry) {
    std::ifstream in(entry->path());
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("Path=")) paths.push_back(line.substr(5));  // the tree's names need no escapes
  }
  return paths;
}

void DeleteDialogTest::deleteAllCancelledBetweenFiles_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("way");
  for (const DeleteForm* form : Forms())
    for (const char* way : {"Close", "Esc", "window close"})
      QTest::addRow("%s: %s", form->name, way) << form->name << way;
}

// A long Delete All handles the window's events between files and shows how
// far it got; Close, Esc or the window's close cancels it there and leaves
// the dialog open, the rest still offered. Close afterwards closes.
void DeleteDialogTest::deleteAllCancelledBetweenFiles() {
  QFETCH(QString, form);
  QFETCH(QString, way);
  const DeleteForm& d = FormNamed(form);
  constexpr int kFiles = 300;
  uitest::WorkingFolder folder;
  uitest::RunFixture f;
  auto dialog = OpenAfterRunOfCandidates(d, f, kFiles);
  dialog->setMessageBox(f.messages);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* status = Find<QLabel>(dialog.get(), "Label3");
  // Runs only while Delete All handles events; presses after some files.
  int ticks = 0;
  QStringList shown;
  QTimer presser;
  presser.setInterval(0);
  QObject::connect(&presser, &QTimer::timeout, [&] {
    shown << status->text();
    if (++ticks != 20) return;
    if (way == "Close")
      Click(dialog.get(), "Command4");
    else if (way == "Esc")
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else
      dialog->close();
  });
  presser.start();
  Click(dialog.get(), "Command1");
  presser.stop();
  QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
  QVERIFY(dialog->isVisible());
  QVERIFY(shown.contains(QString("Moving 0 of %1 to the trash").arg(kFiles)));
  QVERIFY2(shown.back().startsWith("Moving ") && shown.back().endsWith(QString(" of %1 to the trash").arg(kFiles)),
           qPrintable(shown.back()));
  // Each candidate is either still there or in the trash. Windows' Recycle
  // Bin is not looked into: there a candidate gone counts as moved.
  const std::vector<std::string> trash = testsupport::kOnWindows ? std::vector<std::string>{} : PathsInTrash();
  int moved = 0;
  for (int i = 1; i <= kFiles; ++i) {
    const std::string path = f.tree.Path(Candidate(d, i));
    const bool inTrash = testsupport::kOnWindows ? !Exists(f.tree, Candidate(d, i))
                                                 : std::find(trash.begin(), trash.end(), path) != trash.end();
    QVERIFY2(inTrash != Exists(f.tree, Candidate(d, i)), path.c_str());
    moved += inTrash ? 1 : 0;
  }
  QVERIFY2(moved > 0 && moved < kFiles, qPrintable(QString::number(moved)));
  const std::string offered = BoxText(dialog.get(), "Text1").toStdString();
  QVERIFY2(offered.starts_with(f.tree.Path(d.candidateStem)) && platform::FileExists(offered), offered.c_str());
  QVERIFY(ActionsEnabled(dialog.get(), true));
  QCOMPARE(status->text(), QString("Stopped: %1 files moved to the trash, the rest still offered").arg(moved));
  QVERIFY(f.Told().empty());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  Click(dialog.get(), "Command4");
  QVERIFY(!dialog->isVisible());
}

// Supplies main with the QApplication the widgets need. The class is defined in a .cpp file, so
// the code moc makes for its Q_OBJECT is included after it.
QTEST_MAIN(DeleteDialogTest)
#include "DeleteDialogTest.moc"
