/*
 * Picks delete candidates out of a run's recorded lines, checks a file again right before it is
 * removed, and writes the report copy and refusal text that dialogs show. A name from a dialog
 * passes through DeleteNamed, which finds its pair in the CandidateWalk, DeleteChosen, which
 * settles its side and place, DeletePairFile, which opens the entry and applies the rule, and
 * Remove, which does the delete. DeleteStep goes through DeleteTyped instead and consults no
 * counterpart. Outcomes travel back as a Step, while reasons are appended to the caller's
 * refusals.
 */
#include "compare/FollowUp.h"

#include <cerrno>

#include "compare/PairComparer.h"
#include "compare/Walk.h"
#include "platform/FileBelowPlace.h"
#include "platform/FileSystem.h"

namespace veltrane::compare {

std::vector<CandidatePair> PairsOfKind(const RunReport& report, LineKind kind) {
  std::vector<CandidatePair> pairs;
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const ReportLine& line = report.Newest(i);
    if (line.kind == kind) pairs.push_back({line.path1, line.path2});
  }
  return pairs;
}

std::string CandidateWalk::Next(bool secondSide) {
  // With three pairs, the third call leaves next_ at 3 and Current still gives the last pair; the
  // fourth sets it to 4, which fails Current's range test. Further calls keep it there until
  // Restart.
  if (next_ >= pairs_.size()) {
    next_ = pairs_.size() + 1;  // past the end: no current pair
    return {};
  }
  const CandidatePair& pair = pairs_[next_++];
  return secondSide ? pair.path2 : pair.path1;
}

const CandidatePair* CandidateWalk::Offering(const std::string& path, bool secondSide) const {
  const auto offers = [&](const CandidatePair& pair) { return (secondSide ? pair.path2 : pair.path1) == path; };
  // One path can occur in several pairs, so the current pair wins: the checks then run against the
  // counterpart now on offer. The pointer returned leads into pairs_ and must not outlive the
  // walk.
  if (const CandidatePair* current = Current(); current != nullptr && offers(*current)) return current;
  for (const CandidatePair& pair : pairs_)
    if (offers(pair)) return &pair;
  return nullptr;
}

std::string FrxCompanion(std::string_view path) {
  constexpr std::string_view kForm = ".frm";
  // The length test comes first because the subtraction would wrap around for a shorter path and
  // substr would throw. Only three characters are cut below, so the dot stays: "a/Form1.frm" gives
  // "a/Form1.frx".
  if (path.size() < kForm.size() || path.substr(path.size() - kForm.size()) != kForm) return {};
  std::string companion(path.substr(0, path.size() - 3));
  companion += "frx";
  return companion;
}

