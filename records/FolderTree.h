#pragma once
// The records of an output file as a tree of the folders they lie in, each
// folder with the count of its records by result, its subfolders' included:
// for showing where the differences of a folder run are, and for showing
// the records of one folder alone.
//
// A record lies in the folder of its file 1 path, as its header writes it
// (the part up to the last separator): a folder run names file 1 in the
// first place for every pair, one-sided ones too (a file only in the
// second place is "File1 Open Err." with the path it would have in the
// first), so the tree is the first place's. Only where there is no file 1
// path does file 2's decide: another program's diff of an added file
// ("--- /dev/null"), or a record whose header names no first path. A record
// with no path at all (text of another kind) lies in the top folder "".
//
// Folders are as the records write them: their full path up to and with the
// last separator ("A/sub/", "/home/me/A/sub/", "C:\A\sub\" on Windows, where
// '/' separates as well), the names between separators as they are. The
// tree starts at the deepest folder that holds every record (the top folder
// "" when records have no common folder), so a run of "A/" against "B/"
// gives a tree whose root is "A/".
//
// Built in one pass over the index (RecordIndex::ForEachPaths, which reads
// the headers in large blocks): per record one look for the last separator
// and one compare with the previous record's folder (the walk writes a
// folder's records together), a hash look-up only where the folder changes;
// a heap string per folder, none per record. 2,000,000 records of 200
// folders, the folder changing at every record (bench/gen_records.py):
// 130 ms here, 70 ms of it ForEachPaths reading the paths; so a window
// builds it in steps (Builder) between its events. bench/viewer_bench.sh,
// docs/PERFORMANCE.md.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "records/RecordIndex.h"

namespace veltrane::records {

class FolderTree {
 public:
  // Records by what they say of their pair.
  struct Counts {
    std::uint64_t different = 0;  // "Different", and another program's diff of a pair
    std::uint64_t oneSided = 0;   // an open error: a file only in one place (or there, but unreadable)
    std::uint64_t same = 0;       // "Same"
    std::uint64_t other = 0;      // text that is no record of a pair
    std::uint64_t Total() const { return different + oneSided + same + other; }
    // Whether something here differs: what a tree shows open.
    bool AnyDifference() const { return different + oneSided > 0; }
    void Add(const Counts& more);
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  using NodeIndex = std::uint32_t;
  static constexpr NodeIndex kNoNode = UINT32_MAX;

  struct Node {
    std::string name;  // the folder's own name without separator; for the root its whole path
    std::string path;  // as the records write it, with its last separator; "" for the top folder
    NodeIndex parent = kNoNode;
    std::vector<NodeIndex> children;  // by name, in byte order
    Counts counts;                    // records here and in every folder below
    Counts own;                       // records here, not below
    // The nodes below this one are [index + 1, subtreeEnd): nodes are kept
    // in the order of a walk of the tree, each before its children.
    NodeIndex subtreeEnd = 0;
  };

  FolderTree();
  ~FolderTree();
  FolderTree(FolderTree&&) noexcept;
  FolderTree& operator=(FolderTree&&) noexcept;

  // The tree of records [0, index.Count()). A read error of the index's
  // file ends the pass: the tree then holds the records before it.
  static platform::Status Build(const RecordIndex& index, FolderTree& tree);

  // The same in steps, for a window that stays responsive: Add records
  // [from, to) in order (from where the last step ended), then Finish.
  class Builder {
   public:
    Builder();
    ~Builder();
    platform::Status Add(const RecordIndex& index, std::size_t from, std::size_t to);
    std::size_t Added() const;
    FolderTree Finish();

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  static constexpr NodeIndex kRoot = 0;
  // Nodes [0, NodeCount()), the root first; an empty tree (no records) has
  // the root alone, the top folder "".
  std::size_t NodeCount() const { return nodes_.size(); }
  const Node& At(NodeIndex node) const { return nodes_[node]; }
  const Node& Root() const { return nodes_[kRoot]; }

  // Records the tree was built of.
  std::size_t RecordCount() const { return folderOf_.size(); }
  // The folder a record lies in.
  NodeIndex FolderOf(std::size_t record) const { return folderOf_[record]; }
  // Whether a record lies in the folder or in a folder below it.
  bool Contains(NodeIndex folder, std::size_t record) const {
    const NodeIndex at = folderOf_[record];
    return at >= folder && at < nodes_[folder].subtreeEnd;
  }
  // The node of a folder path as the records write it (with its last
  // separator), kNoNode when no record lies in or below it.
  NodeIndex Find(std::string_view folderPath) const;

 private:
  std::vector<Node> nodes_;
  std::vector<NodeIndex> folderOf_;
};

// What a record of this kind counts as.
void CountRecord(RecordKind kind, FolderTree::Counts& counts);

}  // namespace veltrane::records
