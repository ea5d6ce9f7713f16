// The window program's command line: the places it fills in and --compare.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TempTree.h"
#include "forms/WindowArguments.h"
#include "platform/Path.h"

namespace veltrane::forms {
namespace {

struct ArgumentsCase {
  const char* name;
  // Without the program's own name: an empty list stands for a start with no arguments.
  std::vector<std::string> arguments;
  // Empty in the cases with a problem, even where a good place came before the bad argument.
  std::vector<std::string> places;
  bool compare;
  bool help;
  std::string problem;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

class WindowArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

// The four fields are compared in each case, so a problem case also shows that the places read so
// far are dropped: "a", "--sub" leaves none.
TEST_P(WindowArgumentsTest, ReadsPlacesAndOptions) {
  const ArgumentsCase& c = GetParam();
  // Parsing looks at the disk, as the folder test below shows, so names such as "a" or "old.txt"
  // must not be folders where the tests run, or they would gain a separator.
  const WindowArguments parsed = ParseWindowArguments(c.arguments);
  EXPECT_EQ(parsed.places, c.places);
  EXPECT_EQ(parsed.compare, c.compare);
  EXPECT_EQ(parsed.help, c.help);
  EXPECT_EQ(parsed.problem, c.problem);
}

// "--" itself is dropped and turns what follows into places, so "--compare" after it is a name and
// compare stays false. The third place is the one the problem names.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowArgumentsTest,
    testing::Values(ArgumentsCase{"Nothing", {}, {}, false, false, ""},
                    ArgumentsCase{"TwoPlaces", {"old.txt", "new.txt"}, {"old.txt", "new.txt"}, false, false, ""},
                    ArgumentsCase{"OnePlace", {"old.txt"}, {"old.txt"}, false, false, ""},
                    ArgumentsCase{"CompareAnywhere", {"a", "--compare", "b"}, {"a", "b"}, true, false, ""},
                    ArgumentsCase{"Help", {"--help"}, {}, false, true, ""},
                    ArgumentsCase{
                        "DashesEndTheOptions", {"--", "--compare", "-x"}, {"--compare", "-x"}, false, false, ""},
                    ArgumentsCase{"ALoneDashIsAPlace", {"-"}, {"-"}, false, false, ""},
                    ArgumentsCase{"UnknownOption", {"a", "--sub"}, {}, false, false, "unknown option --sub"},
                    ArgumentsCase{"ThreePlaces", {"a", "b", "c"}, {}, false, false, "more than two places: c"}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

// The separator is added by what is on disk, not by how the name looks: "old" gains one because it
// is an existing folder, while "missing" stays as typed.
TEST(WindowArgumentsFolderTest, AFolderGetsItsSeparatorAFileDoesNot) {
  testsupport::TempTree tree;
  // Adding the file makes the folder "old" as well, which the first argument then names without a
  // separator.
  tree.Add("old/a.txt", "x");
  const WindowArguments parsed = ParseWindowArguments({tree.Path("old"), tree.Path("old/a.txt")});
  EXPECT_EQ(parsed.places, (std::vector<std::string>{tree.Path("old") + platform::kSeparator, tree.Path("old/a.txt")}));
  // Already with its separator, or not there at all: as given.
  EXPECT_EQ(ParseWindowArguments({tree.Path("old/"), tree.Path("missing")}).places,
            (std::vector<std::string>{tree.Path("old/"), tree.Path("missing")}));
}

}  // namespace
}  // namespace veltrane::forms