namespace {

using platform::FileBelowPlace;
using platform::FileIdentity;

bool IsFile(FileBelowPlace::Kind kind) {
  return kind == FileBelowPlace::Kind::RegularFile || kind == FileBelowPlace::Kind::LinkToRegularFile;
}

// Only Deleted lets the callers go on to the companion. NotThere adds no refusal; Refused means
// that one was appended.
enum class Step { Deleted, NotThere, Refused };

// The last checks and the delete itself, on an entry already opened.
Step Remove(FileBelowPlace& entry, const std::string& path, const FileIdentity& identity, Removal removal,
            std::vector<Refusal>& refusals) {
  if (entry.WriteProtected()) {
    refusals.push_back({path, "it is write-protected"});
    return Step::Refused;
  }
  platform::Status status;
  if (removal == Removal::Permanently) {
    status = entry.Delete(identity);
  } else {
    // The identity was read before the checks and is handed on with the delete, so an entry
    // swapped in meanwhile shows up as kErrorReplaced below.
    platform::TrashResult trashed = entry.MoveToTrash(identity);
    if (trashed.outcome == platform::TrashOutcome::NoTrash) {
      refusals.push_back({path, "no trash can take it: " + trashed.status.description, true});
      return Step::Refused;
    }
    status = std::move(trashed.status);
  }
  if (status.ok()) return Step::Deleted;
  // Gone between the checks and the delete: nothing left to do.
  if (status.systemError == ENOENT) return Step::NotThere;
  refusals.push_back({path, status.systemError == platform::kErrorReplaced ? "it was replaced while it was checked"
                                                                           : status.description});
  return Step::Refused;
}

// A path as typed: its folder as named, the file itself never followed.
Step DeleteTyped(const std::string& path, Removal removal, std::vector<Refusal>& refusals) {
  FileBelowPlace entry;
  FileIdentity identity;
  // The path serves as its own place. Unlike in DeletePairFile, a failed open ends silently as
  // NotThere, whatever the cause.
  const platform::Status opened = entry.Open(path, path);
  if (!opened.ok() || !IsFile(entry.EntryKind()) || !entry.Identity(identity)) return Step::NotThere;
  return Remove(entry, path, identity, removal, refusals);
}

// One file of a recorded pair: the file, its counterpart, and the pair in
// the order the run compared it.
struct PairFile {
  // path and counterpart are seen from the delete, file1 and file2 from the run. For the pair
  // "old/a.txt", "new/a.txt" with the second to go, path is "new/a.txt" and counterpart
  // "old/a.txt", yet file1 stays "old/a.txt".
  std::string path;
  std::string place;
  std::string counterpart;
  std::string file1;
  std::string file2;
};

// Why a file may not go under StillTheSame; "" when it may.
std::string NotTheSameNow(const PairFile& file, const FileIdentity& identity, const RunSetup& run) {
  const std::string& other = file.counterpart;
  if (!platform::FileExists(other)) return "its counterpart " + other + " is gone, so no copy would remain";
  // Two names can lead to one file, which would compare as the same as itself; this has to be
  // ruled out before the engine's verdict counts.
  if (platform::IdentityOf(other) == identity)
    return "it is the very file it was compared with, so no copy would remain";
  // The mode is chosen from file1 even when file2 is the one to go, so that the choice does not
  // depend on the side being deleted.
  const EngineMode how = ChooseEngineMode(file.file1, run.optionText, run.extensions);
  const PairResult verdict = VerdictNow(file.file1, file.file2, how.engineOptions, how.mode, run.sameLineCount);
  if (verdict == PairResult::File1OpenError || verdict == PairResult::File2OpenError)
    return "it could not be compared with " + other + " again";
  if (verdict != PairResult::Same) return "it is no longer the same as " + other + ", so its content would be lost";
  // The engine opened the path; the delete acts on the entry found below
  // the place. They must be one file.
  if (platform::IdentityOf(file.path) != identity) return "it was replaced while it was checked";
  return {};
}

// Why a file may not go under NoCounterpart; "" when it may.
std::string HasCounterpartNow(const PairFile& file) {
  // Success here means that the path is vacant. An error other than EEXIST leaves the question
  // open, and the file is then kept.
  const platform::Status nothing = platform::NothingAt(file.counterpart);
  if (nothing.ok()) return {};
  if (nothing.systemError == EEXIST) return "its counterpart " + file.counterpart + " exists now";
  return "it cannot be told whether its counterpart " + file.counterpart + " exists: " + nothing.description;
}

Step DeletePairFile(DeleteRule rule, const PairFile& file, const RunSetup& run, Removal removal,
                    std::vector<Refusal>& refusals) {
  FileBelowPlace entry;
  const platform::Status opened = entry.Open(file.place, file.path);
  if (!opened.ok()) {
    // A vanished file is sorted out first, so that it ends quietly instead of as a refusal.
    if (opened.systemError == ENOENT) return Step::NotThere;
    if (entry.LinkOnTheWay())
      refusals.push_back({file.path, "a folder on its way from " + file.place + " is a link now"});
    else if (opened.systemError == EINVAL)
      refusals.push_back({file.path, "it does not lie in the compared place " + file.place});
    else
      refusals.push_back({file.path, opened.description});
    return Step::Refused;
  }
  // Taken before the rule is checked, since a comparison takes time; Remove gets this same
  // identity and the entry that is still open.
  FileIdentity identity;
  if (!IsFile(entry.EntryKind()) || !entry.Identity(identity)) return Step::NotThere;
  const std::string why =
      rule == DeleteRule::StillTheSame ? NotTheSameNow(file, identity, run) : HasCounterpartNow(file);
  if (!why.empty()) {
    refusals.push_back({file.path, why});
    return Step::Refused;
  }
  return Remove(entry, file.path, identity, removal, refusals);
}

}  // namespace

