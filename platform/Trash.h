#pragma once
// The desktop's trash, where the delete dialogs put the files they remove,
// so that the file manager can put them back.
//
// Linux follows the freedesktop.org Trash standard 1.0: a file on the
// file system of the home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) goes there; any other file goes to its volume's
// top-folder trash, "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real
// folder with the sticky bit (never a link), else "$topdir/.Trash-$uid"
// (made 0700). Each file gets a ".trashinfo" beside it in info/, written
// first, exclusively, under a name no other entry has; only then is the file
// renamed into files/ under the same name, in one step on its own file
// system, never copied. Windows uses the Recycle Bin.
//
// Where no trash can be had, nothing is removed: the outcome says so, with
// the reason, and a permanent delete is left to the caller, who asks the
// user first.
#include <ctime>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace veltrane::platform {

enum class TrashOutcome {
  Trashed,  // in the trash; where tells the path it has there
  NoTrash,  // no usable trash for the file: left untouched; status says why
  Failed,   // the file system refused the move (or the checks did): status
};

struct TrashResult {
  TrashOutcome outcome = TrashOutcome::Failed;
  Status status;      // the reason unless Trashed
  std::string where;  // Trashed: the file's path in the trash ("" on Windows)

  bool trashed() const { return outcome == TrashOutcome::Trashed; }
  static TrashResult NoTrashBecause(std::string reason);
  static TrashResult FailedWith(Status status) { return {TrashOutcome::Failed, std::move(status), {}}; }
};

// path written for a ".trashinfo" Path= key: every byte but the unreserved
// ones (letters, digits, "-", ".", "_", "~") and "/" as "%XX" with capital
// hex digits, so blanks, "%", line breaks and bytes that are no UTF-8 all
// survive a file manager's decoding.
std::string EncodeTrashPath(std::string_view path);

// The inverse of EncodeTrashPath, for any "%XX" escapes (either case);
// false when an escape is broken.
bool DecodeTrashPath(std::string_view encoded, std::string& path);

// The whole ".trashinfo" text for a file that was at absolutePath, deleted
// at when (written in local time, "YYYY-MM-DDThh:mm:ss").
std::string TrashInfoText(std::string_view absolutePath, std::time_t when);

// The home trash folder as the standard names it, without a trailing
// separator: $XDG_DATA_HOME/Trash when that is an absolute path, else
// $HOME/.local/share/Trash; "" when neither can be told. (On Windows, "":
// the Recycle Bin has no folder of the program's concern.)
std::string HomeTrashFolder();

}  // namespace veltrane::platform
