/*
 * Gathers records into folders as they come, then lays the folders out as one array in pre-order,
 * so that a subtree is a range of indices. Adding gives each folder a provisional number in the
 * order it is first met and notes that number for the record. Finishing sorts siblings by name,
 * drops the chain of single empty folders at the top, renumbers what is left and sums the counts
 * upwards. The builder's state lives on between calls of Add, whose ranges must follow one another
 * from record 0, since a record's number is its position in folderOf.
 */
#include "records/FolderTree.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/Path.h"

namespace veltrane::records {

void FolderTree::Counts::Add(const Counts& more) {
  different += more.different;
  oneSided += more.oneSided;
  same += more.same;
  other += more.other;
}

// An open error on either side counts as one-sided, and another program's patch as a difference.
// No kind adds to two counts, so Total() is the number of records counted.
void CountRecord(RecordKind kind, FolderTree::Counts& counts) {
  switch (kind) {
    case RecordKind::Same:
      ++counts.same;
      break;
    case RecordKind::Different:
    case RecordKind::Patch:
      ++counts.different;
      break;
    case RecordKind::File1OpenError:
    case RecordKind::File2OpenError:
      ++counts.oneSided;
      break;
    case RecordKind::Other:
      ++counts.other;
      break;
  }
}

namespace {

// The folder that holds folder ("a/b/" in "a/b/c/"); "" above the first.
std::string_view ParentFolder(std::string_view folder) {
  // The separator goes first: with it, FolderPart would give the folder itself back and NodeFor
  // would never reach the top.
  if (folder.empty()) return folder;
  folder.remove_suffix(1);
  return platform::FolderPart(folder);
}

// The path that places a record: file 1's, else file 2's.
std::string_view PlacingPath(const std::string& path1, const std::string& path2) {
  return path1.empty() || path1 == "/dev/null" ? std::string_view(path2) : std::string_view(path1);
}

}  // namespace

// Folders as they are met, the top folder "" first; a deque, so that the
// map's keys (views of the paths) stay where they are.
struct FolderTree::Builder::State {
  // A folder under its provisional number, its position in folders; kNoNode as parent marks the
  // top folder alone.
  struct Folder {
    std::string path;
    NodeIndex parent = kNoNode;
    Counts own;
  };
  std::deque<Folder> folders;
  std::unordered_map<std::string_view, NodeIndex> byPath;
  // The folder of the previous record and its number. They start as "" and 0, which is the top
  // folder, so they hold before the first record too.
  std::string lastFolder;
  NodeIndex lastNode = 0;
  std::vector<NodeIndex> folderOf;

  // The top folder takes number 0 and is in the map from the start; NodeFor's recursion ends at
  // it.
  State() {
    folders.push_back({});
    byPath.emplace(folders.front().path, 0);
  }

