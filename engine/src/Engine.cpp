// The library's C entry points: argument checks, the open checks that give
// results 1 and 2, and the choice between the binary and the text compare.
#include "veltrane/engine.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "BinaryCompare.h"
#include "InputFile.h"
#include "Options.h"
#include "OutputQueue.h"
#include "OutputRecord.h"
#include "PairQueue.h"
#include "RecordFormat.h"
#include "TextCompare.h"

namespace veltrane::engine {
namespace {

constexpr char kVersion[] = "Veltrane engine 1.0";

int32_t OpenError(int32_t result, const char* which, const std::string& reason, bool binary, const char* path1,
                  const char* path2, OutputRecord& record) {
  AppendRecordHeader(record, result == VELTRANE_FILE1_OPEN_ERR ? "File1 Open Err." : "File2 Open Err.", binary, path1,
                     path2);
  record.Append(which);
  record.Append(reason);
  record.Append('\n');
  return result;
}

// The results a record's header names. A one-sided pair (option N) keeps
// its open error whatever the compare with nothing found.
struct Headline {
  const char* same = "Same";
  const char* different = "Different";
};

int32_t MatchBinary(const InputFile& file1, const InputFile& file2, const char* path1, const char* path2,
                    const Headline& headline, OutputRecord& record) {
  BinaryOutcome outcome = CompareBinary(file1, file2);
  if (outcome.Same()) {
    AppendRecordHeader(record, headline.same, true, path1, path2);
    return VELTRANE_SAME;
  }
  AppendRecordHeader(record, headline.different, true, path1, path2);
  WriteBinaryListing(outcome, record);
  return VELTRANE_DIFFERENT;
}

int32_t MatchText(const InputFile& file1, const InputFile& file2, const char* path1, const char* path2,
                  const CompareOptions& options, int32_t sameLines, const Headline& headline, OutputRecord& record) {
  TextRequest request{path1, path2, &file1, &file2, options, sameLines, headline.different};
  switch (CompareText(request, record)) {
    case TextVerdict::Same:
      AppendRecordHeader(record, headline.same, false, path1, path2);
      return VELTRANE_SAME;
    case TextVerdict::Different:
      return VELTRANE_DIFFERENT;
    case TextVerdict::Stopped:
      return VELTRANE_STOPPED;
    case TextVerdict::NoMemory:
      break;
  }
  // Not enough memory for the line tables: settle the verdict byte by byte.
  if (!record.DiscardUnwritten()) record.Append("\n(record cut short: out of memory)\n");
  BinaryOutcome outcome = CompareBinary(file1, file2);
  AppendRecordHeader(record, outcome.Same() ? headline.same : headline.different, false, path1, path2);
  record.Append("too large to diff in memory; compared byte for byte\n");
  if (outcome.Same()) return VELTRANE_SAME;
  WriteBinaryListing(outcome, record);
  return VELTRANE_DIFFERENT;
}

// A file that could not be read to its end (a failing disk) is an open
// error of its side, with the system's reason; nothing read from the pair
// is kept, as the verdict would rest on bytes that were never read.
int32_t ReadFailed(const InputFile& file1, const InputFile& file2, bool binary, const char* path1, const char* path2,
                   OutputRecord& record) {
  const bool first = file1.ReadError() != 0;
  const std::string reason = std::strerror(first ? file1.ReadError() : file2.ReadError());
  const int32_t result = first ? VELTRANE_FILE1_OPEN_ERR : VELTRANE_FILE2_OPEN_ERR;
  if (!record.DiscardUnwritten()) {
    record.Append(first ? "\n(record cut short: file 1: " : "\n(record cut short: file 2: ");
    record.Append(reason);
    record.Append(")\n");
    return result;
  }
  return OpenError(result, first ? "file 1: " : "file 2: ", reason, binary, path1, path2, record);
}

// A file cut short by another program while it was read was not seen
// whole: the pair is different, and its record lists nothing read from it,
// since what was read no longer is the file.
int32_t ChangedWhileRead(const InputFile& file1, const InputFile& file2, bool binary, const char* path1,
                         const char* path2, const Headline& headline, OutputRecord& record) {
  if (!record.DiscardUnwritten()) {
    record.Append(file1.Changed() ? "\n(record cut short: file 1 changed while it was read)\n"
                                  : "\n(record cut short: file 2 changed while it was read)\n");
    return VELTRANE_DIFFERENT;
  }
  AppendRecordHeader(record, headline.different, binary, path1, path2);
  if (file1.Changed()) record.Append("file 1: changed while it was read\n");
  if (file2.Changed()) record.Append("file 2: changed while it was read\n");
  return VELTRANE_DIFFERENT;
}

// Match gives this instead of a verdict when the pair is larger than the
// caller asked for, or when a file could not be opened for want of
// descriptors or memory while comparing ahead: the many workers hold more
// files open at once than the caller ever does, so such a failure is theirs,
// not the pair's. Nothing is appended to the record then.
constexpr int32_t kLeftToCaller = -1;

// A stop (StopPairs) came while the pair was read: no verdict, and no
// record, unless part of it already went out (a record over 16 MiB, whose
// verdict "Different" was settled before it was written); a line then
// ends it, and the verdict stands.
int32_t StoppedPartWay(OutputRecord& record) {
  if (record.DiscardUnwritten()) return VELTRANE_STOPPED;
  record.Append("\n(record cut short: stopped)\n");
  return VELTRANE_DIFFERENT;
}

bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// What an open that failed for want of descriptors or memory gives.
enum class OnShortage { kOpenError, kLeaveToCaller };
// Whether a stop asked (StopPairs) ends the compare: MatchPair's own, on
// the caller's thread, yes; a pair compared ahead (small, done in a moment)
// and PairVerdict (a delete waits for its answer) no.
enum class OnStop { kIgnore, kHeed };

// folder1 and folder2: where an announced pair's files were listed (else
// unknown, and the files are opened by path).
int32_t Match(const char* path1, const char* path2, const char* optionText, bool binary, int32_t sameLines,
              OutputRecord& record, uint64_t bothUpTo, OnShortage onShortage, OnStop onStop,
              const FolderSeen& folder1 = {}, const FolderSeen& folder2 = {}) {
  const bool leave = onShortage == OnShortage::kLeaveToCaller;
  const CompareOptions options = ParseOptions(optionText);
  InputFile file1, file2;
  std::string reason1, reason2;
  // With N, the one side of a pair that does not exist stands for an empty
  // file; the pair keeps that side's open error as its result.
  int32_t absentSide = 0;
  if (!file1.OpenListed(path1, folder1, 0, reason1)) {
    if (leave && ShortOfResources(file1.OpenErrno())) return kLeftToCaller;
    if (!options.absentIsEmpty || !file1.Missing())
      return OpenError(VELTRANE_FILE1_OPEN_ERR, "file 1: ", reason1, binary, path1, path2, record);
    absentSide = VELTRANE_FILE1_OPEN_ERR;
  }
  if (!file2.OpenListed(path2, folder2, 1, reason2)) {
    if (leave && ShortOfResources(file2.OpenErrno())) return kLeftToCaller;
    if (absentSide != 0)  // both missing: nothing to add or remove
      return OpenError(VELTRANE_FILE1_OPEN_ERR, "file 1: ", reason1, binary, path1, path2, record);
    if (!options.absentIsEmpty || !file2.Missing())
      return OpenError(VELTRANE_FILE2_OPEN_ERR, "file 2: ", reason2, binary, path1, path2, record);
    absentSide = VELTRANE_FILE2_OPEN_ERR;
  }
  if (absentSide == VELTRANE_FILE1_OPEN_ERR) file1.OpenEmpty();
  if (absentSide == VELTRANE_FILE2_OPEN_ERR) file2.OpenEmpty();
  Headline headline;
  if (absentSide != 0)
    headline.same = headline.different = absentSide == VELTRANE_FILE1_OPEN_ERR ? "File1 Open Err." : "File2 Open Err.";
  if (file1.Size() > bothUpTo || file2.Size() > bothUpTo - file1.Size()) return kLeftToCaller;

  // One file under two names is the same without reading it.
  if (absentSide == 0 && file1.Device() == file2.Device() && file1.Inode() == file2.Inode()) {
    AppendRecordHeader(record, "Same", binary, path1, path2);
    return VELTRANE_SAME;
  }
  // A file that cannot be read is an open error before the other is read.
  file1.PreloadIfSmall();
  if (file1.ReadError() != 0) return ReadFailed(file1, file2, binary, path1, path2, record);
  file2.PreloadIfSmall();
  if (file2.ReadError() != 0) return ReadFailed(file1, file2, binary, path1, path2, record);
  // A pair held in memory whole is done in a moment: it is never stopped.
  if (onStop == OnStop::kHeed && (file1.Bytes() == nullptr || file2.Bytes() == nullptr)) {
    file1.HeedStop(true);
    file2.HeedStop(true);
  }
  const int32_t result = binary ? MatchBinary(file1, file2, path1, path2, headline, record)
                                : MatchText(file1, file2, path1, path2, options, sameLines, headline, record);
  if (result == VELTRANE_STOPPED || file1.Stopped() || file2.Stopped()) return StoppedPartWay(record);
  file1.CheckEnd();
  file2.CheckEnd();
  if (file1.ReadError() != 0 || file2.ReadError() != 0) return ReadFailed(file1, file2, binary, path1, path2, record);
  if (file1.Changed() || file2.Changed()) {
    const int32_t changed = ChangedWhileRead(file1, file2, binary, path1, path2, headline, record);
    return absentSide != 0 ? absentSide : changed;
  }
  return absentSide != 0 ? absentSide : result;
}

// The record of a pair whose compare ran out of memory: the gathered part is
// dropped and a record of its own written in its place, or, when part of it
// already went out, a last line ends it. The failure counts as an output
// fault, since the pair's details are missing; so the caller learns of it.
void OutOfMemory(bool binary, const char* path1, const char* path2, OutputRecord& record) noexcept {
  NoteOutputFault();
  try {
    if (record.DiscardUnwritten()) {
      AppendRecordHeader(record, "Different", binary, path1, path2);
      record.Append("out of memory: not compared to the end\n");
    } else {
      record.Append("\n(record cut short: out of memory)\n");
    }
    record.Finish();
  } catch (...) {
    record.Abandon();
  }
}

}  // namespace
}  // namespace veltrane::engine

