#include "records/RecordIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/LargeBlock.h"
#include "platform/Threads.h"
#include "records/LineStream.h"
#include "records/PathField.h"
#include "records/Scan.h"

namespace veltrane::records {

namespace {

constexpr std::uint64_t kFarOffset = UINT32_MAX;

// A path field on a "--- " or "+++ " line of another program's diff: a
// quoted field, or the text up to a tab (before a time stamp) without a
// trailing CR.
PathSpan ForeignField(std::string_view line, std::uint32_t lineOffset) {
  std::string_view field = line.substr(4);
  const std::size_t quoted = QuotedFieldLength(field);
  if (quoted > 0) return {lineOffset + 4, static_cast<std::uint32_t>(quoted), true};
  field = field.substr(0, field.find('\t'));
  if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
  return {lineOffset + 4, static_cast<std::uint32_t>(field.size()), false};
}

// The whole rest of a "--- " or "+++ " line of this system's records.
PathSpan OwnField(std::string_view line, std::uint32_t lineOffset) {
  const std::string_view field = line.substr(4);
  const bool quoted = !field.empty() && QuotedFieldLength(field) == field.size();
  return {lineOffset + 4, static_cast<std::uint32_t>(field.size()), quoted};
}

// What the index keeps of a record: 16 bytes. The places of its paths are
// worked out from them when an entry is asked for.
struct Slot {
  std::uint64_t offset = 0;  // of the record's first line
  // A record with a header of this system's own: the length of its
  // "<file 1> <file 2>" (low 16 bits: a header line is shorter than
  // LineStream::kLongestLine) and, once divided, the position of the blank
  // that divides it (high 16 bits). A patch with paths: their place in the
  // store's list of patch paths.
  std::uint32_t extra = 0;
  RecordKind kind = RecordKind::Other;
  RecordMode mode = RecordMode::None;
  PathSplit split = PathSplit::None;
  std::uint8_t flags = 0;  // RecordEntry::kQuoted1, kQuoted2, kUndivided

  // Its "<file 1> <file 2>" is not divided yet.
  static constexpr std::uint8_t kUndivided = 4;
  bool Undivided() const { return (flags & kUndivided) != 0; }
  bool HasHeader() const { return kind != RecordKind::Patch && kind != RecordKind::Other; }
  std::uint32_t RestLength() const { return extra & 0xffff; }
  std::uint64_t RestBegin() const { return offset + HeaderRestOffset(kind, mode); }
};
static_assert(sizeof(Slot) == 16, "the index keeps 16 bytes a record");
static_assert(LineStream::kLongestLine <= 0x10000, "a header's rest and its blank fit in 16 bits each");

// The path fields of a patch (another program's diff), from the record's
// start: on its --- and +++ lines, anywhere in the record.
struct PatchPaths {
  PathSpan path1, path2;
};

// A header's "<file 1> <file 2>", to be divided when its paths are asked for.
void SetUndivided(Slot& slot, std::uint32_t restLength) {
  slot.extra = restLength;
  slot.flags = Slot::kUndivided;
  slot.split = PathSplit::None;
}

void SetDivision(Slot& slot, std::uint32_t blank, bool quoted1, bool quoted2, PathSplit split) {
  slot.extra = slot.RestLength() | blank << 16;
  slot.flags = static_cast<std::uint8_t>((quoted1 ? RecordEntry::kQuoted1 : 0) | (quoted2 ? RecordEntry::kQuoted2 : 0));
  slot.split = split;
}

// How far from where a header's "<file 1> <file 2>" begins its --- and +++
// lines may matter: the line feed that ends the header, and two lines that
// each repeat one of the paths, so are shorter than the header's rest.
std::uint64_t HeadLinesReach(const Slot& slot) {
  const std::uint64_t rest = slot.RestLength();
  return rest + 1 + 2 * (4 + rest + 1);
}

// The --- and +++ lines after a text difference header give each path
// alone: when they say what the header says, they divide it for certain.
// rest: the header's "<file 1> <file 2>"; after: what follows it in the
// record, from its line feed on. False when they do not divide it.
bool DivideByHeadLines(Slot& slot, std::string_view rest, std::string_view after) {
  if (after.empty() || after[0] != '\n') return false;
  after.remove_prefix(1);
  const std::string_view minus = after.substr(0, after.find('\n'));
  if (!minus.starts_with("--- ") || minus.size() == after.size()) return false;
  after.remove_prefix(minus.size() + 1);
  const std::string_view plus = after.substr(0, after.find('\n'));
  if (!plus.starts_with("+++ ")) return false;
  const PathSpan minusField = OwnField(minus, 0), plusField = OwnField(plus, 0);
  const std::size_t minusLength = minusField.length;
  if (rest.size() != minusLength + 1 + plusField.length || rest[minusLength] != ' ' ||
      rest.substr(0, minusLength) != minus.substr(4) || rest.substr(minusLength + 1) != plus.substr(4))
    return false;
  SetDivision(slot, static_cast<std::uint32_t>(minusLength), minusField.quoted, plusField.quoted, PathSplit::Exact);
  return true;
}

// bytes: the slot's undivided "<file 1> <file 2>" as the file holds it, and
// for a text difference what follows it in the record, HeadLinesReach at
// most.
void Divide(Slot& slot, std::string_view bytes) {
  const std::string_view rest = bytes.substr(0, slot.RestLength());
  if (slot.kind == RecordKind::Different && slot.mode == RecordMode::Text &&
      DivideByHeadLines(slot, rest, bytes.substr(rest.size())))
    return;
  Division division;
  if (!ChooseDivision(rest, division)) {
    slot.flags = 0;
    slot.split = PathSplit::None;
    return;
  }
  SetDivision(slot, static_cast<std::uint32_t>(division.blank), division.quoted1, division.quoted2, division.split);
}

// Reads of the file around the paths of records that lie close together.
struct PathWindow {
  static constexpr std::size_t kSize = 256 * 1024;
  std::vector<char> bytes;
  std::uint64_t offset = 0;
  std::size_t size = 0;

