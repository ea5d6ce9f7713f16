#include "InputFile.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "WindowsFile.h"
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace veltrane::engine {

namespace {
// pread: up to length bytes at offset, the count read, or -1 with errno set.
long long ReadAtOffset(int fd, char* buffer, size_t length, uint64_t offset) {
#if defined(_WIN32)
  return windows::ReadAtOffset(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), buffer, length, offset);
#else
  return ::pread(fd, buffer, length, static_cast<off_t>(offset));
#endif
}
#if !defined(_WIN32)
// O_NOATIME for a file the process may open so (its owner, or root): a run
// reads many files, and stamping each one's access time is work the kernel
// need not do. Another user's file would refuse the open (EPERM).
int NoAccessTimeFlag(const struct stat& file) {
#if defined(O_NOATIME)
  static const uid_t user = ::geteuid();
  return user == 0 || file.st_uid == user ? O_NOATIME : 0;
#else
  (void)file;
  return 0;
#endif
}
#endif

// The thread's buffers for files held in memory, free for the next file.
// A pair takes two at most; they keep the size of the largest file read.
class PreloadBuffers {
 public:
  std::string* Take() {
    if (free_.empty()) {
      owned_.push_back(std::make_unique<std::string>());
      return owned_.back().get();
    }
    std::string* buffer = free_.back();
    free_.pop_back();
    return buffer;
  }
  // Never throws: there is room for every buffer the thread owns.
  void GiveBack(std::string* buffer) noexcept { free_.push_back(buffer); }
  void MakeRoom() { free_.reserve(owned_.size() + 1); }

 private:
  std::vector<std::unique_ptr<std::string>> owned_;
  std::vector<std::string*> free_;
};

#if !defined(_WIN32)
// A folder a thread holds to open the files of announced pairs in.
struct HeldFolder {
  std::string path;  // the folder part of the pairs' paths, as given
  int fd = -1;
  FolderSeen seen;
  bool accessTimeRefused = false;  // O_NOATIME refused here: another user's files

  void Release() noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
    path.clear();
    accessTimeRefused = false;
  }
};

// A worker's own folders, or the one pair of folders the callers' threads
// share (they share a descriptor table too), so that the end of a run can
// let go of them whichever thread took them.
struct HeldFolders {
  std::mutex inUse;
  HeldFolder side[2];

  void Release() noexcept {
    std::lock_guard<std::mutex> lock(inUse);
    for (HeldFolder& held : side) held.Release();
  }
  ~HeldFolders() {
    for (HeldFolder& held : side) held.Release();
  }
};

thread_local bool t_foldersOfItsOwn = false;

HeldFolders& FoldersHere() {
  thread_local HeldFolders own;
  static HeldFolders* const shared = new HeldFolders;  // never destroyed: threads may outlive it
  return t_foldersOfItsOwn ? own : *shared;
}

bool ShortOfDescriptors(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The folder part of path, separator kept ("." for a bare name), and where
// the name starts.
std::string_view FolderPartOf(const char* path, const char*& name) {
  const char* slash = std::strrchr(path, '/');
  name = slash != nullptr ? slash + 1 : path;
  return slash != nullptr ? std::string_view(path, static_cast<size_t>(slash - path + 1)) : std::string_view(".");
}
#endif

std::atomic<bool> g_stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "StopPairs is called from signal handlers");

PreloadBuffers& ThreadBuffers() {
  thread_local PreloadBuffers buffers;
  return buffers;
}

}  // namespace

FolderSeen SeeFolderOf(const char* path, std::string& lastFolder, FolderSeen& last) {
#if defined(_WIN32)
  (void)path;
  (void)lastFolder;
  (void)last;
  return {};
#else
  const char* name = nullptr;
  const std::string_view folder = FolderPartOf(path, name);
  if (!lastFolder.empty() && folder == lastFolder) return last;
  lastFolder.assign(folder);
  last = {};
  struct stat info {};
  if (::stat(lastFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    last = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), true};
  return last;
#endif
}

void HoldFoldersOfItsOwn() noexcept {
#if !defined(_WIN32)
  t_foldersOfItsOwn = true;
#endif
}

void ReleaseHeldFolders() noexcept {
#if !defined(_WIN32)
  FoldersHere().Release();
#endif
}