namespace veltrane::engine {
namespace {

// Pairs up to this size, both files together, are compared whole on a
// worker when announced: below it the engine starts no helper threads of its
// own, and a worker's records stay small. Larger pairs are left to the
// caller's MatchPair, which compares them on helper threads.
constexpr uint64_t kAheadUpTo = uint64_t{4} << 20;

// MatchPair's whole work, for a worker asked to compare a pair its caller
// could not open (CompareOnWorker): any size, a stop heeded, the record
// kept for the caller to write.
bool CompareOnWorkerNow(const PairArguments& pair, PairAhead& ahead) {
  OutputRecord record(OutputRecord::HoldIn{ahead.record});
  const int32_t result = Match(pair.file1, pair.file2, pair.options, pair.mode == 1, pair.sameLines, record, UINT64_MAX,
                               OnShortage::kOpenError, OnStop::kHeed, pair.folder1, pair.folder2);
  ahead.record.swap(record.HeldBytes());
  if (result == VELTRANE_STOPPED) ahead.record.clear();
  ahead.result = result;
  return true;
}

// MatchPair's work on the caller's thread, its record written at once.
int32_t MatchHere(const PairArguments& pair) {
  const bool binary = pair.mode == 1;
  try {
    OutputRecord record(pair.output);
    try {
      int32_t result = Match(pair.file1, pair.file2, pair.options, binary, pair.sameLines, record, UINT64_MAX,
                             OnShortage::kLeaveToCaller, OnStop::kHeed, pair.folder1, pair.folder2);
      if (result == kLeftToCaller) {
        // Short of descriptors or memory: what the workers hold may be what
        // is missing, and a run one pair at a time would not have met that.
        // Once they are all idle, try again; a worker, whose descriptor
        // table holds none of this thread's (the output file, a listing),
        // has the last try; then the failure is the pair's own.
        {
          const WorkersPaused paused;
          result = Match(pair.file1, pair.file2, pair.options, binary, pair.sameLines, record, UINT64_MAX,
                         OnShortage::kLeaveToCaller, OnStop::kHeed, pair.folder1, pair.folder2);
        }
        thread_local PairAhead fromWorker;
        if (result == kLeftToCaller && CompareOnWorker(pair, CompareOnWorkerNow, fromWorker)) {
          record.Abandon();
          if (fromWorker.result == VELTRANE_STOPPED) return VELTRANE_STOPPED;
          QueueRecord(pair.output, fromWorker.record);
          return fromWorker.result;
        }
        if (result == kLeftToCaller)
          result = Match(pair.file1, pair.file2, pair.options, binary, pair.sameLines, record, UINT64_MAX,
                         OnShortage::kOpenError, OnStop::kHeed, pair.folder1, pair.folder2);
      }
      if (result == VELTRANE_STOPPED) {
        record.Abandon();
        return result;
      }
      record.Finish();
      return result;
    } catch (...) {
      // Only allocation throws (memory ran out, here or on a helper
      // thread): the pair is never called the same, and its record,
      // whole, says why.
      OutOfMemory(binary, pair.file1, pair.file2, record);
      return VELTRANE_DIFFERENT;
    }
  } catch (...) {
    // Not even the record could be set up.
    NoteOutputFault();
    return VELTRANE_DIFFERENT;
  }
}

// A worker's part (PairQueue.h): the whole of MatchPair but the write. A
// failure (memory) leaves the pair to the caller, who meets it itself.
bool CompareAhead(const PairArguments& pair, PairAhead& ahead) {
  OutputRecord record(OutputRecord::HoldIn{ahead.record});
  const int32_t result = Match(pair.file1, pair.file2, pair.options, pair.mode == 1, pair.sameLines, record, kAheadUpTo,
                               OnShortage::kLeaveToCaller, OnStop::kIgnore, pair.folder1, pair.folder2);
  ahead.record.swap(record.HeldBytes());
  if (result == kLeftToCaller) {
    ahead.record.clear();
    return false;
  }
  ahead.result = result;
  return true;
}

// Only complete argument lists are compared ahead.
bool Usable(const PairArguments& pair) {
  return pair.file1 != nullptr && pair.file2 != nullptr && pair.output != nullptr && pair.options != nullptr;
}

}  // namespace
}  // namespace veltrane::engine