  bool Holds(std::uint64_t begin, std::uint64_t end) const { return begin >= offset && end <= offset + size; }
  // Reads at begin, at least up to end, kSize bytes when the records asked
  // for reach that far (up to reach); false on a read error or when the
  // file holds less.
  platform::Status Read(const platform::ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end,
                        std::uint64_t reach = UINT64_MAX) {
    const std::uint64_t ahead = reach > begin ? std::min<std::uint64_t>(reach - begin, kSize) : 0;
    const std::size_t want = static_cast<std::size_t>(std::max<std::uint64_t>(end - begin, ahead));
    bytes.resize(want);
    offset = begin;
    size = 0;
    platform::Status status = file.ReadAt(begin, bytes.data(), want, size);
    if (!status.ok()) return status;
    if (end > offset + size) return platform::Status::FromErrno(ENODATA);
    return {};
  }
  std::string_view View(std::uint64_t begin, std::uint32_t length) const {
    return std::string_view(bytes.data() + (begin - offset), length);
  }
};

// Divides an undivided slot by what the window holds of it, up to end (its
// DivisionEnd); false when the window does not hold that much.
bool DivideHeld(Slot& slot, std::uint64_t end, const PathWindow& window) {
  const std::uint64_t begin = slot.RestBegin();
  if (!window.Holds(begin, end)) return false;
  Divide(slot, window.View(begin, static_cast<std::uint32_t>(end - begin)));
  return true;
}

}  // namespace

// Entries in chunks, so that a growing index never copies itself whole nor
// holds twice its size while it grows. The first chunk is small, for the
// many files of a few records; the others are large blocks, filled with few
// page faults.
class RecordIndex::Store {
 public:
  static constexpr std::size_t kFirst = 4096;
  static constexpr std::size_t kChunk = platform::kLargeBlockBytes / sizeof(Slot);

  ~Store() { Clear(); }
  Slot& operator[](std::size_t index) { return *Place(index); }
  // A new slot at index, the one after the last.
  Slot& Append(std::size_t index) {
    if (index >= capacity_) Reserve(index + 1);
    return *new (Place(index)) Slot{};
  }
  const Slot& operator[](std::size_t index) const { return *const_cast<Store*>(this)->Place(index); }
  // What the index hands out for a slot.
  RecordEntry Entry(const Slot& slot) const {
    RecordEntry entry;
    entry.offset = slot.offset;
    entry.kind = slot.kind;
    entry.mode = slot.mode;
    if (slot.split == PathSplit::None) return entry;
    entry.split = slot.split;
    entry.flags = slot.flags;
    if (slot.HasHeader()) {
      const std::uint32_t rest = HeaderRestOffset(slot.kind, slot.mode);
      const std::uint32_t blank = slot.extra >> 16;
      entry.path1Offset = rest;
      entry.path1Length = blank;
      entry.path2Offset = rest + blank + 1;
      entry.path2Length = slot.RestLength() - blank - 1;
    } else {
      const PatchPaths& paths = patches[slot.extra];
      entry.path1Offset = paths.path1.offset;
      entry.path1Length = paths.path1.length;
      entry.path2Offset = paths.path2.offset;
      entry.path2Length = paths.path2.length;
    }
    return entry;
  }
  void Reserve(std::size_t count) {
    if (count <= capacity_) return;
    if (first_ == nullptr) {
      first_ = std::make_unique<Slot[]>(kFirst);
      capacity_ = kFirst;
    }
    while (capacity_ < count) {
      void* block = platform::AllocateLargeBlock();
      if (block == nullptr) throw std::bad_alloc();
      // Entries are made as they are appended: the block is written once.
      chunks_.push_back(static_cast<Slot*>(block));
      capacity_ += kChunk;
    }
  }
  // Copies other's first count slots to this store's from at on, reserved.
  void CopyFrom(const Store& other, std::size_t count, std::size_t at) {
    for (std::size_t from = 0; from < count;) {
      const std::size_t run = std::min({count - from, RunAt(from), RunAt(at)});
      std::memcpy(static_cast<void*>(Place(at)), &other[from], run * sizeof(Slot));
      from += run;
      at += run;
    }
  }
  std::size_t Bytes() const {
    return capacity_ * sizeof(Slot) + chunks_.capacity() * sizeof(Slot*) + patches.capacity() * sizeof(PatchPaths);
  }
  void Clear() {
    capacity_ = 0;
    first_.reset();
    for (Slot* chunk : chunks_) platform::FreeLargeBlock(chunk);
    chunks_.clear();
    patches.clear();
  }

