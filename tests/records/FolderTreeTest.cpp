// The folder tree of a real run's output file: the real command line over a
// temporary tree, its output indexed and built into folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordFiles.h"
#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Path.h"
#include "platform/ReadOnlyFile.h"
#include "records/FolderTree.h"

namespace veltrane::records {
namespace {

using platform::NativeSeparators;
using Counts = FolderTree::Counts;

// Gives the tests a chain of tree, output file, index and folders. A test first adds its files to
// tree, then calls Run once, and only then may read index and folders. ExpectNodesHoldTheirRecords
// checks the built tree against the index record by record, so a test need only spell out the
// numbers that are special to it.
class FolderTreeTest : public ::testing::Test {
 protected:
  // Runs veltrane-cli in the tree's root with args, then indexes its output.
  void Run(const std::vector<std::string>& args) {
    // The caller's arguments come last, behind the options that every run shares.
    std::vector<std::string> all{"-q", "-o", tree.Path("out.txt")};
    all.insert(all.end(), args.begin(), args.end());
    const testsupport::ProgramResult result = testsupport::RunProgram(VELTRANE_CLI_PATH, all, tree.Root());
    // 1 is accepted like 0, since a run that finds differences ends with it; anything higher is a
    // failure, and its error text is shown.
    ASSERT_LE(result.exitStatus, 1) << result.err;
    ASSERT_TRUE(file.Open(tree.Path("out.txt")).ok());
    // The index takes the file when it is made, so it is held by pointer and made only once the
    // file is open.
    index = std::make_unique<RecordIndex>(file);
    // reachedEnd must be true, or the folders would be built from a part of the records.
    ASSERT_TRUE(index->Update().reachedEnd);
    ASSERT_TRUE(FolderTree::Build(*index, folders).ok());
  }

  // Takes the path with forward slashes and with the closing one, as in "A/sub/", and turns it
  // into the platform's form.
  const FolderTree::Node& Named(std::string_view path) {
    const FolderTree::NodeIndex node = folders.Find(NativeSeparators(path));
    EXPECT_NE(node, FolderTree::kNoNode) << path;
    // A path that is not found has already failed the test above. The root stands in for it, so
    // that At gets a valid index and the caller a valid reference.
    return folders.At(node == FolderTree::kNoNode ? FolderTree::kRoot : node);
  }

  // Every node's records are those whose file 1 path starts with its
  // path, and its counts count them.
  void ExpectNodesHoldTheirRecords() {
    ASSERT_EQ(folders.RecordCount(), index->Count());
    // Goes through every node and, for each, every record: a slow but independent count that does
    // not rely on how the tree was built.
    for (std::size_t node = 0; node < folders.NodeCount(); ++node) {
      const FolderTree::Node& folder = folders.At(static_cast<FolderTree::NodeIndex>(node));
      Counts counted;
      for (std::size_t record = 0; record < index->Count(); ++record) {
        std::string path1, path2;
        ASSERT_TRUE(index->ReadPaths(record, path1, path2).ok());
        // A prefix test is enough because a folder's path ends in a separator: "A/sub/" does not
        // take in a file of "A/subway/". A root with an empty path takes in every record.
        const bool inside = path1.compare(0, folder.path.size(), folder.path) == 0;
        EXPECT_EQ(folders.Contains(static_cast<FolderTree::NodeIndex>(node), record), inside)
            << folder.path << " and " << path1;
        // Adds the record to the tally of its kind. Records of subfolders are counted too, as
        // their paths begin with the same prefix.
        if (inside) CountRecord(index->KindOf(record), counted);
      }
      EXPECT_EQ(folder.counts, counted) << folder.path;
      for (const FolderTree::NodeIndex child : folder.children) {
        // The links must agree in both directions, and the child's path must be made up of the
        // parent's: "A/" and "sub" and a separator give "A/sub/".
        EXPECT_EQ(folders.At(child).parent, node);
        EXPECT_EQ(folders.At(child).path, folder.path + folders.At(child).name + platform::kSeparator);
      }
    }
  }