void AskStop() noexcept { g_stopAsked.store(true, std::memory_order_relaxed); }
void ClearStop() noexcept { g_stopAsked.store(false, std::memory_order_relaxed); }
bool StopAsked() noexcept { return g_stopAsked.load(std::memory_order_relaxed); }

InputFile::~InputFile() {
  if (preloaded_ != nullptr) ThreadBuffers().GiveBack(preloaded_);
#if defined(_WIN32)
  if (fd_ >= 0) ::_close(fd_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

#if !defined(_WIN32)
// Takes fd as the file when it is a regular one (one fstat), else closes it:
// reason is notRegular, or by default says whether it is a folder.
bool InputFile::Adopt(int fd, const char* notRegular, std::string& reason) {
  struct stat after {};
  if (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode)) {
    const bool isFolder = S_ISDIR(after.st_mode);
    ::close(fd);
    reason = notRegular != nullptr ? notRegular : isFolder ? "is a folder" : "not a regular file";
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(after.st_size);
  device_ = static_cast<uint64_t>(after.st_dev);
  inode_ = static_cast<uint64_t>(after.st_ino);
  return true;
}
#endif

bool InputFile::Open(const char* path, std::string& reason) {
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
    return false;
  }
#if defined(_WIN32)
  // One open, then the checks on the handle: nothing can be swapped in
  // between. Devices (NUL, CON) and pipes are no regular files.
  const HANDLE handle = windows::OpenForReading(path);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    missing_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    reason = windows::ErrorText(error);
    return false;
  }
  windows::FileFacts facts;
  if (!windows::QueryFacts(handle, facts) || !facts.isRegular) {
    CloseHandle(handle);
    reason = facts.isFolder ? "is a folder" : "not a regular file";
    return false;
  }
  // A C run-time descriptor owns the handle from here on.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    openErrno_ = EMFILE;
    reason = std::strerror(EMFILE);
    return false;
  }
  fd_ = fd;
  size_ = facts.size;
  device_ = facts.device;
  inode_ = facts.inode;
  return true;
#else
  struct stat before {};
  if (::stat(path, &before) != 0) {
    openErrno_ = errno;
    missing_ = errno == ENOENT;
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    reason = S_ISDIR(before.st_mode) ? "is a folder" : "not a regular file";
    return false;
  }
  // O_NONBLOCK: should the name be swapped for a FIFO after the check,
  // the open still returns at once, and the second check refuses it.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  const int noAccessTime = NoAccessTimeFlag(before);
  int fd = ::open(path, flags | noAccessTime);
  // Owned by someone else by now: opened as any file is.
  if (fd < 0 && errno == EPERM && noAccessTime != 0) fd = ::open(path, flags);
  if (fd < 0) {
    openErrno_ = errno;
    reason = std::strerror(errno);
    return false;
  }
  return Adopt(fd, "not a regular file", reason);
#endif
}

bool InputFile::OpenListed(const char* path, const FolderSeen& folder, int side, std::string& reason) {
#if defined(_WIN32)
  (void)folder;
  (void)side;
  return Open(path, reason);
#else
  // A path too long to open stays one: the result is the path's, not the
  // folder's.
  if (!folder.known || path == nullptr || *path == '\0' || side < 0 || side > 1 || std::strlen(path) >= PATH_MAX)
    return Open(path, reason);
  const char* name = nullptr;
  const std::string_view folderPath = FolderPartOf(path, name);
  if (*name == '\0') return Open(path, reason);
  HeldFolders& folders = FoldersHere();
  std::unique_lock<std::mutex> inUse(folders.inUse);
  HeldFolder& held = folders.side[side];
  // No descriptor to spare: the held folders go, and the path open needs
  // none of its own.
  const auto byPath = [&] {
    for (HeldFolder& each : folders.side) each.Release();
    inUse.unlock();
    return Open(path, reason);
  };
  if (held.fd < 0 || held.path != folderPath || held.seen.device != folder.device || held.seen.inode != folder.inode) {
    held.Release();
    held.path.assign(folderPath);
    const int fd = ::open(held.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      held.path.clear();
      if (ShortOfDescriptors(error)) return byPath();
      // Gone, or no folder now: so is the file, for whatever may be at its
      // path by the time of a second look.
      openErrno_ = error;
      missing_ = error == ENOENT;
      reason = std::strerror(error);
      return false;
    }
    if (static_cast<uint64_t>(info.st_dev) != folder.device || static_cast<uint64_t>(info.st_ino) != folder.inode) {
      // Another folder at the path (a link put in its place): its files
      // are not the ones listed, and are never read for them.
      ::close(fd);
      held.path.clear();
      reason = kFolderReplaced;
      return false;
    }
    held.fd = fd;
    held.seen = folder;
  }
  // O_NONBLOCK: should a FIFO have been put in the listed file's place,
  // the open still returns at once, and the check below refuses it.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::openat(held.fd, name, flags | (held.accessTimeRefused ? 0 : O_NOATIME));
  if (fd < 0 && errno == EPERM && !held.accessTimeRefused) {
    // Not the owner: O_NOATIME is refused, here and most likely for the
    // folder's other files.
    held.accessTimeRefused = true;
    fd = ::openat(held.fd, name, flags);
  }
  if (fd < 0) {
    const int error = errno;
    if (ShortOfDescriptors(error)) return byPath();
    openErrno_ = error;
    missing_ = error == ENOENT;
    reason = std::strerror(error);
    return false;
  }
  return Adopt(fd, nullptr, reason);
#endif
}