  // Few: only another program's diffs have them.
  std::vector<PatchPaths> patches;

 private:
  Slot* Place(std::size_t index) {
    if (index < kFirst) return &first_[index];
    index -= kFirst;
    return &chunks_[index / kChunk][index % kChunk];
  }

  // Slots from index on that lie in one piece of memory.
  static std::size_t RunAt(std::size_t index) {
    return index < kFirst ? kFirst - index : kChunk - (index - kFirst) % kChunk;
  }

  std::unique_ptr<Slot[]> first_;
  std::vector<Slot*> chunks_;
  std::size_t capacity_ = 0;
};
static_assert(std::is_trivially_destructible_v<Slot>, "chunks are freed without destroying slots");

// What a pass must know of the lines before it.
struct RecordIndex::ScanState {
  bool ownRecords = false;  // a header line was met: only header lines start records
  // Another program's diff.
  UnifiedState unified;
  bool minusPending = false;  // the last line was "--- " outside a hunk
  std::uint64_t minusLine = 0;
  std::string minusText;  // that line, for its path field
  bool minusStartedRecord = false;
  bool recordFromDiffLine = false;  // the current record began at a "diff " line
  bool recordHasPaths = false;
};

// Entries of the parts after the first from which they are copied into the
// index on several threads.
constexpr std::size_t kCopyOnThreads = std::size_t{8} << 20;

// How a run of the pass ended.
struct RecordIndex::Ended {
  bool reachedEnd = false;  // the data ended
  std::uint64_t position = 0;
  unsigned parts = 1;  // indexed in so many parts
  platform::Status status;
};

struct RecordIndex::Snapshot {
  std::uint64_t offset = 0;
  bool atLineStart = true;
  std::size_t count = 0;
  Slot last;
  std::size_t patches = 0;  // patch paths
  ScanState state;
};

// The pass over lines of the file into a store of entries: the index's own,
// or one of a part of the file indexed on a thread of its own.
struct RecordIndex::Scanner {
  Store& store;
  std::size_t& count;
  ScanState& state;

  Slot* Current() { return count > 0 ? &store[count - 1] : nullptr; }

  Slot& Start(std::uint64_t offset, RecordKind kind, RecordMode mode) {
    Slot& entry = store.Append(count++);
    entry.offset = offset;
    entry.kind = kind;
    entry.mode = mode;
    state.recordFromDiffLine = false;
    state.recordHasPaths = false;
    return entry;
  }

  void Header(const LineStream::Line& line) {
    if (line.cut) {
      Start(line.offset, RecordKind::Other, RecordMode::None);
      return;
    }
    Header(line.offset, line.text);
  }

  void Header(std::uint64_t offset, std::string_view text) { Header(offset, text, StartOf(text)); }

  // A header line as long as a line is handed out at most is one whether
  // the reader holds it whole or cut: not one of a known result.
  static HeaderStart StartOf(std::string_view text) {
    return text.size() < LineStream::kLongestLine ? ReadHeaderStart(text) : HeaderStart{};
  }

  // The header line text at offset, start being what ReadHeaderStart read
  // of it.
  void Header(std::uint64_t offset, std::string_view text, const HeaderStart& start) {
    if (!start.known()) {
      // Looks like a header but is none of the known results: a record of
      // its own all the same, as no other line of a record starts so.
      Start(offset, RecordKind::Other, RecordMode::None);
      return;
    }
    Slot& entry = Start(offset, start.kind(), start.mode());
    SetUndivided(entry, static_cast<std::uint32_t>(text.size() - start.restOffset()));
  }