  // Members are destroyed from the last to the first: the folders and the index go before the file
  // the index was made with, and the temporary tree goes last. Keep this order.
  testsupport::TempTree tree;
  platform::ReadOnlyFile file;
  std::unique_ptr<RecordIndex> index;
  FolderTree folders;
};

TEST_F(FolderTreeTest, CountsAFolderRunByFolderWithItsSubfolders) {
  tree.Add({{"A/same.txt", "s\n"},
            {"B/same.txt", "s\n"},
            {"A/sub/diff.txt", "1\n"},
            {"B/sub/diff.txt", "2\n"},
            {"A/sub/deep/only1.txt", "x\n"},
            {"B/sub/deep/", ""},
            {"B/sub/new2.txt", "n\n"},
            {"A/other/s1.txt", "1\n"},
            {"B/other/s1.txt", "1\n"},
            {"A/other/s2.txt", "2\n"},
            {"B/other/s2.txt", "2\n"},
            {"A/name with blanks/x.txt", "1\n"},
            {"B/name with blanks/x.txt", "2\n"}});
  Run({"-r", "-N", "A", "B"});

  const FolderTree::Node& root = folders.Root();
  EXPECT_EQ(root.path, NativeSeparators("A/"));
  // The root has its whole path as its name, separator included, while the nodes below carry the
  // bare folder name, such as "sub".
  EXPECT_EQ(root.name, root.path);
  EXPECT_EQ(root.parent, FolderTree::kNoNode);
  // Different are sub/diff.txt and the x.txt in "name with blanks"; one-sided are only1.txt and
  // new2.txt; same are same.txt, s1.txt and s2.txt.
  EXPECT_EQ(root.counts, (Counts{.different = 2, .oneSided = 2, .same = 3}));
  // own leaves the subfolders out, so only same.txt remains.
  EXPECT_EQ(root.own, (Counts{.same = 1}));
  std::vector<std::string> names;
  for (const FolderTree::NodeIndex child : root.children) names.push_back(folders.At(child).name);
  // The children are expected in the order of their names, not in the order in which the files
  // were added above.
  EXPECT_EQ(names, (std::vector<std::string>{"name with blanks", "other", "sub"}));

  const FolderTree::Node& sub = Named("A/sub/");
  // Takes in only1.txt from deep/ as well, hence two one-sided; the folder's own count in the next
  // line has one.
  EXPECT_EQ(sub.counts, (Counts{.different = 1, .oneSided = 2}));
  EXPECT_EQ(sub.own, (Counts{.different = 1, .oneSided = 1}));  // new2.txt, only in B, lies in A's sub/
  EXPECT_EQ(Named("A/sub/deep/").counts, (Counts{.oneSided = 1}));
  EXPECT_EQ(Named("A/other/").counts, (Counts{.same = 2}));
  // Same pairs alone do not make a folder count as different.
  EXPECT_FALSE(Named("A/other/").counts.AnyDifference());
  EXPECT_EQ(Named("A/name with blanks/").counts, (Counts{.different = 1}));
  // The second place gets no node of its own: its files are filed under the matching folder of the
  // first.
  EXPECT_EQ(folders.Find("B/"), FolderTree::kNoNode);
  ExpectNodesHoldTheirRecords();
}

TEST_F(FolderTreeTest, AbsolutePlacesRootTheTreeAtTheFirstPlace) {
  tree.Add({{"A/x/1.txt", "1\n"}, {"B/x/1.txt", "2\n"}, {"A/y/2.txt", "2\n"}, {"B/y/2.txt", "2\n"}});
  Run({"-r", tree.Path("A/"), tree.Path("B/")});
  EXPECT_EQ(folders.Root().path, tree.Path("A/"));
  // The root, x and y. The folders above the given place, which are part of its absolute path, get
  // no nodes.
  EXPECT_EQ(folders.NodeCount(), 3u);
  EXPECT_EQ(folders.Root().counts, (Counts{.different = 1, .same = 1}));
  ExpectNodesHoldTheirRecords();
}

TEST_F(FolderTreeTest, APairRunInTheCurrentFolderLiesInTheTopFolder) {
  tree.Add({{"one.txt", "1\n"}, {"two.txt", "2\n"}});
  Run({"one.txt", "two.txt"});
  EXPECT_EQ(folders.NodeCount(), 1u);
  // A bare file name has no folder part, so the root's path is empty and the single record lies in
  // the root itself.
  EXPECT_EQ(folders.Root().path, "");
  EXPECT_EQ(folders.Root().counts, (Counts{.different = 1}));
  EXPECT_TRUE(folders.Contains(FolderTree::kRoot, 0));
}

TEST_F(FolderTreeTest, BuiltInStepsIsBuiltWhole) {
  for (int i = 0; i < 30; ++i) {
    // For i = 7 this is "d3/e1/f7". The 30 files fall into 4 outer folders with 3 inner ones each,
    // so with the root there are 17 nodes, and the files of one folder are spread over several
    // steps.
    const std::string name = "d" + std::to_string(i % 4) + "/e" + std::to_string(i % 3) + "/f" + std::to_string(i);
    tree.Add({{"A/" + name, "x\n"}, {"B/" + name, i % 5 == 0 ? "y\n" : "x\n"}});
  }
  Run({"-r", "A", "B"});
  FolderTree::Builder builder;
  // With 30 records the steps are 0 to 7, 7 to 14, and so on up to 28 to 30; min keeps the last
  // one from running past the end.
  for (std::size_t from = 0; from < index->Count(); from += 7)
    ASSERT_TRUE(builder.Add(*index, from, std::min(from + 7, index->Count())).ok());
  EXPECT_EQ(builder.Added(), index->Count());
  const FolderTree stepped = builder.Finish();
  // Must hold before the loop, which uses the node numbers of one tree to read the other.
  ASSERT_EQ(stepped.NodeCount(), folders.NodeCount());
  for (std::size_t i = 0; i < folders.NodeCount(); ++i) {
    const auto node = static_cast<FolderTree::NodeIndex>(i);
    EXPECT_EQ(stepped.At(node).path, folders.At(node).path);
    EXPECT_EQ(stepped.At(node).counts, folders.At(node).counts);
    // Children are compared as node numbers, so both ways of building must also number the nodes
    // alike.
    EXPECT_EQ(stepped.At(node).children, folders.At(node).children);
  }
  for (std::size_t r = 0; r < index->Count(); ++r) EXPECT_EQ(stepped.FolderOf(r), folders.FolderOf(r));
  // Checks the tree that Build made. The comparisons above carry the result over to the stepped
  // one.
  ExpectNodesHoldTheirRecords();
}

TEST(FolderTreeOfNothing, AnEmptyFileGivesTheTopFolderAlone) {
  testsupport::TempTree tree;
  recordtest::WriteBytes(tree.Path("empty.txt"), "");
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(tree.Path("empty.txt")).ok());
  RecordIndex index(file);
  // There is nothing to index, yet Build must succeed and give a root, so callers can use Root()
  // without asking first.
  index.Update();
  FolderTree folders;
  ASSERT_TRUE(FolderTree::Build(index, folders).ok());
  EXPECT_EQ(folders.NodeCount(), 1u);
  EXPECT_EQ(folders.Root().counts.Total(), 0u);
  EXPECT_EQ(folders.RecordCount(), 0u);
}

TEST(FolderTreeOfPatches, AnAddedFileOfAnotherProgramsDiffLiesInFile2sFolder) {
  testsupport::TempTree tree;
  // Two records: a changed file in src, and a new file in doc whose first side is /dev/null and
  // names no folder. The second is therefore filed by the path of its other side, "b/doc/".
  recordtest::WriteBytes(tree.Path("git.diff"),
                         "diff --git a/src/x.c b/src/x.c\n--- a/src/x.c\n+++ b/src/x.c\n@@ -1 +1 @@\n-a\n+b\n"
                         "diff --git a/doc/new.txt b/doc/new.txt\nnew file mode 100644\n--- /dev/null\n"
                         "+++ b/doc/new.txt\n@@ -0,0 +1 @@\n+n\n");
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(tree.Path("git.diff")).ok());
  RecordIndex index(file);
  index.Update();
  FolderTree folders;
  ASSERT_TRUE(FolderTree::Build(index, folders).ok());
  ASSERT_EQ(index.Count(), 2u);
  // Looked up with forward slashes and without NativeSeparators, as the patch itself writes its
  // paths.
  const FolderTree::NodeIndex doc = folders.Find("b/doc/");
  ASSERT_NE(doc, FolderTree::kNoNode);
  EXPECT_TRUE(folders.Contains(doc, 1));
  EXPECT_TRUE(folders.Contains(folders.Find("a/src/"), 0));
  EXPECT_EQ(folders.Root().path, "");
  // The added file counts as different, not as one-sided.
  EXPECT_EQ(folders.Root().counts, (Counts{.different = 2}));
}

}  // namespace
}  // namespace veltrane::records
