/*
 * Checks wildcard matching on its own and then the folder listing that uses search paths with
 * wildcards. ListAll drives FindEntry the way a walk does: the first call opens the handle on the
 * search path, later calls continue from it, and an empty result ends the loop. The kind mask
 * decides which entries come back, so one tree is listed several times with different masks. The
 * last test calls FindEntry directly to pin down the state of the handle after a failure and at
 * the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "PosixOnWindows.h"
#include "TempTree.h"
#include "compare/Walk.h"
#include "platform/Directory.h"

namespace veltrane::compare {
namespace {

using testsupport::TempTree;

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class PatternTest : public testing::TestWithParam<PatternCase> {};

// Where the file system ignores the case of names, so do wildcards.
#if defined(_WIN32)
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

// A final ".*" also matches a name without any dot, so "*.*" takes README and "x.*" takes "x".
// Elsewhere the dot is literal: "*.txt" refuses "atxt". A "?" needs exactly one character, so
// "a?c" refuses "ac".
TEST_P(PatternTest, Matches) {
  EXPECT_EQ(platform::MatchesPattern(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternTest,
                         testing::Values(PatternCase{"*.*", "README", true}, PatternCase{"*.*", "a.b.c", true},
                                         PatternCase{"*.*", ".hidden", true}, PatternCase{"*.txt", "a.txt", true},
                                         PatternCase{"*.txt", "a.TXT", kNamesIgnoreCase},
                                         PatternCase{"*.TXT", "a.txt", kNamesIgnoreCase},
                                         PatternCase{"*.txt", "atxt", false}, PatternCase{"a?c", "abc", true},
                                         PatternCase{"a?c", "ac", false}, PatternCase{"a*.*", "abc", true},
                                         PatternCase{"*.c", "x.cpp", false}, PatternCase{"*a*b", "xaab", true},
                                         PatternCase{"*", "", true}, PatternCase{"x.*", "x", true},
                                         PatternCase{"x.*", "y", false}),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                           // "*.txt" on "a.TXT" is named StarDottxt_On_aDotTXT.
                           const auto spelled = [](std::string_view text) {
                             // Test names may hold only letters, digits and underscores, so the
                             // wildcard signs and dots have to be written as words.
                             std::string out;
                             for (const char c : text) {
                               if (c == '*')
                                 out += "Star";
                               else if (c == '?')
                                 out += "Any";
                               else if (c == '.')
                                 out += "Dot";
                               else
                                 out += c;
                             }
                             // The empty name matched against "*" reads Star_On_Empty.
                             return out.empty() ? std::string("Empty") : out;
                           };
                           return spelled(info.param.pattern) + "_On_" + spelled(info.param.name);
                         });

// A failed open and the end of the list both give an empty entry, so a missing folder yields an
// empty list.
std::vector<std::pair<std::string, int>> ListAll(const std::string& searchPath, int mask) {
  std::vector<std::pair<std::string, int>> found;
  FindHandle handle;
  for (;;) {
    const auto entry = FindEntry(searchPath, handle, mask);
    if (!entry) break;
    found.emplace_back(entry->name, entry->kind);
  }
  return found;
}

TEST(FindEntry, ListsSortedAndClassifies) {
  VELTRANE_SKIP_ON_WINDOWS("needs a FIFO and symbolic links, which Windows lacks or grants only with a privilege");
  TempTree tree;
  tree.Add({{"b.txt", ""}, {"a.txt", ""}, {"C.txt", ""}, {"sub/", ""}, {"sub/x", ""}});
  ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  // The link targets are relative and resolve from the folder of the link. This one points at
  // nothing.
  ASSERT_EQ(::symlink("nowhere", tree.Path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", tree.Path("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("sub", tree.Path("linkdir").c_str()), 0);

  const auto all = ListAll(tree.Root() + "*.*", ArchiveFile | SubFolder | DotFolder | PlainFile);
  // Names sort by byte value, so "C.txt" comes before "a.txt". A link to a file counts as an
  // archive file, but a link to a folder is a plain file and not a subfolder, like the FIFO and
  // the dangling link. The file inside sub is absent, because a listing does not descend.
  const std::vector<std::pair<std::string, int>> expected = {
      {".", DotFolder},       {"..", DotFolder},       {"C.txt", ArchiveFile}, {"a.txt", ArchiveFile},
      {"b.txt", ArchiveFile}, {"dangling", PlainFile}, {"fifo", PlainFile},    {"link.txt", ArchiveFile},
      {"linkdir", PlainFile}, {"sub", SubFolder}};
  EXPECT_EQ(all, expected);

  const auto files = ListAll(tree.Root() + "*.txt", ArchiveFile);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].first, "C.txt");
  // The dot folders have a kind of their own, so asking for subfolders leaves them out, and
  // linkdir too.
  EXPECT_EQ(ListAll(tree.Root() + "*.*", SubFolder), (std::vector<std::pair<std::string, int>>{{"sub", SubFolder}}));
}

TEST(FindEntry, LiteralPathAndFailures) {
  TempTree tree;
  tree.Add("one.txt", "x");
  // A search path without wildcards finds just the entry it names.
  EXPECT_EQ(ListAll(tree.Path("one.txt"), ArchiveFile).size(), 1u);
  EXPECT_TRUE(ListAll(tree.Path("missing.txt"), ArchiveFile).empty());
  EXPECT_TRUE(ListAll(tree.Path("nofolder/*.*"), ArchiveFile).empty());
  // A file used as a folder gives an empty list, as a missing folder does.
  EXPECT_TRUE(ListAll(tree.Path("one.txt/*.*"), ArchiveFile).empty());

  FindHandle handle;
  EXPECT_FALSE(FindEntry(tree.Path("missing/*.*"), handle, ArchiveFile));
  // The failed search leaves the handle closed, so the next call can open it on another path.
  EXPECT_FALSE(handle.IsOpen());
  const auto one = FindEntry(tree.Path("one.txt"), handle, ArchiveFile);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->name, "one.txt");
  // With the handle open the search path plays no part; the call continues the old search, which
  // has no second entry.
  EXPECT_FALSE(FindEntry("ignored", handle, ArchiveFile));
  EXPECT_TRUE(handle.IsOpen());  // the caller closes it
}

}  // namespace
}  // namespace veltrane::compare