namespace veltrane::engine {
namespace {

// The result of a pair a worker compared ahead, its record queued; false
// when the pair is the caller's to compare, and then,
// when the pair was announced, pair gets the folders its files were listed
// in.
bool MatchAhead(PairArguments& pair, int32_t& result) {
  if (!Usable(pair)) return false;
  // A record taken from a worker; its buffer is kept for the next one.
  thread_local PairAhead ahead;
  if (!TakeAnnouncedPair(pair, ahead)) {
    pair.folder1 = ahead.folder1;
    pair.folder2 = ahead.folder2;
    return false;
  }
  QueueRecord(pair.output, ahead.record);
  result = ahead.result;
  return true;
}

}  // namespace
}  // namespace veltrane::engine

extern "C" int32_t MatchPair(const char* file1, const char* file2, const char* output, const char* options,
                             int32_t mode, int32_t same_lines) {
  using namespace veltrane::engine;
  PairArguments pair{file1, file2, output, options, mode, same_lines};
  int32_t result = 0;
  if (MatchAhead(pair, result)) return result;
  result = MatchHere(pair);
  if (pair.folder1.known || pair.folder2.known) ReleaseFoldersIfNoPairWaits();
  return result;
}

extern "C" int32_t MatchQueuedPair(const char* file1, const char* file2, const char* output, const char* options,
                                   int32_t mode, int32_t same_lines) {
  using namespace veltrane::engine;
  int32_t result = 0;
  PairArguments pair{file1, file2, output, options, mode, same_lines};
  return MatchAhead(pair, result) ? result : -1;
}

