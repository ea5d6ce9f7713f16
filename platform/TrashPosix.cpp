// The trash on Linux and other POSIX systems: the freedesktop.org Trash
// standard 1.0. See Trash.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "platform/FileBelowPlace.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Trash.h"

namespace veltrane::platform {

namespace {

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Folders opened to be written in: never through a link at their own name.
constexpr int kOwnFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders only passed through on the way up to a volume's top.
#if defined(O_PATH)
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Longest name a folder entry may have; the trash names add a counter and
// ".trashinfo" to the file's own.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::size_t kTrashNameReserve = sizeof(".4294967295.trashinfo") - 1;

// Where a file or folder lies: its file system and, where the system tells
// it, its mount (a bind mount of the same file system is another mount, and
// rename does not cross it).
struct Volume {
  std::uint64_t device = 0;
  std::uint64_t mount = 0;  // 0: not told
  std::uint64_t node = 0;
  bool operator==(const Volume& other) const {
    return device == other.device && (mount == 0 || other.mount == 0 || mount == other.mount);
  }
};

bool VolumeAt(int folder, const char* name, int flags, Volume& volume) {
#if defined(STATX_MNT_ID)
  struct statx info {};
  if (::statx(folder, name, flags, STATX_INO | STATX_MNT_ID, &info) == 0) {
    volume.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    volume.node = info.stx_ino;
    volume.mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  struct stat plain {};
  if (::fstatat(folder, name, &plain, flags) != 0) return false;
  volume = {static_cast<std::uint64_t>(plain.st_dev), 0, static_cast<std::uint64_t>(plain.st_ino)};
  return true;
}

bool VolumeOf(int fd, Volume& volume) { return VolumeAt(fd, "", AT_EMPTY_PATH, volume); }

std::string Reason(int error) { return Status::FromErrno(error).description; }

// The path an open folder has now, for messages; "" when it cannot be told.
std::string PathOf(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
  return length > 0 && static_cast<std::size_t>(length) < sizeof buffer ? std::string(buffer, length) : std::string();
}

// A trash chosen for one file: its files/ and info/ folders, open.
struct TrashFolders {
  std::string path;  // the trash folder, for messages and the result
  Descriptor files;
  Descriptor info;
};

// Makes (0700) and opens files/ and info/ in the trash folder trash, both on
// volume. "" when done, else why not.
std::string OpenTrashParts(int trash, const Volume& volume, TrashFolders& folders) {
  for (const char* part : {"files", "info"}) {
    if (::mkdirat(trash, part, 0700) != 0 && errno != EEXIST)
      return folders.path + "/" + part + " cannot be made: " + Reason(errno);
    Descriptor opened(::openat(trash, part, kOwnFolderFlags));
    if (!opened.ok()) return folders.path + "/" + part + " cannot be opened: " + Reason(errno);
    Volume where;
    if (!VolumeOf(opened.get(), where) || !(where == volume))
      return folders.path + "/" + part + " is on another volume";
    (part[0] == 'f' ? folders.files : folders.info) = std::move(opened);
  }
  return {};
}

// The nearest folder of path (itself or a parent) that exists.
bool NearestExisting(std::string path, Volume& volume) {
  while (!path.empty()) {
    if (VolumeAt(AT_FDCWD, path.c_str(), 0, volume)) return true;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path.resize(slash == 0 ? 1 : slash);
  }
  return false;
}

// Makes path and the folders it lies in (0700 each, as the home's data
// folders are made); true when it is a folder then.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  ::mkdir(path.c_str(), 0700);
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

enum class Found { Yes, No, NotThisOne };

// The home trash, when the file lies on its volume (NotThisOne otherwise).
Found HomeTrash(const Volume& volume, TrashFolders& folders, std::string& why) {
  const std::string home = HomeTrashFolder();
  Volume there;
  if (home.empty() || !NearestExisting(home, there) || !(there == volume)) return Found::NotThisOne;
  folders.path = home;
  if (!MakeFolders(home)) {
    why = "the home trash " + home + " cannot be made: " + Reason(errno);
    return Found::No;
  }
  // The home trash may be a link of the user's own; what counts is where
  // it leads.
  Descriptor trash(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!trash.ok()) {
    why = "the home trash " + home + " cannot be opened: " + Reason(errno);
    return Found::No;
  }
  if (!VolumeOf(trash.get(), there) || !(there == volume)) return Found::NotThisOne;
  why = OpenTrashParts(trash.get(), volume, folders);
  return why.empty() ? Found::Yes : Found::No;
}

// The top folder of the mount that holds folder: ".." is followed up while
// it stays on volume.
Descriptor TopFolder(int folder, const Volume& volume, std::string& why) {
  Descriptor current(::openat(folder, ".", kPassFlags));
  Volume here;
  if (!current.ok() || !VolumeOf(current.get(), here)) {
    why = "its folder cannot be examined: " + Reason(errno);
    return Descriptor();
  }
  for (int depth = 0; depth < 4096; ++depth) {
    Descriptor parent(::openat(current.get(), "..", kPassFlags));
    Volume above;
    if (!parent.ok() || !VolumeOf(parent.get(), above)) {
      why = "the folders above it cannot be examined: " + Reason(errno);
      return Descriptor();
    }
    if (!(above == volume) || above.node == here.node) return current;
    current = std::move(parent);
    here = above;
  }
  why = "its volume's top folder lies too far up";
  return Descriptor();
}

// The folder name in a top trash that belongs to this user.
std::string UserNumber() { return std::to_string(static_cast<unsigned long>(::geteuid())); }

bool OwnFolder(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The volume's own trash: $top/.Trash/$uid when $top/.Trash is a real
// sticky folder, else $top/.Trash-$uid.
Found TopTrash(int folder, const Volume& volume, TrashFolders& folders, std::string& why) {
  const Descriptor top = TopFolder(folder, volume, why);
  if (!top.ok()) return Found::No;
  const std::string topPath = PathOf(top.get());
  const std::string uid = UserNumber();
  std::string sharedRefused;
  struct stat info {};
  if (::fstatat(top.get(), ".Trash", &info, AT_SYMLINK_NOFOLLOW) == 0) {
    const std::string shared = topPath + "/.Trash";
    if (S_ISLNK(info.st_mode)) {
      sharedRefused = shared + " is a link";
    } else if (!S_ISDIR(info.st_mode) || (info.st_mode & S_ISVTX) == 0) {
      sharedRefused = shared + " is no sticky folder";
    } else {
      Descriptor opened(::openat(top.get(), ".Trash", kOwnFolderFlags));
      struct stat now {};
      if (opened.ok() && ::fstat(opened.get(), &now) == 0 && (now.st_mode & S_ISVTX) != 0) {
        // Others may write in .Trash: what stands at $uid must be a folder
        // of this user's own, never a link.
        if (::mkdirat(opened.get(), uid.c_str(), 0700) != 0 && errno != EEXIST) {
          sharedRefused = shared + "/" + uid + " cannot be made: " + Reason(errno);
        } else {
          Descriptor mine(::openat(opened.get(), uid.c_str(), kOwnFolderFlags));
          if (mine.ok() && OwnFolder(mine.get())) {
            folders.path = shared + "/" + uid;
            why = OpenTrashParts(mine.get(), volume, folders);
            if (why.empty()) return Found::Yes;
            sharedRefused = why;
          } else {
            sharedRefused = shared + "/" + uid + " is no folder of this user's own";
          }
        }
      } else {
        sharedRefused = shared + " cannot be opened as a sticky folder";
      }
    }
  }
  const std::string name = ".Trash-" + uid;
  folders.path = topPath + "/" + name;
  const std::string before = sharedRefused.empty() ? std::string() : sharedRefused + "; ";
  if (::mkdirat(top.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    why = before + folders.path + " cannot be made: " + Reason(errno);
    return Found::No;
  }
  Descriptor mine(::openat(top.get(), name.c_str(), kOwnFolderFlags));
  if (!mine.ok() || !OwnFolder(mine.get())) {
    why = before + folders.path + " is no folder of this user's own";
    return Found::No;
  }
  why = OpenTrashParts(mine.get(), volume, folders);
  if (!why.empty()) why = before + why;
  return why.empty() ? Found::Yes : Found::No;
}

// The file's own name, cut (at a character's start) so that the trash's
// names made of it fit in a folder entry.
std::string FittingName(const std::string& name) {
  if (name.size() + kTrashNameReserve <= kNameMax) return name;
  std::size_t cut = kNameMax - kTrashNameReserve;
  while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

std::string TrashName(const std::string& base, unsigned number) {
  return number <= 1 ? base : base + "." + std::to_string(number);
}

bool Taken(const TrashFolders& folders, const std::string& base, unsigned number) {
  struct stat info {};
  const std::string name = TrashName(base, number);
  return ::fstatat(folders.files.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ||
         ::fstatat(folders.info.get(), (name + ".trashinfo").c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The first free number for base, assuming the taken ones run from 1
// without a gap, as this code leaves them: found by doubling, then halving,
// so that the thousandth file of one name costs a few looks, not a
// thousand. A gap left by others only means a later number is used.
unsigned FirstFree(const TrashFolders& folders, const std::string& base) {
  if (!Taken(folders, base, 1)) return 1;
  unsigned low = 1, high = 2;
  while (Taken(folders, base, high)) {
    low = high;
    if (high > (1u << 30)) return high + 1;
    high *= 2;
  }
  while (high - low > 1) {
    const unsigned middle = low + (high - low) / 2;
    (Taken(folders, base, middle) ? low : high) = middle;
  }
  return high;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Renames folder/name to files/target, failing with EEXIST rather than
// replacing anything there.
int RenameNoReplace(int folder, const std::string& name, int files, const std::string& target) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(folder, name.c_str(), files, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Without the flag: target was seen free and the info file of that name
  // is held, so only another trashing program could take it meanwhile.
  struct stat info {};
  if (::fstatat(files, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder, name.c_str(), files, target.c_str()) == 0 ? 0 : errno;
}

std::string AbsolutePath(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path : CurrentFolder() + path;
}

}  // namespace

std::string HomeTrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    std::string folder = data;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder == "/" ? "/Trash" : folder + "/Trash";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return (folder == "/" ? std::string() : folder) + "/.local/share/Trash";
}

TrashResult FileBelowPlace::MoveToTrash(const FileIdentity& expected) {
  Volume volume;
  if (folder_ < 0) return TrashResult::FailedWith(Status::FromErrno(EBADF));
  if (!VolumeAt(folder_, name_.c_str(), AT_SYMLINK_NOFOLLOW, volume))
    return TrashResult::FailedWith(Status::FromErrno(errno));
  TrashFolders trash;
  std::string why;
  Found found = HomeTrash(volume, trash, why);
  if (found == Found::NotThisOne) found = TopTrash(folder_, volume, trash, why);
  if (found != Found::Yes) return TrashResult::NoTrashBecause(why);

  // The record that lets the file be put back is written first, under a
  // name no entry of the trash has yet; the file follows under that name.
  const std::string text = TrashInfoText(AbsolutePath(path_), std::time(nullptr));
  const std::string base = FittingName(name_);
  for (unsigned number = FirstFree(trash, base), tries = 0; tries < 64; ++number, ++tries) {
    const std::string target = TrashName(base, number);
    const std::string infoName = target + ".trashinfo";
    Descriptor info(
        ::openat(trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info.ok()) {
      if (errno == EEXIST) continue;
      return TrashResult::NoTrashBecause(trash.path + "/info cannot be written: " + Reason(errno));
    }
    bool written = WriteAll(info.get(), text);
    int writeError = errno;
    if (::close(info.release()) != 0 && written) {
      written = false;
      writeError = errno;
    }
    if (!written) {
      const int error = writeError;
      ::unlinkat(trash.info.get(), infoName.c_str(), 0);
      return TrashResult::NoTrashBecause(trash.path + "/info cannot be written: " + Reason(error));
    }
    // Checked last right before the move, as a delete would be.
    if (Status still = StillExpected(expected); !still.ok()) {
      ::unlinkat(trash.info.get(), infoName.c_str(), 0);
      return TrashResult::FailedWith(still);
    }
    const int error = RenameNoReplace(folder_, name_, trash.files.get(), target);
    if (error == 0) return {TrashOutcome::Trashed, {}, trash.path + "/files/" + target};
    ::unlinkat(trash.info.get(), infoName.c_str(), 0);
    if (error == EEXIST) continue;
    if (error == EXDEV) return TrashResult::NoTrashBecause("the trash " + trash.path + " is on another volume");
    return TrashResult::FailedWith(Status::FromErrno(error));
  }
  return TrashResult::NoTrashBecause("no free name for it was found in the trash " + trash.path);
}

}  // namespace veltrane::platform
