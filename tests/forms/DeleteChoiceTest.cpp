// The delete dialogs' decisions without a dialog: the candidates of a real
// run in report order, the side "Folder Change" chooses, the buttons each
// action leaves, the names kept with the status line's text, and the
// message that lists refused deletes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CacheHome.h"
#include "PosixOnWindows.h"
#include "RecordingMessageBox.h"
#include "TempTree.h"
#include "forms/DeleteChoice.h"
#include "platform/FileSystem.h"
#include "tests/compare/FollowUpRun.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

// A real run of a/ against b/ with count candidates of kind: s1..sN the
// same on both sides, or m1..mN on the first side only; besides them a
// different pair, and a pair of the other kind.
struct DeleteRun {
  // The extra pairs make sure that a candidate is chosen by its verdict and not just by being in
  // the report. A count of 0 therefore still gives a report with lines in it, but none that the
  // dialog offers.
  DeleteRun(const DeleteKind& kind, int count) : kind(kind) {
    tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/o.txt", "o"}});
    tree.Add("b/o.txt", kind.folderChange ? "o2" : "o");  // the same pair is no candidate here
    // Candidates are created from 1 up and the dialog offers the newest first, so with 3 of them
    // the order is 3, 2, 1. The tests below count down for this reason.
    for (int i = 1; i <= count; ++i) {
      const std::string name = Stem() + std::to_string(i) + ".txt";
      // A candidate's content is its own name, so a test can tell from the bytes in the trash
      // which file was moved there.
      tree.Add("a/" + name, name);
      if (kind.folderChange) tree.Add("b/" + name, name);
    }
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  }
  std::string Stem() const { return kind.folderChange ? "s" : "m"; }
  // Candidate i on side ("a/" or "b/").
  std::string Candidate(int i, const std::string& side = "a/") const {
    // Only builds the path, whether or not the file is there; tests also use it for files that are
    // already gone.
    return tree.Path(side + Stem() + std::to_string(i) + ".txt");
  }

  // A reference, so the kind must outlive this object; KindNamed hands out the two constants,
  // which do.
  const DeleteKind& kind;
  testsupport::CacheHome cache;  // the report copy goes there
  TempTree tree;
  Module1 module;
  // Bound to module.RunState, so it has to stay below module.
  compare::FollowUpRun run{module.RunState};
  // This recorder keeps each box as one string, title and text joined by "|", which is the form
  // Question builds.
  testsupport::RecordingMessageBox<std::string> messages;  // answers OK unless told
};

// Returns a reference to the constant itself and no copy, so callers may hold on to it.
const DeleteKind& KindNamed(bool same) { return same ? kDeleteSame : kDeleteNonExist; }
std::string KindName(bool same) { return same ? "DeleteSame" : "DeleteNonExist"; }