  // Takes the header lines of the stream's buffer from its position on, one
  // after the other, each found with one FindLineFeed: most of a file of many
  // small records is header lines. Stops at a line that does not begin with
  // '=' (a record's body, which SkipToLineStartingWith passes over), one
  // whose line feed the buffer does not hold, or at a header that starts at
  // or after stopAt; the position is then at the start of that line. It may
  // take nothing, and the line by line reader takes the line then.
  void Headers(LineStream& stream, std::uint64_t stopAt) {
    const std::string_view held = stream.Held();
    const char* const begin = held.data();
    const char* const end = begin + held.size();
    const std::uint64_t base = stream.Position();
    const char* p = begin;
    while (p < end && *p == '=') {
      const std::uint64_t offset = base + static_cast<std::uint64_t>(p - begin);
      if (offset >= stopAt) break;
      const char* newline = FindLineFeed(p, end);
      if (newline == nullptr) break;
      const std::string_view text(p, static_cast<std::size_t>(newline - p));
      p = newline + 1;
      const HeaderStart start = StartOf(text);
      if (start.known()) {
        Slot& slot = store.Append(count++);
        slot.offset = offset;
        slot.kind = start.kind();
        slot.mode = start.mode();
        SetUndivided(slot, static_cast<std::uint32_t>(text.size() - start.restOffset()));
        continue;
      }
      // A line that begins with '=' in a record's body is no header of
      // this system's: it starts no record.
      if (text.starts_with(kHeaderMark)) Header(offset, text, start);
    }
    if (p != begin) stream.TakeLines(static_cast<std::size_t>(p - begin));
  }

  void Foreign(const LineStream::Line& line) {
    if (state.minusPending) {
      state.minusPending = false;
      if (line.text.starts_with("+++ ")) {
        Slot* current = Current();
        const bool attach =
            current != nullptr && (state.minusStartedRecord || (state.recordFromDiffLine && !state.recordHasPaths));
        Slot& entry = attach ? *current : Start(state.minusLine, RecordKind::Patch, RecordMode::Text);
        entry.kind = RecordKind::Patch;
        entry.mode = RecordMode::Text;
        const std::uint64_t minusRelative = state.minusLine - entry.offset;
        const std::uint64_t plusRelative = line.offset - entry.offset;
        if (plusRelative <= kFarOffset && !line.cut) {
          std::vector<PatchPaths>& patches = store.patches;
          patches.push_back({ForeignField(state.minusText, static_cast<std::uint32_t>(minusRelative)),
                             ForeignField(line.text, static_cast<std::uint32_t>(plusRelative))});
          entry.extra = static_cast<std::uint32_t>(patches.size() - 1);
          entry.flags = static_cast<std::uint8_t>((patches.back().path1.quoted ? RecordEntry::kQuoted1 : 0) |
                                                  (patches.back().path2.quoted ? RecordEntry::kQuoted2 : 0));
          entry.split = PathSplit::Exact;
        }
        state.recordHasPaths = true;
        state.unified = UnifiedState{};
        return;
      }
    }
    if (state.unified.InHunk()) {
      const LineKind kind = state.unified.Take(line.text);
      // A line that does not fit the hunk ends it and is looked at anew.
      if (kind != LineKind::Text && kind != LineKind::OldFile && kind != LineKind::NewFile) return;
    }
    if (!line.cut && ReadHeaderStart(line.text).known()) {
      state.ownRecords = true;
      Header(line);
      return;
    }
    if (line.text.starts_with("diff ")) {
      Start(line.offset, RecordKind::Patch, RecordMode::Text);
      state.recordFromDiffLine = true;
      state.unified = UnifiedState{};
      return;
    }
    if (line.text.starts_with("--- ")) {
      state.minusPending = true;
      state.minusLine = line.offset;
      state.minusText.assign(line.text);
      state.minusStartedRecord = Current() == nullptr;
      if (state.minusStartedRecord) Start(line.offset, RecordKind::Other, RecordMode::None);
      return;
    }
    if (Current() == nullptr) {
      HunkRange range;
      const bool hunk = ParseHunkHeader(line.text, range);
      Start(line.offset, hunk ? RecordKind::Patch : RecordKind::Other, hunk ? RecordMode::Text : RecordMode::None);
    }
    state.unified.Take(line.text);
  }

  void Take(const LineStream::Line& line) {
    if (!state.ownRecords) {
      Foreign(line);
    } else if (line.text.starts_with(kHeaderMark)) {
      Header(line);
    }
  }