  NodeIndex NodeFor(std::string_view folder) {
    if (const auto found = byPath.find(folder); found != byPath.end()) return found->second;
    // The parent is entered first, and the new number is read only afterwards because that call
    // may add folders. In a fresh state "a/b/" gives "a/" number 1 and itself number 2.
    const NodeIndex parent = NodeFor(ParentFolder(folder));
    const auto node = static_cast<NodeIndex>(folders.size());
    folders.push_back({std::string(folder), parent, {}});
    // The key has to view the stored path; the argument's bytes belong to the caller.
    byPath.emplace(folders.back().path, node);
    return node;
  }
};

FolderTree::Builder::Builder() : state_(std::make_unique<State>()) {}
FolderTree::Builder::~Builder() = default;

std::size_t FolderTree::Builder::Added() const { return state_->folderOf.size(); }

platform::Status FolderTree::Builder::Add(const RecordIndex& index, std::size_t from, std::size_t to) {
  State& s = *state_;
  s.folderOf.reserve(to);
  return index.ForEachPaths(from, to, [&](std::size_t record, const std::string& path1, const std::string& path2) {
    const std::string_view folder = platform::FolderPart(PlacingPath(path1, path2));
    if (folder != s.lastFolder) {
      s.lastNode = s.NodeFor(folder);
      s.lastFolder.assign(folder);
    }
    CountRecord(index.KindOf(record), s.folders[s.lastNode].own);
    s.folderOf.push_back(s.lastNode);
    return true;
  });
}

FolderTree FolderTree::Builder::Finish() {
  State& s = *state_;
  const std::size_t count = s.folders.size();
  std::vector<std::vector<NodeIndex>> children(count);
  for (std::size_t i = 1; i < count; ++i) children[s.folders[i].parent].push_back(static_cast<NodeIndex>(i));
  // A folder's path less its parent's path and the last separator: "a/b/" under "a/" gives "b". It
  // must not be asked for folder 0, which has no parent to look up.
  auto nameOf = [&](NodeIndex node) {
    const State::Folder& folder = s.folders[node];
    std::string_view name(folder.path);
    name.remove_prefix(s.folders[folder.parent].path.size());
    if (!name.empty()) name.remove_suffix(1);
    return name;
  };
  for (std::vector<NodeIndex>& list : children)
    std::sort(list.begin(), list.end(), [&](NodeIndex a, NodeIndex b) { return nameOf(a) < nameOf(b); });

  // The root: the deepest folder above every record.
  NodeIndex root = 0;
  while (children[root].size() == 1 && s.folders[root].own.Total() == 0) root = children[root].front();

  FolderTree tree;
  // Folders above the root keep kNoNode. They hold no records, so folderOf never refers to one of
  // them.
  std::vector<NodeIndex> renumbered(count, kNoNode);
  // A walk in pre-order, without recursion (folders may be deep).
  std::vector<std::pair<NodeIndex, std::size_t>> stack{{root, 0}};
  renumbered[root] = 0;
  // A new tree already has one empty node, which would take index 0 from the root.
  tree.nodes_.clear();
  tree.nodes_.push_back(
      {std::string(s.folders[root].path), s.folders[root].path, kNoNode, {}, {}, s.folders[root].own, 0});
  while (!stack.empty()) {
    // Both names refer into the stack, so they are read and advanced before emplace_back, which
    // may move its elements.
    auto& [node, next] = stack.back();
    if (next == children[node].size()) {
      // All children are done and have added their counts here; with its own records added, the
      // sum is complete and goes on to the parent. Every node below was appended since this one,
      // so the array's present size is the end of its range.
      Node& done = tree.nodes_[renumbered[node]];
      done.subtreeEnd = static_cast<NodeIndex>(tree.nodes_.size());
      done.counts.Add(done.own);
      if (done.parent != kNoNode) tree.nodes_[done.parent].counts.Add(done.counts);
      stack.pop_back();
      continue;
    }
    const NodeIndex child = children[node][next++];
    const NodeIndex parent = renumbered[node];
    renumbered[child] = static_cast<NodeIndex>(tree.nodes_.size());
    tree.nodes_[parent].children.push_back(renumbered[child]);
    tree.nodes_.push_back({std::string(nameOf(child)), s.folders[child].path, parent, {}, {}, s.folders[child].own, 0});
    stack.emplace_back(child, 0);
  }
  tree.folderOf_ = std::move(s.folderOf);
  for (NodeIndex& folder : tree.folderOf_) folder = renumbered[folder];
  // A fresh state lets the builder start again at record 0.
  state_ = std::make_unique<State>();
  return tree;
}

// One default node, so that Root() has something to refer to before a build.
FolderTree::FolderTree() { nodes_.push_back({}); }
FolderTree::~FolderTree() = default;
FolderTree::FolderTree(FolderTree&&) noexcept = default;
FolderTree& FolderTree::operator=(FolderTree&&) noexcept = default;

platform::Status FolderTree::Build(const RecordIndex& index, FolderTree& tree) {
  Builder builder;
  const platform::Status status = builder.Add(index, 0, index.Count());
  tree = builder.Finish();
  return status;
}

// Compares whole paths, one node after another, so the last separator has to be there. A folder
// above the root is not found: with root "/home/me/A/", "/home/" gives kNoNode.
FolderTree::NodeIndex FolderTree::Find(std::string_view folderPath) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].path == folderPath) return static_cast<NodeIndex>(i);
  return kNoNode;
}

}  // namespace veltrane::records