extern "C" int32_t QueuePair(const char* file1, const char* file2, const char* output, const char* options,
                             int32_t mode, int32_t same_lines) {
  using namespace veltrane::engine;
  const PairArguments pair{file1, file2, output, options, mode, same_lines};
  if (Usable(pair) && *output != '\0') AnnouncePair(pair, CompareAhead);
  return 0;
}

extern "C" int32_t ForgetQueuedPairs(void) {
  veltrane::engine::ForgetAnnouncedPairs();
  return 0;
}

extern "C" int32_t PairVerdict(const char* file1, const char* file2, const char* options, int32_t mode,
                               int32_t same_lines) {
  using namespace veltrane::engine;
  try {
    // Always read now: a pair compared ahead for a run is never the answer.
    OutputRecord record{OutputRecord::Discard{}};
    return Match(file1, file2, options, mode == 1, same_lines, record, UINT64_MAX, OnShortage::kOpenError,
                 OnStop::kIgnore);
  } catch (...) {
    // As in MatchPair: a failure is never "the same". No record was to be
    // written, so no output fault is counted.
    return VELTRANE_DIFFERENT;
  }
}

extern "C" int32_t DllVer(char* buffer) {
  if (buffer == nullptr) return 0;
  constexpr size_t length = sizeof(veltrane::engine::kVersion) - 1;
  std::memcpy(buffer, veltrane::engine::kVersion, length + 1);
  return static_cast<int32_t>(length);
}

extern "C" int32_t PrefetchPair(const char* file1, const char* file2) {
  (void)file1;
  (void)file2;
  return 0;
}

extern "C" int32_t StopPairs(void) {
  veltrane::engine::AskStop();
  return 0;
}

extern "C" int32_t ResumePairs(void) {
  veltrane::engine::ClearStop();
  return 0;
}

extern "C" int32_t OutputFaultCount(void) { return veltrane::engine::OutputFaults(); }

extern "C" int32_t WriteGatheredRecords(void) {
  veltrane::engine::DrainRecords();
  return 0;
}

extern "C" int32_t BindOutput(const char* output, int32_t fd) {
  if (output == nullptr || *output == '\0') return -1;
  try {
    veltrane::engine::BindOutputPath(output, fd);
  } catch (...) {
    return -1;  // no memory for the binding
  }
  return 0;
}

extern "C" int32_t ReleaseOutput(const char* output) {
  if (output == nullptr) return -1;
  veltrane::engine::DrainRecords();
  veltrane::engine::ReleaseHeldFolders();  // the run is over: no folder stays in use
  try {
    return veltrane::engine::ReleaseOutputPath(output) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}
