#pragma once
// A file reached from a compared place by walking down the folders below
// the place one by one, never following a link. The delete dialogs act
// through it: a folder turned into a link after the run cannot lead a
// delete out of the place. The place itself is opened as the user named it,
// links and all, as the run opened it.
//
// The object holds the folder that holds the file, so every later check and
// the delete itself act on that very folder, whatever is renamed or swapped
// on the way meanwhile.
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Status.h"
#include "platform/Trash.h"

namespace veltrane::platform {

// Whether nothing at all is at path (a link at the end is not followed):
// success when there is no such entry (or a part of the path is no folder),
// EEXIST when something is there, and otherwise the error that leaves the
// answer open (a folder on the way that cannot be searched, ...).
Status NothingAt(const std::string& path);

// Whether path names folder itself or lies inside it, told by the folders'
// identities, not by spelling: links, "..", other spellings of one folder
// and mounts of it elsewhere are seen through. A path that does not exist
// yet counts where its nearest existing parent lies. false when folder is
// no folder.
bool LiesWithin(const std::string& path, const std::string& folder);

class FileBelowPlace {
 public:
  enum class Kind {
    Missing,            // nothing of that name
    RegularFile,        //
    LinkToRegularFile,  // a symbolic link that leads to a regular file
    Other,              // a folder, a FIFO, a device, a dangling link ...
  };

  FileBelowPlace() = default;
  ~FileBelowPlace();
  FileBelowPlace(const FileBelowPlace&) = delete;
  FileBelowPlace& operator=(const FileBelowPlace&) = delete;

  // Opens the folder that holds path. path is place followed by the names
  // of folders below it and a file name, or place itself when the place is
  // one file (its folder is then opened as named). Fails with EINVAL when
  // path does not lie below place, ENOENT when a folder on the way is gone,
  // ENOTDIR when one is no folder now (LinkOnTheWay tells whether it is a
  // link), or the system's error.
  Status Open(const std::string& place, const std::string& path);

  // What the entry is now.
  Kind EntryKind() const;
  // The identity of the file the entry names now (a link followed).
  bool Identity(FileIdentity& identity) const;
  // A regular file whose permission bits grant the program's user no write
  // (as owner, group member or other, whatever extra rights the user may
  // have). A link never is: removing it changes no file.
  bool WriteProtected() const;
  // Removes the entry (a link goes as a link, never the file it leads to)
  // when it is still a regular file or a link to one and still names the
  // file expected. kErrorReplaced when it names another file now, ENOENT when it is
  // gone. Asks the fault hook (FileOp::Delete) first.
  Status Delete(const FileIdentity& expected);
  // Moves the entry into the desktop's trash (Trash.h) under the same
  // conditions as Delete, checked last right before the move; a link goes
  // as a link. NoTrash, and the entry untouched, when no trash can be had
  // for it. Defined with the trash, in TrashPosix.cpp and TrashWindows.cpp.
  TrashResult MoveToTrash(const FileIdentity& expected);

  bool LinkOnTheWay() const { return linkOnTheWay_; }

 private:
  // Delete's and MoveToTrash's conditions: the fault hook (FileOp::Delete),
  // then the entry still a regular file or a link to one, naming expected.
  Status StillExpected(const FileIdentity& expected) const;

  std::string path_;  // as given to Open
  std::string name_;  // the entry's own name in its folder
  int folder_ = -1;   // the open folder that holds it (POSIX)
  bool linkOnTheWay_ = false;
};

}  // namespace veltrane::platform
