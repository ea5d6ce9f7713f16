// What a drop shows in a path box, and what it keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TempTree.h"
#include "forms/DropRule.h"
#include "platform/Path.h"

namespace veltrane::forms {
namespace {

using testsupport::TempTree;

// In the tree: tools/view.exe (a file), old/ (a folder); "@x" is the tree's x.
struct DropCase {
  const char* name;
  std::string dropped;
  std::string pathBox;    // what a path box shows ("+" a separator)
  std::string addBox;     // what the configuration's Add/Remove box shows
  std::string viewerBox;  // what its viewer box shows
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class DropRuleTest : public testing::TestWithParam<DropCase> {
 protected:
  void SetUp() override { tree_.Add({{"tools/view.exe", "x"}, {"old/", ""}}); }
  std::string Resolve(std::string text) const {
    if (text.empty()) return text;
    const bool blank = text[0] == ' ';
    if (blank) text.erase(0, 1);
    if (!text.empty() && text[0] == '@') text = tree_.Path(text.substr(1));
    if (!text.empty() && text.back() == '+') text.back() = platform::kSeparator;
    return (blank ? " " : "") + text;
  }
  TempTree tree_;
};

TEST_P(DropRuleTest, ShowsWhatTheBoxTakes) {
  const DropCase& c = GetParam();
  const std::string dropped = Resolve(c.dropped);
  EXPECT_EQ(PathBoxAfterDrop(dropped), Resolve(c.pathBox));
  EXPECT_EQ(ConfigBoxAfterDrop(0, dropped), Resolve(c.addBox));
  EXPECT_EQ(ConfigBoxAfterDrop(1, dropped), Resolve(c.viewerBox));
}

INSTANTIATE_TEST_SUITE_P(Cases, DropRuleTest,
                         testing::Values(DropCase{"FileStaysAsDropped", "@tools/view.exe", "@tools/view.exe",
                                                  " view.exe", " @tools/view.exe"},
                                         DropCase{"FolderGetsTheSeparator", "@old", "@old+", "", ""},
                                         DropCase{"NothingThereIsTakenForAFolder", "@gone", "@gone+", "", ""},
                                         DropCase{"FolderWithItsSeparatorGetsAnother", "@old/", "@old/+", "", ""}),
                         [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(DropOnPathBoxTest, KeepsThePathAsDroppedAtTheBoxIndex) {
  TempTree tree;
  tree.Add({{"old/", ""}, {"a.txt", "a"}});
  Module1 module;
  EXPECT_EQ(DropOnPathBox(module, 1, tree.Path("old")), tree.Path("old") + platform::kSeparator);
  EXPECT_EQ(DropOnPathBox(module, 2, tree.Path("a.txt")), tree.Path("a.txt"));
  EXPECT_EQ(module.DroppedPaths[0], "");
  EXPECT_EQ(module.DroppedPaths[1], tree.Path("old"));
  EXPECT_EQ(module.DroppedPaths[2], tree.Path("a.txt"));
  EXPECT_EQ(module.DroppedPaths[3], "");
}

}  // namespace
}  // namespace veltrane::forms