// Walks two candidates to the end with Next. At the end Next returns "", while the box shows the
// kind's end text, so the two must not be mixed up.
TEST(DeleteChoiceTest, OffersTheCandidatesNewestFirstAndWritesTheReportCopy) {
  for (const bool same : {true, false}) {
    SCOPED_TRACE(KindName(same));
    DeleteRun f(KindNamed(same), 2);
    DeleteChoice choice(f.module, KindNamed(same));
    // The copy is there as soon as the dialog's object has been built, before any action; it is
    // the report's text plus one line end.
    EXPECT_EQ(testsupport::ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
    EXPECT_EQ(choice.Box(), f.Candidate(2));
    EXPECT_EQ(choice.Next(), f.Candidate(1));
    EXPECT_EQ(choice.Next(), "");
    EXPECT_TRUE(choice.AtEnd());
    EXPECT_EQ(choice.Box(), KindNamed(same).endOfList);
    // Skip over the last candidate does turn the buttons off, as the button table shows, so Next
    // cannot stand in for Skip.
    EXPECT_TRUE(choice.ActionsEnabled());  // Next alone changes no button
  }
}

TEST(DeleteChoiceTest, FolderChangeTurnsToTheOtherSideFromTheTopAndStaysForTheNextOpening) {
  DeleteRun f(kDeleteSame, 2);
  {
    DeleteChoice choice(f.module, kDeleteSame);
    // Moves off the top first, from 2 to 1. Otherwise the check below could not tell a restart
    // from the top from staying at the same place.
    choice.Skip();
    choice.FolderChange();
    // The side is kept in the module and not in the DeleteChoice, which is why it survives the end
    // of this block and the object opened next starts on b/.
    EXPECT_EQ(f.module.SecondSide, 1);
    EXPECT_EQ(choice.Box(), f.Candidate(2, "b/"));
  }
  DeleteChoice reopened(f.module, kDeleteSame);
  EXPECT_EQ(reopened.Box(), f.Candidate(2, "b/"));
  reopened.FolderChange();
  EXPECT_EQ(f.module.SecondSide, 0);
  EXPECT_EQ(reopened.Box(), f.Candidate(2));
  // The other dialog has no side: it always offers the first paths.
  DeleteRun g(kDeleteNonExist, 1);
  // Sets the second side on purpose. The files of this kind exist in a/ only, so following it
  // would offer paths that are not there.
  g.module.SecondSide = 1;
  EXPECT_EQ(DeleteChoice(g.module, kDeleteNonExist).Box(), g.Candidate(1));
}

// One line of the buttons' table: after the opening with candidates
// candidates, the action (or none), what the buttons are.
struct ButtonCase {
  const char* name;
  bool same;  // Delete Same Files, else Delete Non Exist Files
  int candidates;
  // An empty function stands for no action: the buttons are then checked as the opening left them.
  std::function<void(DeleteChoice&)> action;
  bool actionsEnabled;
  bool folderChangeEnabled;
  bool atEnd;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceButtonsTest : public testing::TestWithParam<ButtonCase> {};

// Each row builds its own tree and run, so a row that deletes files cannot change the outcome of
// another.
TEST_P(DeleteChoiceButtonsTest, EachActionLeavesItsButtons) {
  const ButtonCase& c = GetParam();
  DeleteRun f(KindNamed(c.same), c.candidates);
  DeleteChoice choice(f.module, KindNamed(c.same));
  // Calling an empty std::function throws, so the rows about the opening have to pass by here.
  if (c.action) c.action(choice);
  EXPECT_EQ(choice.ActionsEnabled(), c.actionsEnabled);
  EXPECT_EQ(choice.FolderChangeEnabled(), c.folderChangeEnabled);
  EXPECT_EQ(choice.AtEnd(), c.atEnd);
}

// Passes back the very name on offer, as if the user had left the box alone; the local recorder
// answers OK to whatever is asked.
const auto kDeleteOne = [](DeleteChoice& c) {
  testsupport::RecordingMessageBox<> ok;
  c.DeleteOne(c.Candidate(), false, ok);
};
const auto kDeleteAll = [](DeleteChoice& c) {
  testsupport::RecordingMessageBox<> ok;
  c.DeleteAll(c.Candidate(), false, ok);
};
const auto kSkip = [](DeleteChoice& c) { c.Skip(); };
const auto kFolderChange = [](DeleteChoice& c) { c.FolderChange(); };
const auto kSkipThenFolderChange = [](DeleteChoice& c) {
  c.Skip();
  c.FolderChange();
};

// Builds the table in a loop, since both kinds share the first seven rows. In those, the action
// buttons are on exactly while a candidate is offered.
std::vector<ButtonCase> ButtonCases() {
  std::vector<ButtonCase> cases;
  for (const bool same : {true, false}) {
    const auto add = [&](const char* name, int candidates, std::function<void(DeleteChoice&)> action, bool actions,
                         bool folderChange, bool atEnd) {
      static std::vector<std::string> names;  // the rows' names live as long as the table
      names.push_back(KindName(same) + name);
      cases.push_back({names.back().c_str(), same, candidates, std::move(action), actions, folderChange, atEnd});
    };
    add("OpeningWithACandidate", 2, nullptr, true, true, false);
    // An opening with nothing to offer still leaves "Folder Change" on, unlike reaching the end by
    // a delete or a skip, which turns it off.
    add("OpeningWithoutACandidate", 0, nullptr, false, true, true);
    add("DeleteOneNextFound", 2, kDeleteOne, true, true, false);
    add("DeleteOneNoNext", 1, kDeleteOne, false, false, true);
    add("DeleteAll", 2, kDeleteAll, false, false, true);
    add("SkipNextFound", 2, kSkip, true, true, false);
    add("SkipNoNext", 1, kSkip, false, false, true);
    // The rows that follow turn the side, which the kind without a second side does not have.
    if (!same) continue;
    add("FolderChangeACandidate", 1, kFolderChange, true, true, false);
    add("FolderChangeNoCandidate", 0, kFolderChange, false, true, true);
    // Here the action is called although the skip has just turned its button off. It starts again
    // from the top, so the delete buttons come back, but "Folder Change" itself stays off.
    add("FolderChangeAfterTheEndOffersAgain", 1, kSkipThenFolderChange, true, false, false);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteChoiceButtonsTest, testing::ValuesIn(ButtonCases()),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

class DeleteChoiceNamesTest : public testing::TestWithParam<bool> {};

// Follows three candidates through three calls. Each call moves the dialog on by one, whether or
// not it deleted something: the typed name uses up 3, the empty box uses up 2, and the last call
// deletes 1.
TEST_P(DeleteChoiceNamesTest, DeleteOneTakesTheBoxsNameAndSaysWhyANameIsKept) {
  DeleteRun f(KindNamed(GetParam()), 3);
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string typed = f.tree.Path("a/d.txt");
  EXPECT_EQ(choice.DeleteOne(typed, false, f.messages), "");
  EXPECT_TRUE(platform::FileExists(typed));
  // The name typed over is not deleted in place of the typed one: both files are kept.
  EXPECT_TRUE(platform::FileExists(f.Candidate(3)));
  // The refusal goes to the status line, while the returned message stays empty: a kept name is
  // not a failed delete.
  EXPECT_EQ(choice.Status().Text(), "Kept " + typed + ": it is not one of the files this dialog offers");
  EXPECT_EQ(choice.Box(), f.Candidate(2));
  // An emptied box deletes nothing and says nothing.
  choice.DeleteOne("", false, f.messages);
  // An emptied box also clears the line that the earlier refusal left.
  EXPECT_TRUE(choice.Status().Empty());
  EXPECT_EQ(choice.Status().Text(), "");
  EXPECT_TRUE(platform::FileExists(f.Candidate(2)));
  // The name offered goes.
  choice.DeleteOne(choice.Candidate(), false, f.messages);
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
  EXPECT_TRUE(choice.AtEnd());
}

// The typed d.txt replaces candidate 3 in the box, so neither of the two is deleted, while 2 and 1
// after it still go.
TEST_P(DeleteChoiceNamesTest, DeleteAllKeepsATypedNameAndTakesEveryCandidateAfterIt) {
  DeleteRun f(KindNamed(GetParam()), 3);
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string typed = f.tree.Path("a/d.txt");
  EXPECT_EQ(choice.DeleteAll(typed, false, f.messages).message, "");
  EXPECT_TRUE(platform::FileExists(typed));
  EXPECT_TRUE(platform::FileExists(f.Candidate(3)));  // typed over, so never deleted
  EXPECT_FALSE(platform::FileExists(f.Candidate(2)));
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
  // The status keeps the name as a field of its own beside its text, so it can be checked without
  // the wording.
  EXPECT_EQ(choice.Status().name, typed);
  // A later action clears the line.
  choice.Skip();
  EXPECT_TRUE(choice.Status().Empty());
}

TEST_P(DeleteChoiceNamesTest, RefusedDeletesAreListedInOneMessage) {
  DeleteRun f(KindNamed(GetParam()), 2);
  const std::string refused = f.Candidate(2);
  // The hook returns an errno value to make an operation fail and 0 to let it go on, so just the
  // delete of one path is refused. It holds a reference to the local refused.
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Delete && path == refused ? EACCES : 0;
  });
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string message = choice.DeleteAll(choice.Candidate(), false, f.messages).message;
  // Taken off right after the call: the hook must not outlive the string it refers to, nor reach
  // into other tests.
  platform::SetFaultHook(nullptr);
  // Only the beginning is compared, because the reason after the path is the system's own text.
  EXPECT_EQ(message.rfind("Could not delete:\n" + refused + ": ", 0), 0u) << message;
  EXPECT_TRUE(platform::FileExists(refused));
  // One refusal does not end the run through the list: candidate 2 fails first and candidate 1 is
  // still deleted.
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteChoiceNamesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return KindName(info.param); });

// The trash is a folder to look into on Linux (the freedesktop.org trash in
// the data home); the Recycle Bin has none.
#if defined(_WIN32)
constexpr bool kTrashIsAFolder = false;
#else
// Guards the checks that look inside data/Trash/files. Where it is false, a test can only see that
// the file has left its place.
constexpr bool kTrashIsAFolder = true;
#endif

// The trash of the test's own tree: XDG_DATA_HOME points into it for as long
// as the object lives.
class DataHomeIn {
 public:
  // Copies the old value into a string first, since the pointer from getenv need not stay valid
  // after setenv. Create the object before the first delete, and after the tree, so that the old
  // value is back before the tree goes.
  explicit DataHomeIn(const TempTree& tree) {
    if (const char* value = std::getenv("XDG_DATA_HOME")) previous_ = value;
    ::setenv("XDG_DATA_HOME", tree.Path("data").c_str(), 1);
  }
  ~DataHomeIn() {
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  // A copy would put the old value back a second time, perhaps in the middle of a test that still
  // needs its own trash.
  DataHomeIn(const DataHomeIn&) = delete;
  DataHomeIn& operator=(const DataHomeIn&) = delete;

 private:
  // Empty when the variable was not set at all, which is not the same as set to "": the destructor
  // then removes it instead of leaving an empty value.
  std::optional<std::string> previous_;
};

// The recorder's form of a question, "title|text". The brackets join the first two parts into a
// std::string, so the outer sum also works when the title is a plain character string.
std::string Question(const DeleteKind& kind, const std::string& text) { return kind.messageTitle + ("|" + text); }

class DeleteChoiceTrashTest : public testing::TestWithParam<bool> {};

// Runs the same Delete All twice on one object, first with Cancel and then with OK, which shows
// that a cancelled call leaves the position, the files and the buttons as they were.
TEST_P(DeleteChoiceTrashTest, DeleteAllAsksOnceWithTheCountAndCancelDeletesNothing) {
  const DeleteKind& kind = KindNamed(GetParam());
  DeleteRun f(kind, 3);
  DataHomeIn home(f.tree);
  DeleteChoice choice(f.module, kind);
  f.messages.confirmAnswer = false;
  const DeleteChoice::Outcome cancelled = choice.DeleteAll(choice.Candidate(), false, f.messages);
  EXPECT_FALSE(cancelled.acted);
  EXPECT_EQ(cancelled.message, "");
  // Comparing the whole vector also proves that there was one question for the three files and not
  // one for each.
  EXPECT_EQ(f.messages.shown, (std::vector<std::string>{Question(kind, "Move 3 files to the trash?")}));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(platform::FileExists(f.Candidate(i))) << i;
  EXPECT_EQ(choice.Box(), f.Candidate(3));
  EXPECT_TRUE(choice.ActionsEnabled());
  // OK: one question, and every file is in the trash.
  f.messages.shown.clear();
  f.messages.confirmAnswer = true;
  const DeleteChoice::Outcome done = choice.DeleteAll(choice.Candidate(), false, f.messages);
  EXPECT_TRUE(done.acted);
  EXPECT_EQ(done.message, "");
  EXPECT_EQ(f.messages.shown, (std::vector<std::string>{Question(kind, "Move 3 files to the trash?")}));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(platform::FileExists(f.Candidate(i))) << i;
    const std::string name = f.Stem() + std::to_string(i) + ".txt";
    // The content equals the name, so this shows that the right file arrived and that it kept its
    // name in the trash.
    if (kTrashIsAFolder) EXPECT_EQ(testsupport::ReadFile(f.tree.Path("data/Trash/files/" + name)), name);
  }
}

// Delete All stopped by its progress after stopAfter of the 5 files: those
// are in the trash, the rest are still there and offered, the next one first.
struct StopCase {
  // One point at which the progress callback says stop. A stopAfter of 0 stops before the first
  // file, and one equal to the number of files stops when there is nothing left to do.
  const char* name;
  bool same;
  std::size_t stopAfter;  // the done count the progress answers false to
  bool cancelled;         // false: nothing was left when it stopped
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceStopTest : public testing::TestWithParam<StopCase> {};

// The callback is asked once before the first file and once after each, so it can only stop
// between two files. With stopAfter 3 it sees 0, 1, 2, 3 and answers false to the 3.
TEST_P(DeleteChoiceStopTest, ProgressStopsDeleteAllBetweenFilesAndTheRestStaysOffered) {
  const StopCase& c = GetParam();
  const DeleteKind& kind = KindNamed(c.same);
  constexpr int kFiles = 5;
  DeleteRun f(kind, kFiles);
  DataHomeIn home(f.tree);
  DeleteChoice choice(f.module, kind);
  std::vector<std::size_t> reported;
  const DeleteChoice::Outcome outcome =
      choice.DeleteAll(choice.Candidate(), false, f.messages, [&](std::size_t done, std::size_t total) {
        // The total stays at the full count throughout and does not shrink as files go.
        EXPECT_EQ(total, std::size_t(kFiles));
        reported.push_back(done);
        return done < c.stopAfter;
      });
  std::vector<std::size_t> expected;
  // Up to and including stopAfter, as the call that answers false is itself recorded: stopAfter 0
  // still gives one report.
  for (std::size_t done = 0; done <= c.stopAfter; ++done) expected.push_back(done);
  EXPECT_EQ(reported, expected);
  // True even with stopAfter 0, where no file was moved: the question was answered with OK, and
  // only a Cancel there makes acted false.
  EXPECT_TRUE(outcome.acted);
  EXPECT_EQ(outcome.moved, c.stopAfter);
  EXPECT_EQ(outcome.cancelled, c.cancelled);
  EXPECT_EQ(outcome.message, "");
  // Offered newest first: kFiles, kFiles - 1, ...
  std::size_t inTrash = 0;
  for (int i = kFiles; i >= 1; --i) {
    // kFiles - i is the file's place in the order of offering, counted from 0. With stopAfter 3,
    // files 5, 4 and 3 have places 0 to 2 and are moved, while 2 and 1 have places 3 and 4 and
    // stay.
    const bool moved = static_cast<std::size_t>(kFiles - i) < c.stopAfter;
    const std::string name = f.Stem() + std::to_string(i) + ".txt";
    EXPECT_EQ(platform::FileExists(f.Candidate(i)), !moved) << i;
    if (kTrashIsAFolder) EXPECT_EQ(platform::FileExists(f.tree.Path("data/Trash/files/" + name)), moved) << i;
  }
  std::error_code none;  // no trash folder yet when nothing moved
  for (auto entry = std::filesystem::directory_iterator(f.tree.Path("data/Trash/files"), none);
       entry != std::filesystem::directory_iterator(); ++entry)
    ++inTrash;
  // Counts what is in the folder as well, since the loop above would not notice an extra file
  // under another name.
  if (kTrashIsAFolder) EXPECT_EQ(inTrash, c.stopAfter);
  const std::size_t left = kFiles - c.stopAfter;
  EXPECT_EQ(choice.AtEnd(), left == 0);
  EXPECT_EQ(choice.ActionsEnabled(), left > 0);
  if (left == 0) return;
  // The files left are the lowest numbers, so their count is also the number of the next one:
  // after 3 of 5, candidate 2 is on offer.
  EXPECT_EQ(choice.Box(), f.Candidate(static_cast<int>(left)));
  // The rest goes with the next Delete All, counted in its question.
  f.messages.shown.clear();
  // No progress callback is passed this time, so nothing can stop the call and it is not
  // cancelled.
  EXPECT_FALSE(choice.DeleteAll(choice.Candidate(), false, f.messages).cancelled);
  // The new question counts only the files still there, for example 2 after a stop at 3.
  EXPECT_EQ(f.messages.shown, (std::vector<std::string>{Question(kind, DeleteChoice::DeleteAllQuestion(left))}));
  for (int i = 1; i <= kFiles; ++i) EXPECT_FALSE(platform::FileExists(f.Candidate(i))) << i;
}

// The stops lie before, between and after the files. Only the last one, at 5 of 5, is not reported
// as cancelled, because no file was kept back by it.
std::vector<StopCase> StopCases() {
  std::vector<StopCase> cases;
  for (const bool same : {true, false}) {
    const auto add = [&](const char* name, std::size_t stopAfter, bool cancelled) {
      static std::vector<std::string> names;  // the rows' names live as long as the table
      names.push_back(KindName(same) + name);
      cases.push_back({names.back().c_str(), same, stopAfter, cancelled});
    };
    add("StoppedBeforeTheFirstFile", 0, true);
    add("StoppedAfterOneFile", 1, true);
    add("StoppedAfterThreeFiles", 3, true);
    add("StoppedAfterTheLastFile", 5, false);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteChoiceStopTest, testing::ValuesIn(StopCases()),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A file gone is not offered again: neither by an opening after the delete
// nor by the list that goes on.
TEST_P(DeleteChoiceTrashTest, AFreshOpeningPassesOverTheFilesAlreadyDeleted) {
  // The report in the module still names all three files, so a new opening has to check the disk
  // for itself. One file goes through the dialog and one behind its back, which leaves candidate 2
  // alone.
  const DeleteKind& kind = KindNamed(GetParam());
  DeleteRun f(kind, 3);
  DataHomeIn home(f.tree);
  // A temporary object: its position is lost with it, so the next opening really starts afresh.
  DeleteChoice(f.module, kind).DeleteOne(f.Candidate(3), false, f.messages);
  ASSERT_FALSE(platform::FileExists(f.Candidate(3)));
  ASSERT_TRUE(std::filesystem::remove(f.Candidate(1)));  // gone some other way
  DeleteChoice reopened(f.module, kind);
  EXPECT_EQ(reopened.Box(), f.Candidate(2));
  // Candidate 1 would be next but is gone, so the list ends here and offers no dead path.
  EXPECT_EQ(reopened.Next(), "");
  reopened.FolderChange();
  // One change would leave the kind with two sides on b/, where the files are others; the second
  // brings it back. The other kind has no side to turn.
  if (kind.folderChange) reopened.FolderChange();  // back to the first side, from the top
  EXPECT_EQ(reopened.Box(), f.Candidate(2));
  reopened.DeleteAll(reopened.Candidate(), false, f.messages);
  DeleteChoice emptied(f.module, kind);
  EXPECT_TRUE(emptied.AtEnd());
  EXPECT_EQ(emptied.Box(), kind.endOfList);
  EXPECT_FALSE(emptied.ActionsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteChoiceTrashTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return KindName(info.param); });

// The files Delete All counts in its question, from where the dialog stands.
struct CountCase {
  const char* name;
  std::function<void(DeleteRun&, DeleteChoice&)> before;  // may be null
  // A function and not a text, because the paths are known only once the test has built its tree.
  std::function<std::string(DeleteRun&, DeleteChoice&)> box;
  std::size_t files;
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceCountTest : public testing::TestWithParam<CountCase> {};

// Checks the count in two ways, by FilesForDeleteAll and by the number in the question itself, so
// the two cannot drift apart.
TEST_P(DeleteChoiceCountTest, DeleteAllAsksAboutTheFilesItWouldTake) {
  const CountCase& c = GetParam();
  DeleteRun f(kDeleteSame, 3);
  DataHomeIn home(f.tree);
  DeleteChoice choice(f.module, kDeleteSame);
  if (c.before) c.before(f, choice);
  const std::string box = c.box(f, choice);
  EXPECT_EQ(choice.FilesForDeleteAll(box), c.files);
  // The answer is Cancel, so the count can be checked without a single file being moved.
  f.messages.confirmAnswer = false;
  const DeleteChoice::Outcome outcome = choice.DeleteAll(box, false, f.messages);
  // With nothing to take there is no question, and the call counts as acted, as there was nothing
  // the user could have cancelled.
  if (c.files == 0) {
    EXPECT_TRUE(f.messages.shown.empty());  // nothing to move, nothing to ask
    EXPECT_TRUE(outcome.acted);
  } else {
    EXPECT_EQ(f.messages.shown,
              (std::vector<std::string>{Question(kDeleteSame, DeleteChoice::DeleteAllQuestion(c.files))}));
    EXPECT_FALSE(outcome.acted);
  }
  // Candidate 2 is left out in the one case that removes it itself, before the count is taken.
  for (int i = 1; i <= 3; ++i)
    if (i != 2 || c.name != std::string("ACandidateGoneSinceTheRun"))
      EXPECT_TRUE(platform::FileExists(f.Candidate(i))) << i;
}

// The box as the dialog filled it, read after the case's earlier step, so it follows a skip.
const auto kOffered = [](DeleteRun&, DeleteChoice& c) { return c.Candidate(); };

INSTANTIATE_TEST_SUITE_P(
    From, DeleteChoiceCountTest,
    testing::Values(CountCase{"TheBoxAndEveryCandidateAfterIt", nullptr, kOffered, 3},
                    CountCase{"AfterASkip", [](DeleteRun&, DeleteChoice& c) { c.Skip(); }, kOffered, 2},
                    CountCase{"TheLastCandidate",
                              [](DeleteRun&, DeleteChoice& c) {
                                c.Skip();
                                c.Skip();
                              },
                              kOffered, 1},
                    CountCase{"TypedOverWithANameNotOffered", nullptr,
                              [](DeleteRun& f, DeleteChoice&) { return f.tree.Path("a/d.txt"); }, 2},
                    CountCase{"AnEmptiedBox", nullptr, [](DeleteRun&, DeleteChoice&) { return std::string(); }, 2},
                    CountCase{"TypedACandidateFurtherDownCountedOnce", nullptr,
                              [](DeleteRun& f, DeleteChoice&) { return f.Candidate(1); }, 2},
                    CountCase{"ACandidateGoneSinceTheRun",
                              [](DeleteRun& f, DeleteChoice&) { std::filesystem::remove(f.Candidate(2)); }, kOffered,
                              2},
                    CountCase{"NothingLeftToTake",
                              [](DeleteRun&, DeleteChoice& c) {
                                c.Skip();
                                c.Skip();
                              },
                              [](DeleteRun& f, DeleteChoice&) { return f.tree.Path("a/d.txt"); }, 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

struct WordingCase {
  const char* name;
  std::size_t files;
  const char* question;
};
void PrintTo(const WordingCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceWordingTest : public testing::TestWithParam<WordingCase> {};

// Covers the singular and both sides of the first separator: 999 has none, 1000 is written as
// 1,000, and 1234567 needs two.
TEST_P(DeleteChoiceWordingTest, TheDeleteAllQuestionCountsInThousands) {
  EXPECT_EQ(DeleteChoice::DeleteAllQuestion(GetParam().files), GetParam().question);
}

// The separator goes into both numbers of the progress line, and the stopped line changes from
// "file" to "files" by its count.
TEST(DeleteChoiceTest, TheProgressAndStoppedLinesCountInThousands) {
  EXPECT_EQ(DeleteChoice::DeleteAllProgress(0, 3), "Moving 0 of 3 to the trash");
  EXPECT_EQ(DeleteChoice::DeleteAllProgress(1036, 12345), "Moving 1,036 of 12,345 to the trash");
  EXPECT_EQ(DeleteChoice::DeleteAllStopped(1), "Stopped: 1 file moved to the trash, the rest still offered");
  EXPECT_EQ(DeleteChoice::DeleteAllStopped(1036), "Stopped: 1,036 files moved to the trash, the rest still offered");
}

INSTANTIATE_TEST_SUITE_P(Counts, DeleteChoiceWordingTest,
                         testing::Values(WordingCase{"One", 1, "Move 1 file to the trash?"},
                                         WordingCase{"Hundreds", 999, "Move 999 files to the trash?"},
                                         WordingCase{"AThousand", 1000, "Move 1,000 files to the trash?"},
                                         WordingCase{"Thousands", 1036, "Move 1,036 files to the trash?"},
                                         WordingCase{"Millions", 1234567, "Move 1,234,567 files to the trash?"}),
                         [](const testing::TestParamInfo<WordingCase>& info) { return std::string(info.param.name); });

// No trash can take the files: one question after the deletes, and the
// answer decides.
struct NoTrashCase {
  // A std::string, so that each row owns its name, which is put together from the row's flags.
  std::string name;
  bool same;
  bool all;      // Delete All, else Delete 1 File
  bool forGood;  // the answer to the question about the files no trash takes
};
void PrintTo(const NoTrashCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceNoTrashTest : public testing::TestWithParam<NoTrashCase> {};

// The question about deleting for good comes once, after the attempts, and names each file the
// trash could not take. Its answer decides about them together.
TEST_P(DeleteChoiceNoTrashTest, FilesNoTrashTakesGoForGoodOnlyOnOk) {
  VELTRANE_SKIP_ON_WINDOWS("a trash that cannot take a file is made here by spoiling the data home's trash");
  const NoTrashCase& c = GetParam();
  const DeleteKind& kind = KindNamed(c.same);
  DeleteRun f(kind, 2);
  DataHomeIn home(f.tree);
  // A plain file where the trash folder belongs: the folder can then be neither used nor created,
  // so no file can be moved there.
  f.tree.Add("data/Trash", "no folder");
  DeleteChoice choice(f.module, kind);
  // The answers are used up in order. Delete All first asks about moving to the trash, which is
  // always OK here, and then about deleting for good; Delete 1 File asks only the latter.
  f.messages.answers = c.all ? std::vector<bool>{true, c.forGood} : std::vector<bool>{c.forGood};
  const std::string message = c.all ? choice.DeleteAll(choice.Candidate(), false, f.messages).message
                                    : choice.DeleteOne(choice.Candidate(), false, f.messages);
  // In the order of offering, candidate 2 first, because the checks below expect files[0] at the
  // top of the question and of the message.
  const std::vector<std::string> files =
      c.all ? std::vector<std::string>{f.Candidate(2), f.Candidate(1)} : std::vector<std::string>{f.Candidate(2)};
  ASSERT_EQ(f.messages.shown.size(), c.all ? 2u : 1u);
  const std::string& asked = f.messages.shown.back();
  const std::string head =
      Question(kind, "No trash can take " + std::to_string(files.size()) + (files.size() == 1 ? " file:" : " files:"));
  // The reason behind the colon comes from the system, so the head and the tail are checked and
  // the text between them is left open.
  EXPECT_EQ(asked.rfind(head + "\n" + files[0] + ": no trash can take it: ", 0), 0u) << asked;
  const std::string tail = files.size() == 1 ? "\n\nDelete it for good?" : "\n\nDelete them for good?";
  EXPECT_EQ(asked.substr(asked.size() - tail.size()), tail) << asked;
  for (const std::string& file : files) {
    EXPECT_NE(asked.find(file + ": no trash can take it"), std::string::npos) << file;
    EXPECT_EQ(platform::FileExists(file), !c.forGood) << file;
  }
  // With OK the files are gone and there is nothing to report. With Cancel they are still there,
  // so they are listed like any other delete that failed.
  if (c.forGood) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_EQ(message.rfind("Could not delete:\n" + files[0] + ": no trash can take it: ", 0), 0u) << message;
    for (const std::string& file : files) EXPECT_NE(message.find(file + ": no trash"), std::string::npos) << file;
  }
  // Delete 1 File must not touch the other candidate, whatever the answer was.
  if (!c.all) EXPECT_TRUE(platform::FileExists(f.Candidate(1)));
}

// All eight combinations of kind, button and answer, each with a name made from its three flags,
// which keeps the names unique as googletest requires.
std::vector<NoTrashCase> NoTrashCases() {
  std::vector<NoTrashCase> cases;
  for (const bool same : {true, false})
    for (const bool all : {true, false})
      for (const bool forGood : {true, false})
        cases.push_back({KindName(same) + (all ? "DeleteAll" : "DeleteOne") + (forGood ? "ThenOk" : "ThenCancel"), same,
                         all, forGood});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteChoiceNoTrashTest, testing::ValuesIn(NoTrashCases()),
                         [](const testing::TestParamInfo<NoTrashCase>& info) { return info.param.name; });

// A box that changes the tree while the user reads the question about the
// files no trash takes.
struct ChangingBox : testsupport::RecordingMessageBox<std::string> {
  bool Confirm(const std::string& text, const std::string& title) override {
    // Acts only on the question about deleting for good. The earlier one, whether to move the
    // files to the trash, begins with "Move", so the tree is still unchanged while the trash is
    // tried.
    if (text.rfind("No trash", 0) == 0 && whileAsked) whileAsked();
    return KeptMessageBox::Confirm(text, title);
  }
  // Runs before the answer is given, so the change is in place when the deletes for good start.
  // Left empty, the box behaves like the plain recorder.
  std::function<void()> whileAsked;
};

class DeleteChoiceForGoodTest : public testing::TestWithParam<bool> {};

// Time passes while the question is open, so the dialog's rule has to be checked once more for
// each file before a delete that cannot be undone. Candidate 2 still passes and goes; candidate 1
// does not and is kept, in spite of the OK.
TEST_P(DeleteChoiceForGoodTest, AFileDeletedForGoodIsCheckedAgainFirst) {
  VELTRANE_SKIP_ON_WINDOWS("a trash that cannot take a file is made here by spoiling the data home's trash");
  const DeleteKind& kind = KindNamed(GetParam());
  DeleteRun f(kind, 2);
  DataHomeIn home(f.tree);
  f.tree.Add("data/Trash", "no folder");
  ChangingBox box;
  // Candidate 1 no longer passes the dialog's rule once the question is up.
  const std::string counterpart = f.tree.Path("b/" + f.Stem() + "1.txt");
  // For the same files this changes the bytes of the pair in b/; for the files missing there it
  // creates one. In the second case there is nothing to remove first, and remove then just returns
  // false.
  box.whileAsked = [&] {
    std::filesystem::remove(counterpart);
    f.tree.Add("b/" + f.Stem() + "1.txt", "changed");
  };
  DeleteChoice choice(f.module, kind);
  const std::string message = choice.DeleteAll(choice.Candidate(), false, box).message;
  EXPECT_FALSE(platform::FileExists(f.Candidate(2)));
  EXPECT_TRUE(platform::FileExists(f.Candidate(1)));
  // The reason follows the kind: a file offered as the same is kept because its pair now differs,
  // and a file offered as missing on the other side because a counterpart has appeared.
  const std::string why = kind.folderChange ? "it is no longer the same as " : "its counterpart ";
  EXPECT_EQ(message, "Could not delete:\n" + f.Candidate(1) + ": " + why + counterpart +
                         (kind.folderChange ? ", so its content would be lost" : " exists now"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteChoiceForGoodTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return KindName(info.param); });

}  // namespace
}  // namespace veltrane::forms