  // Takes the lines from the stream's position on: those that start before
  // stopAt, to the end of the data at most. kept gets where the next pass
  // goes on from. Where only header lines start records from here on, it
  // asks inParallel(stream, ended) whether the rest was indexed otherwise
  // (on several threads), with ended set then.
  template <typename InParallel>
  Ended Run(LineStream& stream, std::uint64_t stopAt, Snapshot& kept, InParallel&& inParallel) {
    Ended ended;
    auto keep = [&](std::uint64_t offset, bool atLineStart) {
      kept.offset = offset;
      kept.atLineStart = atLineStart;
      kept.count = count;
      if (count > 0) kept.last = store[count - 1];
      kept.patches = store.patches.size();
      kept.state = state;
    };
    while (true) {
      if (!stream.AtLineStart()) {
        // The rest of a long line, passed over within the budget: a line of
        // gigabytes must not hold the reader for the whole of it.
        const LineStream::Skip skip = stream.SkipLineRest(stopAt);
        if (skip != LineStream::Skip::Found) {
          keep(stream.Position(), false);
          ended.reachedEnd = skip == LineStream::Skip::End;
          break;
        }
      }
      if (state.ownRecords) {
        if (inParallel(stream, ended)) return ended;
        // Inside a record only a header line matters: skip to the next line
        // that starts with '='.
        const LineStream::Skip skip = stream.SkipToLineStartingWith('=', stopAt);
        if (skip != LineStream::Skip::Found) {
          keep(stream.Position(), stream.AtLineStart());
          ended.reachedEnd = skip == LineStream::Skip::End;
          break;
        }
        const std::uint64_t before = stream.Position();
        Headers(stream, stopAt);
        if (stream.Position() >= stopAt) {
          keep(stream.Position(), true);
          break;
        }
        // A line the buffer holds only in part goes the long way.
        if (stream.Position() != before) continue;
      } else if (stream.Position() >= stopAt) {
        keep(stream.Position(), stream.AtLineStart());
        break;
      }
      const std::uint64_t lineStart = stream.Position();
      const bool lineAtStart = stream.AtLineStart();
      LineStream::Line line;
      if (!stream.Next(line, false)) {
        keep(stream.Position(), stream.AtLineStart());
        ended.reachedEnd = true;
        break;
      }
      if (!line.ended && !line.cut) {
        // The data ends inside this line: take it for now, look again next time.
        keep(lineStart, lineAtStart);
        Take(line);
        ended.reachedEnd = true;
        break;
      }
      Take(line);
    }
    ended.position = stream.Position();
    ended.status = stream.status();
    return ended;
  }
};

// Stretches of what the index has read, as the file held them then: its
// start (a new run's first header), its end (where the last pass stopped)
// and a few places between. A file that only grew still holds them.
class RecordIndex::Witness {
 public:
  static constexpr std::size_t kEnds = 4096, kBetween = 256;
  static constexpr unsigned kPlacesBetween = 6;

  // Takes the stretches of [0, end) as the file holds them now; on a read
  // error it keeps none.
  platform::Status Take(const platform::ReadOnlyFile& file, std::uint64_t end) {
    Clear();
    if (end <= 2 * kEnds + kPlacesBetween * kBetween) {
      Add(0, end);
    } else {
      Add(0, kEnds);
      for (unsigned k = 1; k <= kPlacesBetween; ++k) Add(end / (kPlacesBetween + 1) * k, kBetween);
      Add(end - kEnds, kEnds);
    }
    std::size_t total = 0;
    for (const Stretch& stretch : stretches_) total += stretch.length;
    bytes_.resize(total);
    std::size_t at = 0;
    for (Stretch& stretch : stretches_) {
      std::size_t got = 0;
      platform::Status status = file.ReadAt(stretch.offset, bytes_.data() + at, stretch.length, got);
      if (!status.ok()) {
        Clear();
        return status;
      }
      // Cut short meanwhile: what is kept tells it next time.
      stretch.length = got;
      at += got;
    }
    bytes_.resize(at);
    return {};
  }

  // Whether the file still holds the stretches taken; status on a read
  // error.
  bool Held(const platform::ReadOnlyFile& file, platform::Status& status) const {
    std::size_t at = 0;
    for (const Stretch& stretch : stretches_) {
      read_.resize(stretch.length);
      std::size_t got = 0;
      status = file.ReadAt(stretch.offset, read_.data(), stretch.length, got);
      if (!status.ok()) return true;
      if (got != stretch.length || std::memcmp(read_.data(), bytes_.data() + at, got) != 0) return false;
      at += got;
    }
    return true;
  }

  void Clear() {
    stretches_.clear();
    bytes_.clear();
  }

