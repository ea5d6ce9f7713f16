#pragma once
// What the follow-up dialogs share after a run: the delete candidates taken
// from the run's own record, the delete step with its ".frx" companion, the
// report copy they leave on disk, and the list of refused operations they
// tell the user about.
//
// Candidates come from the recorded paths, never from report text taken
// apart again: a file name may hold "<", ">", " and <", a comma or a line
// break, and re-parsing such a line could name a file the run never
// compared.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compare/RunReport.h"
#include "compare/RunState.h"

namespace veltrane::compare {

// The two paths of one recorded pair.
struct CandidatePair {
  std::string path1;
  std::string path2;
};

// The recorded pairs of the report's lines of one kind, in report order
// (newest first).
std::vector<CandidatePair> PairsOfKind(const RunReport& report, LineKind kind);

// Walks a fixed list of pairs forwards, one candidate at a time.
class CandidateWalk {
 public:
  explicit CandidateWalk(std::vector<CandidatePair> pairs) : pairs_(std::move(pairs)) {}

  // The next candidate: the pair's second path when secondSide, else its
  // first; "" once the list is used up.
  std::string Next(bool secondSide);
  // The pair of the candidate Next returned last; nullptr before the first
  // and after the end.
  const CandidatePair* Current() const { return next_ > 0 && next_ <= pairs_.size() ? &pairs_[next_ - 1] : nullptr; }
  // Back to the top of the list.
  void Restart() { next_ = 0; }
  std::size_t Size() const { return pairs_.size(); }
  // The pair that offers path (its second path when secondSide, else its
  // first), compared byte for byte: the current pair when it does, else
  // the first in the list that does; nullptr when none does.
  const CandidatePair* Offering(const std::string& path, bool secondSide) const;
  // A pair whose other path is path: the side that is not offered now.
  const CandidatePair* OnTheOtherSide(const std::string& path, bool secondSide) const {
    return Offering(path, !secondSide);
  }

 private:
  std::vector<CandidatePair> pairs_;
  std::size_t next_ = 0;  // index of the pair after the current one
};

// A file operation the file system refused, or a file kept for want of a
// trash.
struct Refusal {
  std::string path;
  std::string reason;  // the system's description
  // The file passed every check and is kept only because no trash can take
  // it (reason says why): the dialog may ask the user whether it should go
  // for good instead, and then ask again with Removal::Permanently.
  bool noTrash = false;
};

// How a delete step removes a file.
enum class Removal {
  // Into the desktop's trash (platform/Trash.h), from where the user can
  // put it back. A file no trash can take is kept, as a Refusal with
  // noTrash set; nothing ever falls back to a permanent delete.
  ToTrash,
  // For good: only when the user has confirmed it for this very file.
  Permanently,
};

// The companion of a ".frm" path (case-sensitive): the path with "frx" in
// place of its last three characters; "" for any other path.
std::string FrxCompanion(std::string_view path);

// Deletes a path the user typed (as removal says: into the trash unless
// told otherwise) when it names a regular file (or a link to one, which
// goes as a link); then, when that delete succeeded and withFrx is set, the
// ".frx" companion of a ".frm" path in the same way. A path that names no
// such file (any more) is passed over silently; a write-protected file is
// not deleted, and a delete that is refused is appended to refusals with
// its reason. Returns whether path itself was deleted.
bool DeleteStep(const std::string& path, bool withFrx, std::vector<Refusal>& refusals,
                Removal removal = Removal::ToTrash);

// What must hold, right before the delete, for a file of a recorded pair.
enum class DeleteRule {
  // Delete Same Files: the counterpart is there, is another file, and the
  // engine finds the two the same now, compared as the run compared them.
  StillTheSame,
  // Delete Non Exist Files: nothing at all is at the counterpart's path.
  NoCounterpart,
};

// The delete step of the delete dialogs for one of pair's two paths: path
// is deleted only under rule, and only when every folder on its way down
// from its place (run.place1 or run.place2) is still a folder, not a link;
// its ".frx" companion (withFrx, a ".frm" path) goes under the same rule
// with the companion of its counterpart. A write-protected file is never
// deleted. Whatever is refused is appended to refusals with its reason; a
// file that is gone is passed over silently. A path that is not one of
// pair's (or a null pair) is never deleted. The file goes as removal says:
// into the trash, in the last step's place of the delete (a rename of the
// entry in the folder reached), unless the user confirmed a permanent
// delete. Returns whether path itself was deleted.
bool DeleteChosen(DeleteRule rule, const std::string& path, const CandidatePair* pair, const RunSetup& run,
                  bool withFrx, std::vector<Refusal>& refusals, Removal removal = Removal::ToTrash);

// What a delete dialog's delete step made of the name in its box.
struct NamedDelete {
  bool deleted = false;
  // Why a name that is none of the dialog's candidates was kept; ""
  // otherwise.
  std::string keptBecause;
};

// The delete step on the name in a delete dialog's box, typed or as
// offered: it goes only when it is one of walk's candidates on the side
// offered (secondSide), compared exactly, and then only as DeleteChosen
// lets it, checked now against its own pair. Any other name is kept, and
// the result says why; an empty box is nothing to delete.
NamedDelete DeleteNamed(DeleteRule rule, const std::string& name, const CandidateWalk& walk, bool secondSide,
                        const RunSetup& run, bool withFrx, std::vector<Refusal>& refusals,
                        Removal removal = Removal::ToTrash);

// The report copy a dialog leaves for the user: text followed by CR LF,
// written anew as name in the program's cache folder (never in a compared
// or working folder, never through a link). Returns the path written, or
// "" when it cannot be written; the dialogs work on without it.
std::string WriteReportCopy(std::string_view name, std::string_view text);

// The scratch file of the delete dialogs.
inline constexpr const char* kDeleteReportCopy = "delete.txt";

// One message for the refusals of an action: headline, then one line per
// file with the reason; long lists are cut after maxListed entries with a
// count of the rest. Lines end in LF.
std::string RefusalMessage(std::string_view headline, const std::vector<Refusal>& refusals, std::size_t maxListed = 20);

}  // namespace veltrane::compare
