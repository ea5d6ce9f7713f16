#pragma once
// What the two delete dialogs decide: the candidates of one report line
// kind, taken from the run's own record; the delete step on the name in the
// box; which buttons are offered next; the status line that says why a
// name was kept; and the two questions an action asks: before "Delete All"
// moves its files to the trash, and before files no trash can take are
// deleted for good.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "compare/FollowUp.h"
#include "compare/RunReport.h"
#include "forms/Module1.h"
#include "platform/MessageBox.h"

namespace veltrane::forms {

// What the two dialogs differ in, of what they decide.
struct DeleteKind {
  compare::LineKind kind;  // whose pairs are offered
  // What must hold for a candidate of a recorded pair right before it goes.
  compare::DeleteRule rule;
  // "Folder Change" and the choice of side it brings (Module1::SecondSide);
  // without it the candidate is always the pair's first path.
  bool folderChange;
  const char* endOfList;     // shown in the box once the list is used up
  const char* messageTitle;  // of the box listing refused deletes
};

// "Delete Same Files" (Form3) and "Delete Non Exist Files" (Form4).
inline constexpr DeleteKind kDeleteSame{compare::LineKind::Same, compare::DeleteRule::StillTheSame, true,
                                        " No Same File!!", " Delete Same Files/Veltrane"};
inline constexpr DeleteKind kDeleteNonExist{compare::LineKind::File2OpenError, compare::DeleteRule::NoCounterpart,
                                            false, " No Non-Exist File!!", " Delete Non Exist Files/Veltrane"};

// The status line: "Kept <name>: <why>" for the last name an action kept,
// empty when it kept none.
struct KeptStatus {
  std::string name;
  std::string why;  // "" when nothing was kept

  static constexpr const char* kHead = "Kept ";
  bool Empty() const { return why.empty(); }
  std::string Tail() const { return ": " + why; }
  std::string Text() const { return Empty() ? std::string() : kHead + name + Tail(); }
};

// One opening of a delete dialog, from its opening to its closing. The
// dialog reads its box and check box, calls the handler's operation, and
// shows Box(), the buttons' states, Status() and the message returned.
class DeleteChoice {
 public:
  // The opening: the report copy "delete.txt" is written into the cache
  // folder (for the user; the candidates come from the run's record, so a
  // copy that cannot be written changes nothing), and the first candidate
  // is offered, on the side module.SecondSide gives. Without one the
  // actions are disabled; "Folder Change" stays enabled. module must
  // outlive this.
  DeleteChoice(Module1& module, const DeleteKind& kind);

  const DeleteKind& Kind() const { return kind_; }
  // The candidate offered now; "" once the list is used up. A candidate
  // whose file is gone (deleted by an earlier opening, say) is passed over.
  const std::string& Candidate() const { return candidate_; }
  bool AtEnd() const { return candidate_.empty(); }
  // What the box shows: the candidate, or the end-of-list text.
  std::string Box() const { return AtEnd() ? std::string(kind_.endOfList) : candidate_; }
  bool ActionsEnabled() const { return actionsEnabled_; }  // Delete All, Delete 1 File, Skip
  // "Folder Change", where the dialog has one.
  bool FolderChangeEnabled() const { return folderChangeEnabled_; }
  const KeptStatus& Status() const { return status_; }

  // The next candidate whose file is still there, offered and returned; ""
  // at the end of the list. No button changes (InputFileName).
  std::string Next();
  // Every action button at once (SetEnableBTN).
  void SetEnableBTN(bool enabled) { actionsEnabled_ = folderChangeEnabled_ = enabled; }

  // Each handler takes the box's name as read (typed over or as offered)
  // and the " with  *.frx" check box, asks its questions through messages
  // (titled kind.messageTitle), and returns the message that lists the
  // refused deletes and the files kept ("" none), for a box of that title.
  //
  // Files no trash can take are never deleted silently: after the deletes
  // one question names how many and why, and only on OK are they deleted
  // for good, each under the same checks again; on Cancel they are kept and
  // listed.
  //
  // "Delete All": first one question, how many files go to the trash
  // (DeleteAllQuestion); Cancel deletes nothing and changes nothing. On OK
  // the name in the box, then every candidate after it, to the end of the
  // list. Every button ends disabled. Returns whether it acted.
  //
  // progress, when given, is called before the first file and after each
  // file of the count asked about, with how many of them are done (moved
  // or kept); false stops before the next file. What was moved stays moved, and the candidate
  // after the last file handled is offered, the buttons enabled as after
  // "Delete 1 File". The files no trash took so far are still asked about.
  using Progress = std::function<bool(std::size_t done, std::size_t total)>;
  struct Outcome {
    bool acted = false;
    std::string message;
    std::size_t moved = 0;   // files that went to the trash
    bool cancelled = false;  // progress stopped it before the end of the list
  };
  Outcome DeleteAll(const std::string& boxName, bool withFrx, platform::MessageBox& messages,
                    const Progress& progress = {});
  // "Delete 1 File": the name in the box, then the next candidate is
  // offered; the buttons are enabled with one, disabled without.
  std::string DeleteOne(const std::string& boxName, bool withFrx, platform::MessageBox& messages);
  // "Skip": the next candidate; without one every button is disabled.
  void Skip();
  // "Folder Change": the other side (SecondSide flips), from the top of the
  // list; the actions are enabled when it offers a candidate.
  void FolderChange();

  // The files "Delete All" would take from boxName on: the box's name when
  // it is a candidate, and the candidates after it, each counted once and
  // only while its file is there.
  std::size_t FilesForDeleteAll(const std::string& boxName) const;
  // "Move 1,036 files to the trash?" for that count.
  static std::string DeleteAllQuestion(std::size_t files);
  // "Moving 12 of 1,036 to the trash", while Delete All goes on.
  static std::string DeleteAllProgress(std::size_t done, std::size_t total);
  // "Stopped: 12 files moved to the trash, the rest still offered", once
  // it was cancelled.
  static std::string DeleteAllStopped(std::size_t moved);
  // "No trash can take 3 files:", the files with the reason, then "Delete
  // them for good?".
  static std::string PermanentDeleteQuestion(const std::vector<compare::Refusal>& noTrash);

 private:
  bool SecondSide() const { return kind_.folderChange && module_.SecondSide != 0; }
  // Whether the name went.
  bool DeleteNamed(const std::string& name, bool withFrx, std::vector<compare::Refusal>& refusals,
                   compare::Removal removal = compare::Removal::ToTrash);
  // Whether Delete All from boxName counts the box's own name.
  bool TakesBoxName(const std::string& boxName) const;
  // Asks about the refusals no trash caused; on OK deletes those files of
  // the dialog's candidates for good, and puts what that refused in their
  // place.
  void OfferPermanentDelete(bool withFrx, std::vector<compare::Refusal>& refusals, platform::MessageBox& messages);
  static bool Gone(const std::string& path);
  std::string Message(const std::vector<compare::Refusal>& refusals) const;

  Module1& module_;
  const DeleteKind kind_;
  compare::CandidateWalk walk_;
  std::string candidate_;
  bool actionsEnabled_ = true;
  bool folderChangeEnabled_ = true;
  KeptStatus status_;
};

}  // namespace veltrane::forms