void InputFile::OpenEmpty() {
  if (preloaded_ == nullptr) {
    PreloadBuffers& buffers = ThreadBuffers();
    buffers.MakeRoom();
    preloaded_ = buffers.Take();
  }
  size_ = 0;
  isPreloaded_ = true;
}

void InputFile::PreloadIfSmall() {
  if (isPreloaded_ || size_ > kPreloadUpTo) return;
  if (preloaded_ == nullptr) {
    PreloadBuffers& buffers = ThreadBuffers();
    buffers.MakeRoom();
    preloaded_ = buffers.Take();
  }
  // One snapshot of the file: what it held when it was read is compared,
  // so a file cut meanwhile is simply shorter, not changed.
  size_t length = 0;
  if (const int error = ReadToEnd(fd_, size_, UINT64_MAX, *preloaded_, length)) NoteReadError(error);
  size_ = length;
  isPreloaded_ = true;
}

void InputFile::CheckEnd() {
  if (isPreloaded_ || fd_ < 0) return;
  char byte = 0;
  long long got;
  do {
    got = ReadAtOffset(fd_, &byte, 1, size_);
  } while (got < 0 && errno == EINTR);
  if (got > 0) changed_.store(true, std::memory_order_relaxed);
  if (got < 0) NoteReadError(errno);
}

void InputFile::NoteReadError(int error) const {
  int none = 0;
  readError_.compare_exchange_strong(none, error != 0 ? error : EIO, std::memory_order_relaxed);
}

int ReadToEnd(int fd, uint64_t expected, uint64_t limit, std::string& content, size_t& length) {
  // Room for one byte more than expected, within the limit; a buffer that
  // has it already is not touched (resizing would zero it).
  const auto within = [limit](uint64_t size) { return static_cast<size_t>(size < limit ? size : limit); };
  if (content.size() < within(expected + 1)) content.resize(within(expected + 1));
  size_t room = within(content.size());
  size_t done = 0;
  int error = 0;
  for (;;) {
    if (done == room) {
      if (done >= limit) {
        error = EFBIG;
        break;
      }
      const size_t grown = within(uint64_t{done} * 2 + 4096);
      if (content.size() < grown) content.resize(grown);
      room = within(content.size());
    }
    const long long got = ReadAtOffset(fd, content.data() + done, room - done, done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
    // A plain file ends where its size said: no second read to learn it.
    if (done == expected && done < room) break;
  }
  length = done;
  return error;
}

size_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  if (offset >= size_) return 0;
  if (length > size_ - offset) length = static_cast<size_t>(size_ - offset);
  if (isPreloaded_) {
    std::memcpy(buffer, preloaded_->data() + offset, length);
    return length;
  }
  if (heedsStop_.load(std::memory_order_relaxed) && StopAsked()) {
    stopped_.store(true, std::memory_order_relaxed);
    return 0;
  }
  size_t done = 0;
  while (done < length) {
    const long long got = ReadAtOffset(fd_, buffer + done, length - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      NoteReadError(errno);
      return done;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done < length) changed_.store(true, std::memory_order_relaxed);
  return done;
}

}  // namespace veltrane::engine
