/*
 * Walks the delete candidates of one report line kind and carries out the dialog's actions on
 * them. Next moves the walk on to a file that still exists, and the delete handlers pass the box's
 * name or the candidate to DeleteNamed, gathering what was refused. Refusals for want of a trash
 * are then put to the user in one question before the rest become the returned message. The walk,
 * the candidate, the button flags and the status are shared by all handlers, while the chosen side
 * lives in the module.
 */
#include "forms/DeleteChoice.h"

#include <algorithm>

#include "platform/FileBelowPlace.h"

namespace veltrane::forms {

namespace {

// 1036 as "1,036".
std::string WithThousands(std::size_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an insertion never shifts the places still to come: "1036567" becomes
  // "1036,567", then "1,036,567". Stopping at 3 keeps "100" free of a leading comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string Files(std::size_t count) { return WithThousands(count) + (count == 1 ? " file" : " files"); }

}  // namespace

DeleteChoice::DeleteChoice(Module1& module, const DeleteKind& kind)
    : module_(module), kind_(kind), walk_(compare::PairsOfKind(module.RunState.Report, kind.kind)) {
  compare::WriteReportCopy(compare::kDeleteReportCopy, module_.RunState.Report.Text());
  if (Next().empty()) actionsEnabled_ = false;
}

// Only an ok from NothingAt counts as gone; on any other result the file stays on offer.
bool DeleteChoice::Gone(const std::string& path) { return platform::NothingAt(path).ok(); }

std::string DeleteChoice::Next() {
  do candidate_ = walk_.Next(SecondSide());
  while (!candidate_.empty() && Gone(candidate_));
  return candidate_;
}

bool DeleteChoice::DeleteNamed(const std::string& name, bool withFrx, std::vector<compare::Refusal>& refusals,
                               compare::Removal removal) {
  const compare::NamedDelete done =
      compare::DeleteNamed(kind_.rule, name, walk_, SecondSide(), module_.RunState.Setup, withFrx, refusals, removal);
  // Written only when there is a reason, so a later success in Delete All does not wipe out the
  // last kept name.
  if (!done.keptBecause.empty()) status_ = {name, done.keptBecause};
  return done.deleted;
}

bool DeleteChoice::TakesBoxName(const std::string& boxName) const {
  return !boxName.empty() && walk_.Offering(boxName, SecondSide()) != nullptr && !Gone(boxName);
}

std::size_t DeleteChoice::FilesForDeleteAll(const std::string& boxName) const {
  std::vector<std::string> files;
  if (TakesBoxName(boxName)) files.push_back(boxName);
  compare::CandidateWalk ahead = walk_;  // the walk itself stays where it is
  for (std::string next = ahead.Next(SecondSide()); !next.empty(); next = ahead.Next(SecondSide()))
    if (next != boxName && !Gone(next)) files.push_back(std::move(next));
  // A pair recorded twice offers its file twice; it goes once.
  std::sort(files.begin(), files.end());
  // Sorting brings equal names together for unique: a, b, a becomes a, a, b and counts as 2.
  return static_cast<std::size_t>(std::unique(files.begin(), files.end()) - files.begin());
}

std::string DeleteChoice::DeleteAllQuestion(std::size_t files) { return "Move " + Files(files) + " to the trash?"; }

std::string DeleteChoice::DeleteAllProgress(std::size_t done, std::size_t total) {
  return "Moving " + WithThousands(done) + " of " + WithThousands(total) + " to the trash";
}

std::string DeleteChoice::DeleteAllStopped(std::size_t moved) {
  return "Stopped: " + Files(moved) + " moved to the trash, the rest still offered";
}

std::string DeleteChoice::PermanentDeleteQuestion(const std::vector<compare::Refusal>& noTrash) {
  const std::string headline = "No trash can take " + Files(noTrash.size()) + ":";
  return compare::RefusalMessage(headline, noTrash) + "\n\n" +
         (noTrash.size() == 1 ? "Delete it for good?" : "Delete them for good?");
}

void DeleteChoice::OfferPermanentDelete(bool withFrx, std::vector<compare::Refusal>& refusals,
                                        platform::MessageBox& messages) {
  // Only a file of the dialog's own candidates can go for good: a ".frx"
  // companion the trash refused while its file went stays kept.
  std::vector<compare::Refusal> noTrash, others;
  // Each refusal is moved into exactly one list, so refusals can be refilled with the others and,
  // on Cancel, get the noTrash ones back at its end.
  for (compare::Refusal& refusal : refusals)
    (refusal.noTrash && walk_.Offering(refusal.path, SecondSide()) != nullptr ? noTrash : others)
        .push_back(std::move(refusal));
  refusals = std::move(others);
  if (noTrash.empty()) return;
  if (!messages.Confirm(PermanentDeleteQuestion(noTrash), kind_.messageTitle)) {
    refusals.insert(refusals.end(), noTrash.begin(), noTrash.end());
    return;
  }
  // Files that fail this time too add a fresh refusal, so the final message gives the newest
  // reason.
  for (const compare::Refusal& refusal : noTrash)
    DeleteNamed(refusal.path, withFrx, refusals, compare::Removal::Permanently);
}

std::string DeleteChoice::Message(const std::vector<compare::Refusal>& refusals) const {
  return refusals.empty() ? std::string() : compare::RefusalMessage("Could not delete:", refusals);
}

DeleteChoice::Outcome DeleteChoice::DeleteAll(const std::string& boxName, bool withFrx, platform::MessageBox& messages,
                                              const Progress& progress) {
  const std::size_t files = FilesForDeleteAll(boxName);
  // With nothing to count no question is asked, yet the action still runs, so a name in the box
  // that is no candidate goes through DeleteNamed as well.
  if (files > 0 && !messages.Confirm(DeleteAllQuestion(files), kind_.messageTitle)) return {};
  status_ = {};
  SetEnableBTN(false);
  Outcome outcome{.acted = true};
  std::vector<compare::Refusal> refusals;
  std::size_t done = 0;
  const auto goOn = [&] { return !progress || progress(done, files); };
  // A pair recorded twice offers its file twice; done never passes the
  // count asked about.
  const auto oneMore = [&] {
    done = std::min(done + 1, files);
    return goOn();
  };
  // A stop before the first file leaves the walk where it was, so the present candidate stays on
  // offer.
  if (!goOn()) {
    outcome.cancelled = true;
    SetEnableBTN(!AtEnd());
  } else {
    // The box's name first, then each candidate as it is offered.
    const bool boxNameCounts = TakesBoxName(boxName);
    // boxNameCounts had to be taken before this call, since TakesBoxName turns false once the file
    // is gone. A name outside the count is still tried but reports no progress.
    outcome.moved += DeleteNamed(boxName, withFrx, refusals) ? 1 : 0;
    bool going = !boxNameCounts || oneMore();
    // The order of the test matters: after a stop Next is not called here, so no candidate is
    // lost, and the check below the loop calls it once to offer the following file.
    while (going && !Next().empty()) {
      outcome.moved += DeleteNamed(candidate_, withFrx, refusals) ? 1 : 0;
      going = oneMore();
    }
    // Stopped after the last file, nothing is left to offer: not cancelled.
    if (!going && !Next().empty()) {
      outcome.cancelled = true;
      SetEnableBTN(true);
    }
  }
  OfferPermanentDelete(withFrx, refusals, messages);
  outcome.message = Message(refusals);
  return outcome;
}

std::string DeleteChoice::DeleteOne(const std::string& boxName, bool withFrx, platform::MessageBox& messages) {
  status_ = {};
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  DeleteNamed(boxName, withFrx, refusals);
  // Comes before Next, whose Gone check then passes over a second record of a file just deleted
  // for good.
  OfferPermanentDelete(withFrx, refusals, messages);
  if (!Next().empty()) SetEnableBTN(true);
  return Message(refusals);
}

void DeleteChoice::Skip() {
  status_ = {};
  if (Next().empty()) SetEnableBTN(false);
}

void DeleteChoice::FolderChange() {
  status_ = {};
  // The flip must come before Next, which reads the side through SecondSide(). It is kept in the
  // module, so a later opening of a dialog with a choice of side starts on it.
  module_.SecondSide = module_.SecondSide == 0 ? 1 : 0;
  walk_.Restart();
  actionsEnabled_ = !Next().empty();
}

}  // namespace veltrane::forms
