#pragma once
// Which records a list shows: by result, by a text their paths hold, by the
// folder they lie in. Applied in steps over the index, so that a window
// stays responsive while it filters millions of records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "records/FolderTree.h"
#include "records/RecordIndex.h"

namespace veltrane::records {

struct RecordFilter {
  bool different = true;  // differences (and other programs' diffs, other text)
  bool oneSided = true;   // open errors: a file missing or unreadable on one side
  bool same = false;
  std::string name;  // bytes a path must hold (ASCII letters without case); "" = any
  // The folder the records must lie in or below; kNoNode (or no tree) = any.
  const FolderTree* tree = nullptr;
  FolderTree::NodeIndex folder = FolderTree::kNoNode;
};

// Whether a record of this kind passes the filter's result boxes.
bool PassesKind(const RecordFilter& filter, RecordKind kind);

// Whether text holds needle, ASCII letters compared without case; needle
// lowered already.
bool HoldsLowered(std::string_view text, std::string_view lowerNeedle);

// One application of a filter, from record from on, in steps.
class FilterPass {
 public:
  FilterPass(RecordFilter filter, std::size_t from);

  // Goes on over up to records records (0: to the end of the index as it is
  // now), appending those that pass to rows in order. True once it has
  // come to the index's end; a read error ends it too (status()).
  bool Step(const RecordIndex& index, std::size_t records, std::vector<std::uint32_t>& rows);
  // The next record it looks at.
  std::size_t At() const { return at_; }
  // Goes back to from when that is before where it is (the index changed
  // from there on).
  void RestartAt(std::size_t from) { at_ = std::min(at_, from); }
  const RecordFilter& Filter() const { return filter_; }
  const platform::Status& status() const { return status_; }

 private:
  RecordFilter filter_;
  std::size_t at_;
  platform::Status status_;
  std::string lowered_;  // a path lowered, reused
};

}  // namespace veltrane::records
