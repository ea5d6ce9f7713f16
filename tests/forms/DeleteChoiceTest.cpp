// The delete dialogs' decisions without a dialog: the candidates of a real
// run in report order, the side "Folder Change" chooses, the buttons each
// action leaves, the names kept with the status line's text, and the
// message that lists refused deletes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CacheHome.h"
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
  DeleteRun(const DeleteKind& kind, int count) : kind(kind) {
    tree.Add({{"a/d.txt", "1"}, {"b/d.txt", "2"}, {"a/o.txt", "o"}});
    tree.Add("b/o.txt", kind.folderChange ? "o2" : "o");  // the same pair is no candidate here
    for (int i = 1; i <= count; ++i) {
      const std::string name = Stem() + std::to_string(i) + ".txt";
      tree.Add("a/" + name, name);
      if (kind.folderChange) tree.Add("b/" + name, name);
    }
    run.Run(tree.Path("a/"), tree.Path("b/"), tree.Path("out.txt"));
  }
  std::string Stem() const { return kind.folderChange ? "s" : "m"; }
  // Candidate i on side ("a/" or "b/").
  std::string Candidate(int i, const std::string& side = "a/") const {
    return tree.Path(side + Stem() + std::to_string(i) + ".txt");
  }

  const DeleteKind& kind;
  testsupport::CacheHome cache;  // the report copy goes there
  TempTree tree;
  Module1 module;
  compare::FollowUpRun run{module.RunState};
};

const DeleteKind& KindNamed(bool same) { return same ? kDeleteSame : kDeleteNonExist; }
std::string KindName(bool same) { return same ? "DeleteSame" : "DeleteNonExist"; }

TEST(DeleteChoiceTest, OffersTheCandidatesNewestFirstAndWritesTheReportCopy) {
  for (const bool same : {true, false}) {
    SCOPED_TRACE(KindName(same));
    DeleteRun f(KindNamed(same), 2);
    DeleteChoice choice(f.module, KindNamed(same));
    EXPECT_EQ(testsupport::ReadFile(f.cache.ScratchPath("delete.txt")), f.module.RunState.Report.Text() + "\r\n");
    EXPECT_EQ(choice.Box(), f.Candidate(2));
    EXPECT_EQ(choice.Next(), f.Candidate(1));
    EXPECT_EQ(choice.Next(), "");
    EXPECT_TRUE(choice.AtEnd());
    EXPECT_EQ(choice.Box(), KindNamed(same).endOfList);
    EXPECT_TRUE(choice.ActionsEnabled());  // Next alone changes no button
  }
}

