// One input file of a pair: opened safely, read in large blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace veltrane::engine {

// The folder a file of an announced pair lies in, as it stood when the pair
// was announced, right after the walk listed it: its device and inode.
struct FolderSeen {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
};

// The folder part of path ("." for a bare name) and its identity now: one
// stat, or none when the folder is the one of the last call with the same
// `last` (the announcements of one folder come one after another).
FolderSeen SeeFolderOf(const char* path, std::string& lastFolder, FolderSeen& last);

// A thread opens the files of announced pairs relative to the folders it
// holds, one for each side, instead of by path: one name looked up, not
// the whole path. Opening a folder compares it with the one announced, so
// a folder swapped (for a link, or another folder) after the listing is
// never taken for it. A worker holds folders of its own, while it works
// through a batch of pairs (HoldFoldersOfItsOwn, once when it starts); the
// callers' threads share one pair of folders, until the run lets go of them.
// ReleaseHeldFolders closes the folders the calling thread uses.
void HoldFoldersOfItsOwn() noexcept;
void ReleaseHeldFolders() noexcept;

// What an Open relative to a held folder gives when the folder at the
// path is no longer the one the walk listed.
inline constexpr char kFolderReplaced[] = "folder replaced since it was listed";

// An open regular file. Opening never blocks: the type is checked before the
// file is opened and again on the open descriptor, so a FIFO, a device or a
// folder is refused without being read.
//
// Files are only ever read with pread, never mapped: a mapped page past the
// end of a file that another program cuts short kills the process (SIGBUS),
// while a read simply comes up short. A file that comes up short is marked
// changed, and the pair gets no verdict on its content.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens path; on failure returns false and sets reason to a short text
  // ("No such file or directory", "not a regular file", ...).
  bool Open(const char* path, std::string& reason);
  // Opens path, a file of an announced pair whose folder was seen as
  // `folder`, relative to the thread's held folder for that side (0 or 1):
  // one open by name, with the type checked on the descriptor alone, since
  // the listing found a regular file there (a link to one is followed, as
  // the listing followed it). An unknown folder, or one that cannot be held
  // for want of descriptors, is opened by path as Open does; the results
  // are Open's, but for a folder replaced since it was listed, which gives
  // false with reason kFolderReplaced.
  bool OpenListed(const char* path, const FolderSeen& folder, int side, std::string& reason);
  // The errno of a failed Open (0 when it failed for another reason).
  int OpenErrno() const { return openErrno_; }
  // Whether a failed Open found nothing at all at the path.
  bool Missing() const { return missing_; }
  // After an Open that found nothing: the file stands for an empty one, held
  // in memory (a one-sided pair compared as diff -N does).
  void OpenEmpty();

  // The length compared: the size the system gave at the open, or, for a
  // file held in memory, the length read.
  uint64_t Size() const { return size_; }
  uint64_t Device() const { return device_; }
  uint64_t Inode() const { return inode_; }
  // A C run-time descriptor (on Windows too, holding the file's handle).
  int Fd() const { return fd_; }

  // Reads up to length bytes at offset, never past Size(), retrying short
  // reads. Returns the count read. Less than the part of [offset, offset +
  // length) below Size() means that the file ended early, and marks it
  // changed, that a read failed (ReadError), or that a stop was heeded
  // (Stopped). Safe to call from several threads at once.
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const;

  // The whole content when the file is held in memory (small or read
  // ahead), else null.
  const char* Bytes() const { return isPreloaded_ ? preloaded_->data() : nullptr; }

  // Whether a read found the file shorter than Size(): another program cut
  // it while it was compared.
  bool Changed() const { return changed_.load(std::memory_order_relaxed); }

  // The errno of the first read that failed (a failing disk, EIO), or 0. A
  // file that could not be read to its end is an open error of its side:
  // what was not read is never taken for content.
  int ReadError() const { return readError_.load(std::memory_order_relaxed); }

  // Whether a read found a stop asked (StopPairs) and read nothing: the
  // pair is to end without a verdict.
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

  // Read whole and unchanged so far, with no read left out for a stop: a
  // verdict on its content can stand.
  bool Intact() const { return !Changed() && ReadError() == 0 && !Stopped(); }

  // Whether reads in pieces first look for a stop asked (StopAsked): a
  // MatchPair call heeds it until its verdict is settled, PairVerdict never.
  // A read that finds one reads nothing and marks the file stopped. Files
  // held in memory are never stopped: their one read is done.
  void HeedStop(bool heed) const { heedsStop_.store(heed, std::memory_order_relaxed); }
  bool HeedsStop() const { return heedsStop_.load(std::memory_order_relaxed); }

  // Small files are read once and served from memory afterwards: a folder
  // run compares thousands of them, and every read is a system call. Such
  // a file is read to its end whatever its size said (ReadToEnd), and its
  // size becomes the length read.
  static constexpr uint64_t kPreloadUpTo = uint64_t{1} << 20;
  void PreloadIfSmall();

  // For a file read in pieces (not held in memory): whether it holds bytes
  // past Size() now, after the compare. Such a file grew while it was
  // compared, or its size never told its length; either way it is marked
  // changed. One read.
  void CheckEnd();

 private:
#if !defined(_WIN32)
  bool Adopt(int fd, const char* notRegular, std::string& reason);
#endif
  // A buffer of the thread's own, taken for the file held in memory and
  // given back when the file is closed: a folder run reads thousands of
  // small files, and none needs an allocation or zeroed memory of its own.
  // Its first Size() bytes are the content.
  std::string* preloaded_ = nullptr;
  bool isPreloaded_ = false;
  mutable std::atomic<bool> changed_{false};
  mutable std::atomic<int> readError_{0};
  mutable std::atomic<bool> stopped_{false};
  mutable std::atomic<bool> heedsStop_{false};
  void NoteReadError(int error) const;
  int fd_ = -1;
  int openErrno_ = 0;
  bool missing_ = false;
  uint64_t size_ = 0;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

// The stop of StopPairs and ResumePairs: one flag for the process, set and
// cleared from any thread or a signal handler (a lock-free store), looked
// at once a read block by the files that heed it.
void AskStop() noexcept;
void ClearStop() noexcept;
bool StopAsked() noexcept;

// Reads the file open as fd from its start to its end into content, not
// trusting its size: a file of a pseudo file system reports 0 (/proc) or a
// page (/sys) whatever it holds. Asks for one byte more than `expected`
// (the size the system gave), so that the first read of a plain file
// already shows its end; only when the length read is not that size does
// it read on until a read brings nothing. Gives up with EFBIG past `limit`
// bytes. The first `length` bytes of content are what was read; content
// may be longer (a buffer kept from an earlier file is only ever grown).
// Returns 0, or the errno of the read that failed. Throws std::bad_alloc.
int ReadToEnd(int fd, uint64_t expected, uint64_t limit, std::string& content, size_t& length);

}  // namespace veltrane::engine
