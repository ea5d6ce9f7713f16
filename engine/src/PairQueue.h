// Comparing the coming pairs of a folder run ahead, on worker threads.
//
// A folder run compares many small pairs, and per pair nearly all the time
// is the system calls to open, read and close four files' worth of data. The
// walk announces every pair of a folder as soon as it has listed the folder
// (QueuePair); worker threads compare announced pairs whole, a bounded window
// ahead, and keep each verdict and its record. MatchPair takes them in its
// own call order, so the results and the output file are those of the same
// calls made one at a time.
//
// Freshness: a worker opens and reads a pair only after it was announced, so
// every verdict taken from here rests on reads made after the walk listed
// the files; nothing read before an announcement is ever used.
#pragma once

#include <cstdint>
#include <string>

#include "InputFile.h"

namespace veltrane::engine {

// The arguments of one MatchPair call.
struct PairArguments {
  const char* file1;
  const char* file2;
  const char* output;
  const char* options;
  int32_t mode;
  int32_t sameLines;
  // The folders of the two files as seen when the pair was announced;
  // unknown for a call that was not announced.
  FolderSeen folder1 = {};
  FolderSeen folder2 = {};
};

// What a worker made of a pair: the verdict and the whole record.
struct PairAhead {
  int32_t result = 0;
  std::string record;
  // Set also when the pair is left to the caller: where it was announced.
  FolderSeen folder1, folder2;
};

// Compares a pair on a worker: MatchPair's work, its record kept in record
// instead of written. Returns false when the pair is to be compared by the
// caller instead (a large pair, or no memory on the worker).
using PairWork = bool (*)(const PairArguments& pair, PairAhead& ahead);

// Announces a pair: MatchPair will soon be called with these very arguments,
// in the order of the announcements. Cheap on the caller's thread; never
// blocks on a file. work is the same function for every call.
void AnnouncePair(const PairArguments& pair, PairWork work);

// When an announced pair has exactly these arguments (announcements before
// it are dropped: the caller skipped them) and a worker compared it, waits
// until the worker is done and moves its verdict and record into ahead.
// False otherwise: the caller compares the pair itself, with the folders
// set in ahead when the pair was announced (else unknown).
bool TakeAnnouncedPair(const PairArguments& pair, PairAhead& ahead);

// Has a worker compare the pair with work now and waits for it: for a pair
// the caller could not open for want of descriptors, since a worker's own
// table holds none of the caller's. False when no worker could do it.
bool CompareOnWorker(const PairArguments& pair, PairWork work, PairAhead& ahead);

// Lets go of the folders the callers' threads hold (ReleaseHeldFolders)
// when no announced pair waits: the run's pairs are done.
void ReleaseFoldersIfNoPairWaits();

// Drops every announcement not taken yet (a run that stopped early), and
// lets go of the folders the callers' threads hold.
void ForgetAnnouncedPairs();

// While one lives, no worker compares anything (it waits until those at
// work are done), so no file is open on a worker. Never throws.
class WorkersPaused {
 public:
  WorkersPaused();
  ~WorkersPaused();
  WorkersPaused(const WorkersPaused&) = delete;
  WorkersPaused& operator=(const WorkersPaused&) = delete;

 private:
  bool paused_ = false;
};

}  // namespace veltrane::engine