bool DeleteStep(const std::string& path, bool withFrx, std::vector<Refusal>& refusals, Removal removal) {
  if (DeleteTyped(path, removal, refusals) != Step::Deleted) return false;
  if (withFrx) {
    const std::string companion = FrxCompanion(path);
    // The companion's outcome does not change the return value, but its refusal still reaches the
    // list.
    if (!companion.empty()) DeleteTyped(companion, removal, refusals);
  }
  return true;
}

bool DeleteChosen(DeleteRule rule, const std::string& path, const CandidatePair* pair, const RunSetup& run,
                  bool withFrx, std::vector<Refusal>& refusals, Removal removal) {
  if (pair == nullptr || (path != pair->path1 && path != pair->path2)) return false;
  // If both recorded paths are equal, the file counts as the first and is its own counterpart.
  // While it exists, both rules then refuse it.
  const bool first = path == pair->path1;
  const PairFile file{path, first ? run.place1 : run.place2, first ? pair->path2 : pair->path1, pair->path1,
                      pair->path2};
  if (DeletePairFile(rule, file, run, removal, refusals) != Step::Deleted) return false;
  const std::string companion = withFrx ? FrxCompanion(path) : std::string();
  if (companion.empty()) return true;
  // The companions pair up as the run would have paired them by name.
  const std::string companion1 = FrxCompanion(pair->path1), companion2 = FrxCompanion(pair->path2);
  // The suffix test is case-sensitive: for "old/A.frm" paired with "new/A.FRM", companion2 is
  // empty and "old/A.frx" is kept. The result is still true because the main file is already gone.
  if (companion1.empty() || companion2.empty()) {
    refusals.push_back({companion, "it has no counterpart to be checked against"});
    return true;
  }
  const PairFile companionFile{companion, file.place, first ? companion2 : companion1, companion1, companion2};
  DeletePairFile(rule, companionFile, run, removal, refusals);
  return true;
}

NamedDelete DeleteNamed(DeleteRule rule, const std::string& name, const CandidateWalk& walk, bool secondSide,
                        const RunSetup& run, bool withFrx, std::vector<Refusal>& refusals, Removal removal) {
  NamedDelete result;
  if (name.empty()) return result;
  if (const CandidatePair* pair = walk.Offering(name, secondSide)) {
    result.deleted = DeleteChosen(rule, name, pair, run, withFrx, refusals, removal);
    return result;
  }
  // Deleting a name the run never offered would skip every check that
  // keeps the last copy of a file.
  result.keptBecause = walk.OnTheOtherSide(name, secondSide) != nullptr
                           ? "it is the counterpart of a file this dialog offers, not one of them"
                           : "it is not one of the files this dialog offers";
  return result;
}

std::string WriteReportCopy(std::string_view name, std::string_view text) {
  std::string folder;
  if (!platform::CacheFolder(folder).ok()) return {};
  std::string bytes;
  bytes.reserve(text.size() + kLineEnd.size());
  bytes += text;
  bytes += kLineEnd;
  // Folder and name are joined as they are, so the folder text must already end in a separator.
  const std::string path = folder + std::string(name);
  return platform::WriteWholeFile(path, bytes).ok() ? path : std::string();
}

std::string RefusalMessage(std::string_view headline, const std::vector<Refusal>& refusals, std::size_t maxListed) {
  std::string message(headline);
  // With 23 refusals and a limit of 20, twenty are listed and the last line reads "... and 3
  // more". Each line break is put in front of its entry, so the message does not end in one.
  const std::size_t listed = refusals.size() < maxListed ? refusals.size() : maxListed;
  for (std::size_t i = 0; i < listed; ++i) {
    message += '\n';
    message += refusals[i].path;
    message += ": ";
    message += refusals[i].reason;
  }
  if (refusals.size() > listed) message += "\n... and " + std::to_string(refusals.size() - listed) + " more";
  return message;
}

}  // namespace veltrane::compare