TEST(DeleteChoiceTest, FolderChangeTurnsToTheOtherSideFromTheTopAndStaysForTheNextOpening) {
  DeleteRun f(kDeleteSame, 2);
  {
    DeleteChoice choice(f.module, kDeleteSame);
    choice.Skip();
    choice.FolderChange();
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
  g.module.SecondSide = 1;
  EXPECT_EQ(DeleteChoice(g.module, kDeleteNonExist).Box(), g.Candidate(1));
}

// One line of the buttons' table: after the opening with candidates
// candidates, the action (or none), what the buttons are.
struct ButtonCase {
  const char* name;
  bool same;  // Delete Same Files, else Delete Non Exist Files
  int candidates;
  std::function<void(DeleteChoice&)> action;
  bool actionsEnabled;
  bool folderChangeEnabled;
  bool atEnd;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class DeleteChoiceButtonsTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(DeleteChoiceButtonsTest, EachActionLeavesItsButtons) {
  const ButtonCase& c = GetParam();
  DeleteRun f(KindNamed(c.same), c.candidates);
  DeleteChoice choice(f.module, KindNamed(c.same));
  if (c.action) c.action(choice);
  EXPECT_EQ(choice.ActionsEnabled(), c.actionsEnabled);
  EXPECT_EQ(choice.FolderChangeEnabled(), c.folderChangeEnabled);
  EXPECT_EQ(choice.AtEnd(), c.atEnd);
}

const auto kDeleteOne = [](DeleteChoice& c) { c.DeleteOne(c.Candidate(), false); };
const auto kDeleteAll = [](DeleteChoice& c) { c.DeleteAll(c.Candidate(), false); };
const auto kSkip = [](DeleteChoice& c) { c.Skip(); };
const auto kFolderChange = [](DeleteChoice& c) { c.FolderChange(); };
const auto kSkipThenFolderChange = [](DeleteChoice& c) {
  c.Skip();
  c.FolderChange();
};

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
    add("OpeningWithoutACandidate", 0, nullptr, false, true, true);
    add("DeleteOneNextFound", 2, kDeleteOne, true, true, false);
    add("DeleteOneNoNext", 1, kDeleteOne, false, false, true);
    add("DeleteAll", 2, kDeleteAll, false, false, true);
    add("SkipNextFound", 2, kSkip, true, true, false);
    add("SkipNoNext", 1, kSkip, false, false, true);
    if (!same) continue;
    add("FolderChangeACandidate", 1, kFolderChange, true, true, false);
    add("FolderChangeNoCandidate", 0, kFolderChange, false, true, true);
    add("FolderChangeAfterTheEndOffersAgain", 1, kSkipThenFolderChange, true, false, false);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteChoiceButtonsTest, testing::ValuesIn(ButtonCases()),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

class DeleteChoiceNamesTest : public testing::TestWithParam<bool> {};

TEST_P(DeleteChoiceNamesTest, DeleteOneTakesTheBoxsNameAndSaysWhyANameIsKept) {
  DeleteRun f(KindNamed(GetParam()), 3);
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string typed = f.tree.Path("a/d.txt");
  EXPECT_EQ(choice.DeleteOne(typed, false), "");
  EXPECT_TRUE(platform::FileExists(typed));
  EXPECT_TRUE(platform::FileExists(f.Candidate(3)));
  EXPECT_EQ(choice.Status().Text(), "Kept " + typed + ": it is not one of the files this dialog offers");
  EXPECT_EQ(choice.Box(), f.Candidate(2));
  // An emptied box deletes nothing and says nothing.
  choice.DeleteOne("", false);
  EXPECT_TRUE(choice.Status().Empty());
  EXPECT_EQ(choice.Status().Text(), "");
  EXPECT_TRUE(platform::FileExists(f.Candidate(2)));
  // The name offered goes.
  choice.DeleteOne(choice.Candidate(), false);
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
  EXPECT_TRUE(choice.AtEnd());
}

TEST_P(DeleteChoiceNamesTest, DeleteAllKeepsATypedNameAndTakesEveryCandidateAfterIt) {
  DeleteRun f(KindNamed(GetParam()), 3);
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string typed = f.tree.Path("a/d.txt");
  EXPECT_EQ(choice.DeleteAll(typed, false), "");
  EXPECT_TRUE(platform::FileExists(typed));
  EXPECT_TRUE(platform::FileExists(f.Candidate(3)));  // typed over, so never deleted
  EXPECT_FALSE(platform::FileExists(f.Candidate(2)));
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
  EXPECT_EQ(choice.Status().name, typed);
  // A later action clears the line.
  choice.Skip();
  EXPECT_TRUE(choice.Status().Empty());
}

TEST_P(DeleteChoiceNamesTest, RefusedDeletesAreListedInOneMessage) {
  DeleteRun f(KindNamed(GetParam()), 2);
  const std::string refused = f.Candidate(2);
  platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::Delete && path == refused ? EACCES : 0;
  });
  DeleteChoice choice(f.module, KindNamed(GetParam()));
  const std::string message = choice.DeleteAll(choice.Candidate(), false);
  platform::SetFaultHook(nullptr);
  EXPECT_EQ(message.rfind("Could not delete:\n" + refused + ": ", 0), 0u) << message;
  EXPECT_TRUE(platform::FileExists(refused));
  EXPECT_FALSE(platform::FileExists(f.Candidate(1)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteChoiceNamesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return KindName(info.param); });

}  // namespace
}  // namespace veltrane::forms