 private:
  struct Stretch {
    std::uint64_t offset = 0;
    std::size_t length = 0;
  };
  void Add(std::uint64_t offset, std::uint64_t length) {
    if (length > 0) stretches_.push_back({offset, static_cast<std::size_t>(length)});
  }

  std::vector<Stretch> stretches_;
  std::string bytes_;
  mutable std::string read_;
};

RecordIndex::RecordIndex(const platform::ReadOnlyFile& file)
    : file_(file),
      store_(std::make_unique<Store>()),
      resume_(std::make_unique<Snapshot>()),
      witness_(std::make_unique<Witness>()) {}

RecordIndex::~RecordIndex() = default;

void RecordIndex::Reset() {
  store_->Clear();
  *resume_ = Snapshot{};
  witness_->Clear();
  count_ = 0;
  indexedEnd_ = 0;
}

RecordEntry RecordIndex::At(std::size_t index) const {
  if ((*store_)[index].Undivided()) DivideFrom(index);
  return store_->Entry((*store_)[index]);
}

RecordKind RecordIndex::KindOf(std::size_t index) const { return (*store_)[index].kind; }

std::uint64_t RecordIndex::Offset(std::size_t index) const { return (*store_)[index].offset; }

void RecordIndex::DivideFrom(std::size_t index) const {
  // The slots stay where they are: dividing changes what they say, not
  // what the file holds, so it is done for a const index as well.
  Store& store = *store_;
  PathWindow window;
  const Slot& first = store[index];
  const std::uint64_t begin = first.RestBegin();
  // On a read error the record stays undivided (no paths), to be tried again.
  if (!window.Read(file_, begin, DivisionEnd(index)).ok()) return;
  // Records after it lie in the same read, as a list shows them in a row.
  constexpr std::size_t kMost = 4096;
  for (std::size_t i = index; i < count_ && i < index + kMost; ++i) {
    Slot& slot = store[i];
    if (slot.Undivided() && !DivideHeld(slot, DivisionEnd(i), window)) break;
  }
}

std::uint64_t RecordIndex::DivisionEnd(std::size_t index) const {
  const Slot& slot = (*store_)[index];
  const std::uint64_t restEnd = slot.RestBegin() + slot.RestLength();
  if (slot.kind != RecordKind::Different || slot.mode != RecordMode::Text) return restEnd;
  // Never short of the header's own end, whatever End says.
  return std::max(restEnd, std::min(End(index), slot.RestBegin() + HeadLinesReach(slot)));
}

std::size_t RecordIndex::MemoryBytes() const { return store_->Bytes(); }

std::uint64_t RecordIndex::End(std::size_t index) const {
  return index + 1 < count_ ? (*store_)[index + 1].offset : indexedEnd_;
}

RecordIndex::Pass RecordIndex::Update(std::uint64_t budget) {
  Pass pass;
  std::uint64_t size = 0;
  pass.status = file_.Size(size);
  if (!pass.status.ok()) return pass;
  if (size < indexedEnd_) {
    pass.fileShrank = true;
    return pass;
  }
  if (!witness_->Held(file_, pass.status)) {
    pass.fileRewritten = true;
    return pass;
  }
  if (!pass.status.ok()) return pass;
  // What the last pass took provisionally (a last line without its line
  // feed, and with it maybe the last record) is looked at again.
  Snapshot& resume = *resume_;
  count_ = resume.count;
  if (count_ > 0) (*store_)[count_ - 1] = resume.last;
  store_->patches.resize(resume.patches);
  pass.firstChanged = count_ > 0 ? count_ - 1 : 0;
  ScanState state = resume.state;
  Scanner scanner{*store_, count_, state};

  LineStream stream(file_, resume.offset, size, resume.atLineStart);
  const std::uint64_t stopAt = budget > 0 ? resume.offset + budget : UINT64_MAX;
  bool asked = false;
  const Ended ended = scanner.Run(stream, stopAt, resume, [&](LineStream& at, Ended& done) {
    if (asked) return false;
    asked = true;
    return IndexInParallel(at.Position(), size, stopAt, state, done);
  });
  pass.reachedEnd = ended.reachedEnd;
  pass.parts = ended.parts;
  if (!ended.status.ok()) pass.status = ended.status;
  const std::uint64_t indexedBefore = indexedEnd_;
  indexedEnd_ = std::max(indexedEnd_, ended.position);
  if (indexedEnd_ != indexedBefore) {
    const platform::Status taken = witness_->Take(file_, indexedEnd_);
    if (pass.status.ok()) pass.status = taken;
  }
  return pass;
}

void RecordIndex::SetParallelism(unsigned threads, std::uint64_t leastPart) {
  threads_ = threads;
  leastPart_ = std::max<std::uint64_t>(leastPart, 1);
}

bool RecordIndex::IndexInParallel(std::uint64_t from, std::uint64_t size, std::uint64_t stopAt, const ScanState& state,
                                  Ended& ended) {
  // The stretch this pass indexes, in parts of at least leastPart_ bytes.
  const std::uint64_t to = std::min(size, stopAt);
  if (to <= from || (to - from) / leastPart_ < 2) return false;
  const std::uint64_t stretch = to - from;
  const unsigned wanted = threads_ > 0 ? threads_ : std::min(kMostThreads, platform::UsableCores());
  const unsigned threads =
      static_cast<unsigned>(std::min<std::uint64_t>(platform::ThreadsWithinMemoryLimit(wanted), stretch / leastPart_));
  if (threads < 2) return false;
  // Whatever this needs and cannot have (memory for a part, for the room of
  // all entries): the pass goes on on this thread alone, as if never
  // divided, with the parts' memory given back first.
  try {
    return IndexParts(from, size, stopAt, threads, state, ended);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool RecordIndex::IndexParts(std::uint64_t from, std::uint64_t size, std::uint64_t stopAt, unsigned threads,
                             const ScanState& state, Ended& ended) {
  const std::uint64_t stretch = std::min(size, stopAt) - from;
  struct Part {
    std::uint64_t begin = 0;
    std::unique_ptr<Store> store;  // its entries; part 0 appends to the index's own
    std::size_t count = 0;
    Snapshot kept;
    Ended ended;
    bool whole = false;  // it took every line that starts in it
  };
  std::vector<Part> parts(threads);
  for (unsigned i = 0; i < threads; ++i) parts[i].begin = from + stretch * i / threads;
  // A part starts at its first line start (the line before belongs to the
  // part it starts in) and takes the lines that start before the next part;
  // the last part is the pass from there on.
  const bool ran = platform::RunParts(threads, [&](unsigned i) {
    Part& part = parts[i];
    const bool first = i == 0, last = i + 1 == threads;
    if (!first) part.store = std::make_unique<Store>();
    Store& store = first ? *store_ : *part.store;
    part.count = first ? count_ : 0;
    ScanState own;
    if (first) own = state;
    own.ownRecords = true;
    Scanner scanner{store, part.count, own};
    LineStream stream(file_, first ? part.begin : part.begin - 1, size, first);
    part.ended =
        scanner.Run(stream, last ? stopAt : parts[i + 1].begin, part.kept, [](LineStream&, Ended&) { return false; });
    part.whole = last || (!part.ended.reachedEnd && part.ended.status.ok());
  });
  // A part that could not finish (a file cut short meanwhile, no memory on
  // a thread): the pass goes on on this thread alone.
  if (!ran) return false;
  for (const Part& part : parts)
    if (!part.whole) return false;
  // Where the entries of each part after the first go: part 0 appended its
  // own to the index's (its count includes those before the pass).
  std::vector<std::size_t> at(threads);
  std::size_t total = parts[0].count;
  for (unsigned i = 1; i < threads; ++i) {
    at[i] = total;
    total += parts[i].count;
  }
  const Part& last = parts[threads - 1];
  Snapshot resume = last.kept;
  resume.count = at[threads - 1] + last.kept.count;
  store_->Reserve(total);
  // Nothing fails from here on. The other parts' entries after part 0's:
  // each on a thread when there are many; fewer are copied here at once,
  // as a thread started for them often began a millisecond or two late
  // (the 2 MB of entries of 200,000 records took 0.3-0.45 ms, or 2.2 ms on
  // threads).
  const auto copy = [&](unsigned i) { store_->CopyFrom(*parts[i + 1].store, parts[i + 1].count, at[i + 1]); };
  if ((total - at[1]) * sizeof(Slot) >= kCopyOnThreads) {
    platform::RunParts(threads - 1, copy);
  } else {
    for (unsigned i = 0; i + 1 < threads; ++i) copy(i);
  }
  count_ = total;
  if (last.kept.count == 0 && resume.count > 0) resume.last = (*store_)[resume.count - 1];
  resume.patches = store_->patches.size();
  *resume_ = std::move(resume);
  ended = last.ended;
  // A part reads on past its end to finish its last line, so when the last
  // part stops early (a read error at its start) the pass got further than
  // it did.
  for (const Part& part : parts) ended.position = std::max(ended.position, part.ended.position);
  ended.parts = threads;
  return true;
}

platform::Status RecordIndex::ReadPaths(std::size_t index, std::string& path1, std::string& path2) const {
  std::string firstPath, secondPath;
  platform::Status status =
      ForEachPaths(index, index + 1, [&](std::size_t, const std::string& a, const std::string& b) {
        firstPath = a;
        secondPath = b;
        return false;
      });
  path1 = std::move(firstPath);
  path2 = std::move(secondPath);
  return status;
}

platform::Status RecordIndex::ForEachPaths(std::size_t from, std::size_t to, const PathVisitor& visit) const {
  to = std::min(to, count_);
  if (from >= to) return {};
  // Reads need go no further than the last record asked for (one record's
  // paths are one small read).
  const std::uint64_t reach = End(to - 1);
  PathWindow window;
  std::string path1, path2;
  for (std::size_t i = from; i < to; ++i) {
    Slot& slot = (*store_)[i];
    path1.clear();
    path2.clear();
    if (slot.Undivided()) {
      const std::uint64_t end = DivisionEnd(i);
      // Small records lie close together: one read serves many.
      if (!DivideHeld(slot, end, window)) {
        platform::Status status = window.Read(file_, slot.RestBegin(), end, reach);
        if (!status.ok()) return status;
        DivideHeld(slot, end, window);
      }
    }
    const RecordEntry entry = store_->Entry(slot);
    if (entry.HasPaths()) {
      const std::uint64_t begin = entry.offset + std::min(entry.path1Offset, entry.path2Offset);
      const std::uint64_t end = entry.offset + std::max(std::uint64_t{entry.path1Offset} + entry.path1Length,
                                                        std::uint64_t{entry.path2Offset} + entry.path2Length);
      if (!window.Holds(begin, end)) {
        platform::Status status = window.Read(file_, begin, end, reach);
        if (!status.ok()) return status;
      }
      const std::string_view field1 = window.View(entry.offset + entry.path1Offset, entry.path1Length);
      const std::string_view field2 = window.View(entry.offset + entry.path2Offset, entry.path2Length);
      // Raw paths into the strings' own room: no allocation a record.
      if (entry.flags & RecordEntry::kQuoted1) {
        path1 = DecodePathField(field1);
      } else {
        path1.assign(field1);
      }
      if (entry.flags & RecordEntry::kQuoted2) {
        path2 = DecodePathField(field2);
      } else {
        path2.assign(field2);
      }
    }
    if (!visit(i, path1, path2)) break;
  }
  return {};
}

std::size_t RecordIndex::FindPair(const std::string& path1, const std::string& path2, std::size_t from) const {
  std::size_t found = count_;
  ForEachPaths(from, count_, [&](std::size_t index, const std::string& a, const std::string& b) {
    if (a == path1 && b == path2) {
      found = index;
      return false;
    }
    return true;
  });
  if (found < count_) return found;
  // A header divided otherwise than the pair would divide it: compare the
  // whole "<file 1> <file 2>" as the record writes it for this pair.
  // Header lines are read in large blocks, as the paths are: a folder run of
  // names with blanks has one such header per pair.
  const std::string quoted = PathField(path1) + " " + PathField(path2);
  const std::string raw = path1 + " " + path2;
  std::vector<char> window;
  std::uint64_t windowOffset = 0;
  std::size_t windowSize = 0;
  for (std::size_t i = from; i < count_; ++i) {
    const Slot& entry = (*store_)[i];
    if (!entry.HasHeader() || entry.split == PathSplit::Exact || entry.split == PathSplit::Unique) continue;
    // Longer header lines were never taken as headers.
    const std::uint64_t end = std::min(End(i), entry.offset + LineStream::kLongestLine + 1);
    if (entry.offset < windowOffset || end > windowOffset + windowSize) {
      const std::size_t want = static_cast<std::size_t>(std::max<std::uint64_t>(end - entry.offset, 256 * 1024));
      window.resize(want);
      windowOffset = entry.offset;
      if (!file_.ReadAt(windowOffset, window.data(), want, windowSize).ok()) return count_;
    }
    const std::uint64_t held = std::min(end, windowOffset + windowSize);
    if (held <= entry.offset) continue;
    std::string_view line(window.data() + (entry.offset - windowOffset), static_cast<std::size_t>(held - entry.offset));
    line = line.substr(0, line.find('\n'));
    const HeaderStart start = ReadHeaderStart(line);
    if (!start.known()) continue;
    const std::string_view rest = line.substr(start.restOffset());
    if (rest == quoted || rest == raw) return i;
  }
  return count_;
}

platform::Status RecordIndex::ReadHeaderLine(std::size_t index, std::string& line) const {
  line.clear();
  if (index >= count_) return platform::Status::FromErrno(EINVAL);
  const Slot& entry = (*store_)[index];
  const std::uint64_t end = End(index);
  LineStream stream(file_, entry.offset, end);
  LineStream::Line first;
  if (stream.Next(first)) line.assign(first.text);
  return stream.status();
}

}  // namespace veltrane::records
