/*
 * Finds the lines of one stretch of a file, a record, and reads, numbers and searches them without
 * keeping the whole text in memory. Scan, or Feed for lines a caller already has, passes lines in
 * file order to Take, which counts them, notes hunk starts and leaves sparse checkpoints of
 * offset, line number and diff state. Read, LineAt and OffsetOfLine start from the nearest
 * checkpoint and walk on through a LineStream. Find searches in one call, while Continue does it
 * in budgeted steps and keeps its place in the Search object; both run Scan to the end first.
 */
#include "records/RecordLines.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "records/LineStream.h"

namespace veltrane::records {

RecordLines::RecordLines(const platform::ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end, bool skipFirstLine)
    : file_(file), begin_(begin), end_(end), skipFirstLine_(skipFirstLine), scanOffset_(begin) {}

// The end moves forward only. Clearing scanned_ makes the next Scan go on from scanOffset_, which
// an unfinished last line leaves at its own start, so that line is read anew together with what
// was added.
void RecordLines::Grow(std::uint64_t newEnd) {
  if (newEnd <= end_) return;
  end_ = newEnd;
  scanned_ = false;
}

// An OK status does not mean the lines are all found: a spent budget also ends the call, and
// scanned_ tells the two apart. The budget is checked before a line is read, so a call may run
// past it by part of a line.
platform::Status RecordLines::Scan(std::uint64_t budget) {
  if (scanned_) return {};
  LineStream stream(file_, inLongLine_ ? longSkipped_ : scanOffset_, end_, !inLongLine_);
  const std::uint64_t stopAt = budget > 0 ? stream.Position() + budget : UINT64_MAX;
  // An unfinished last line did not move scanOffset_, so this call meets it again; leaving the
  // flag set could count it twice.
  tailPending_ = false;
  LineStream::Line line;
  while (true) {
    if (inLongLine_) {
      // The rest of a long line, passed over within the budget.
      const LineStream::Skip skip = stream.SkipLineRest(stopAt);
      longSkipped_ = stream.Position();
      if (skip == LineStream::Skip::Limit) break;
      inLongLine_ = false;
      Take(longStart_, stream.Position(), longText_);
      std::string().swap(longText_);
      if (skip == LineStream::Skip::End) {
        // The record ends inside it (or cannot be read on).
        scanned_ = true;
        break;
      }
      continue;
    }
    if (stream.Position() >= stopAt) break;
    const std::uint64_t start = stream.Position();
    if (!stream.Next(line, false)) {
      // A read that fails ends the scan too: what was found is what there is.
      scanned_ = true;
      break;
    }
    if (line.cut) {
      inLongLine_ = true;
      longStart_ = start;
      // Copied because the rest of the line may be passed over in a later call with another
      // stream. Take then judges the line's kind by this beginning.
      longText_.assign(line.text);
      continue;
    }
    if (!line.ended) {
      // The record ends inside this line for now: counted, looked at again
      // when the record grows.
      if (!skipFirstLine_ || firstLineSkipped_) tailPending_ = true;
      scanned_ = true;
      break;
    }
    Take(start, stream.Position(), line.text);
  }
  if (!stream.status().ok()) return stream.status();
  return {};
}

// Expects next to be the start of the following line, as a later Scan goes on from there.
void RecordLines::Take(std::uint64_t start, std::uint64_t next, std::string_view text) {
  scanOffset_ = next;
  if (skipFirstLine_ && !firstLineSkipped_) {
    firstLineSkipped_ = true;
    return;
  }
  // The state is saved before it takes this line, so a reader starting here must give it this line
  // first. The first line counted gets a checkpoint too, which is why the list is empty only while
  // no line has been counted.
  if (checkpoints_.empty() || lineCount_ - checkpoints_.back().line >= kLinesPerCheckpoint ||
      start - checkpoints_.back().offset >= kBytesPerCheckpoint)
    checkpoints_.push_back({start, lineCount_, state_});
  if (state_.Take(text) == LineKind::Hunk) hunks_.push_back(lineCount_);
  ++lineCount_;
}

// Lines must come in file order with none left out: their numbers are counted, and the checkpoints
// are binary searched by line and by offset.
void RecordLines::Feed(const LineFeed& line) { Take(line.offset, line.next, line.text); }

const RecordLines::Checkpoint& RecordLines::CheckpointBefore(std::uint64_t line) const {
  auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), line,
                                [](std::uint64_t value, const Checkpoint& c) { return value < c.line; });
  return *(after - 1);
}

// The offset must not lie before the first checkpoint, or the step back would leave the list;
// LineAt checks this first.
const RecordLines::Checkpoint& RecordLines::CheckpointAtOffset(std::uint64_t offset) const {
  auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                [](std::uint64_t value, const Checkpoint& c) { return value < c.offset; });
  return *(after - 1);
}

// The texts handed out are views into text_, so they hold only until the next Read. After a failed
// read, lines still has what was read before it.
platform::Status RecordLines::Read(std::uint64_t first, std::size_t count, std::vector<Line>& lines,
                                   std::size_t maxBytes) {
  lines.clear();
  text_.clear();
  const std::uint64_t total = LineCount();
  if (first >= total || count == 0) return {};
  // With 10 lines, first 8 and count 5, this leaves 2, which also bounds the reserves below.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, total - first));

  // Texts go into one buffer first; the views are made once it stops growing.
  struct Place {
    std::size_t at, size;
  };
  std::vector<Place> places;
  places.reserve(count);
  lines.reserve(count);

  std::uint64_t index;
  std::uint64_t start;
  UnifiedState state;
  if (checkpoints_.empty() || first < checkpoints_.front().line) {
    // Only a pending last line (or none found yet).
    index = lineCount_;
    start = scanOffset_;
  } else {
    const Checkpoint& from = CheckpointBefore(first);
    index = from.line;
    start = from.offset;
    state = from.state;
  }
  LineStream stream(file_, start, end_);
  LineStream::Line line;
  while (lines.size() < count) {
    if (!stream.Next(line, false)) break;
    std::uint64_t oldNumber = 0, newNumber = 0;
    const LineKind kind = state.Take(line.text, oldNumber, newNumber);
    // Lines between the checkpoint and first are not handed out, but the state has to take them
    // for the kinds and the old and new numbers to come out right.
    if (index >= first) {
      Line shown;
      shown.index = index;
      shown.kind = kind;
      shown.oldNumber = oldNumber;
      shown.newNumber = newNumber;
      shown.offset = line.offset;
      shown.cut = line.cut || line.text.size() > maxBytes;
      const std::size_t size = std::min(line.text.size(), maxBytes);
      places.push_back({text_.size(), size});
      text_.append(line.text.data(), size);
      lines.push_back(shown);
    }
    ++index;
    if (line.cut && !line.ended) {
      // A line this long has a checkpoint right after it (or is the last).
      if (index > lineCount_ || (index == lineCount_ && !tailPending_)) break;
      // The stream stands inside the long line, so it is moved to the next line's start. That
      // works only if the checkpoint found is exactly the one at index; an earlier one would
      // repeat lines under wrong numbers.
      stream.MoveTo(index < lineCount_ ? CheckpointBefore(index).offset : scanOffset_);
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i].text = std::string_view(text_).substr(places[i].at, places[i].size);
  return stream.status();
}

// An offset before the first counted line gives 0.
std::uint64_t RecordLines::LineAt(std::uint64_t offset) const {
  if (checkpoints_.empty() || offset < checkpoints_.front().offset) return 0;
  const Checkpoint& from = CheckpointAtOffset(offset);
  std::uint64_t line = from.line;
  // Count the line feeds between the checkpoint and offset.
  LineStream stream(file_, from.offset, std::min(offset, end_));
  LineStream::Line each;
  while (stream.Next(each) && each.ended) ++line;
  return line;
}

// Walks from the checkpoint, one Next per line, and returns where the stream then stands. If
// reading stops early, that is not the line's start, so status has to be checked; it is set only
// when lines are walked.
std::uint64_t RecordLines::OffsetOfLine(std::uint64_t line, platform::Status& status) {
  if (checkpoints_.empty()) return scanOffset_;
  const Checkpoint& from = CheckpointBefore(line);
  if (from.line == line) return from.offset;
  LineStream stream(file_, from.offset, end_);
  LineStream::Line each;
  for (std::uint64_t i = from.line; i < line; ++i)
    if (!stream.Next(each)) break;
  status = stream.status();
  return stream.Position();
}

// Looks one way without wrapping round: forward from the start of fromLine, backward for matches
// that end at or before it. A needle with a line feed is refused, so a match lies within one line.
bool RecordLines::Find(std::string_view needle, std::uint64_t fromLine, bool forward, Match& match,
                       platform::Status& status) {
  status = {};
  if (needle.empty() || needle.find('\n') != std::string_view::npos) return false;
  // A match must lie in found lines: find them all first (a search goes
  // through the record anyway).
  status = Scan();
  if (!status.ok()) return false;
  const std::uint64_t total = LineCount();
  if (total == 0) return false;
  fromLine = std::min(fromLine, total);
  const std::uint64_t from = fromLine < total ? OffsetOfLine(fromLine, status) : end_;
  if (!status.ok()) return false;
  const std::uint64_t textBegin = checkpoints_.empty() ? scanOffset_ : checkpoints_.front().offset;

  constexpr std::size_t kBlock = 1 << 20;
  std::vector<char> block(kBlock + needle.size());
  std::uint64_t hit = UINT64_MAX;
  if (forward) {
    std::uint64_t at = from;
    while (at < end_ && hit == UINT64_MAX) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end_ - at));
      std::size_t got = 0;
      status = file_.ReadAt(at, block.data(), want, got);
      if (!status.ok() || got < needle.size()) break;
      const auto found = std::search(block.data(), block.data() + got,
                                     std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
      if (found != block.data() + got) hit = at + static_cast<std::uint64_t>(found - block.data());
      if (got < want) break;
      // Steps back over needle length less one byte, so a match across two blocks is found. With a
      // needle of 4 bytes and 100 read, the next block starts 97 further on.
      at += got - needle.size() + 1;
    }
  } else {
    std::uint64_t stop = from;  // a match must end at or before this
    while (stop > textBegin && hit == UINT64_MAX) {
      const std::uint64_t at = stop > textBegin + kBlock ? stop - kBlock : textBegin;
      const std::size_t want = static_cast<std::size_t>(stop - at);
      std::size_t got = 0;
      status = file_.ReadAt(at, block.data(), want, got);
      if (!status.ok()) break;
      const std::string_view text(block.data(), got);
      const std::size_t found = text.rfind(needle);
      if (found != std::string_view::npos) hit = at + found;
      if (at == textBegin) break;
      // With a needle of 4 and at 1000, the next stretch ends at 1003: a match starting at 999
      // fits in it whole, while one starting at 1000 was already looked for.
      stop = at + needle.size() - 1;
    }
  }
  if (hit == UINT64_MAX || hit < textBegin) return false;
  match.line = LineAt(hit);
  platform::Status lineStatus;
  match.column = static_cast<std::size_t>(hit - OffsetOfLine(match.line, lineStatus));
  return true;
}

RecordLines::Search::Search(std::string_view needle, std::uint64_t fromLine, bool forward)
    : needle_(needle), fromLine_(fromLine), forward_(forward) {
  if (needle_.empty() || needle_.find('\n') != std::string::npos) state_ = State::Absent;
}

double RecordLines::Search::Progress() const {
  if (state_ != State::Running) return 1.0;
  // StartSearch sets total_ to at least 1, so the division holds. done_ counts searched start
  // positions, not the finding of lines.
  return std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_));
}

// Call again while the search is still running; a budget of 0 goes on until it is found, absent or
// failed. The budget is checked between steps, so the last block may run past it.
void RecordLines::Continue(Search& search, std::uint64_t budget) {
  std::uint64_t spent = 0;
  std::vector<char> block;  // taken at the first block a pass reads
  while (search.state_ == Search::State::Running && (budget == 0 || spent < budget)) {
    switch (search.phase_) {
      case Search::Phase::Lines:
        if (!FindSearchLines(search, budget == 0 ? 0 : budget - spent, spent)) return;
        break;
      case Search::Phase::Start:
        StartSearch(search);
        break;
      case Search::Phase::First:
      case Search::Phase::Second: {
        if (block.empty()) block.resize(kSearchBlock + search.needle_.size());
        const BlockLook look = search.forward_ ? LookForward(search, block) : LookBackward(search, block);
        spent += look.spent;
        if (search.state_ != Search::State::Running) return;  // a read failed
        if (look.hit != UINT64_MAX) {
          search.match_.line = LineAt(look.hit);
          platform::Status lineStatus;
          search.match_.column = static_cast<std::size_t>(look.hit - OffsetOfLine(search.match_.line, lineStatus));
          search.state_ = Search::State::Found;
          return;
        }
        if (look.passOver) EndSearchPass(search);
        break;
      }
    }
  }
}

// Returns false both when the read failed and when the budget ran out before the last line; in the
// second case the search keeps its phase and goes on with the next call.
bool RecordLines::FindSearchLines(Search& search, std::uint64_t budget, std::uint64_t& spent) {
  // A match must lie in found lines.
  const std::uint64_t before = scanOffset_;
  const platform::Status status = Scan(budget);
  if (!status.ok()) {
    FailSearch(search, status);
    return false;
  }
  // A step that did not end the lines took its whole budget (it may have
  // passed over part of a long line).
  if (!scanned_) return false;
  spent += scanOffset_ - before;
  search.phase_ = Search::Phase::Start;
  return true;
}

void RecordLines::StartSearch(Search& search) {
  const std::size_t n = search.needle_.size();
  const std::uint64_t total = LineCount();
  const std::uint64_t textBegin = checkpoints_.empty() ? scanOffset_ : checkpoints_.front().offset;
  const std::uint64_t fromLine = std::min(search.fromLine_, total);
  platform::Status status;
  search.from_ = total > 0 && fromLine < total ? OffsetOfLine(fromLine, status) : end_;
  if (!status.ok()) return FailSearch(search, status);
  if (total == 0 || end_ - textBegin < n) {
    search.state_ = Search::State::Absent;
    return;
  }
  // First pass: forward, matches from fromLine on; backward, those that end
  // before it. The second pass takes those that are left.
  search.low_ = search.forward_ ? search.from_ : textBegin;
  // high_ bounds where a match may start, itself excluded. With n 4, textBegin 100 and from_ 200
  // it is 197, as a match at 196 ends just at 200, and at_ becomes 200. With from_ 102 nothing
  // fits, and the range is left empty.
  search.high_ = search.forward_ ? end_ : (search.from_ >= textBegin + n ? search.from_ - n + 1 : textBegin);
  search.at_ = search.forward_ ? search.low_ : search.high_ + n - 1;
  search.total_ = std::max<std::uint64_t>(1, end_ - textBegin);
  search.phase_ = Search::Phase::First;
}

RecordLines::BlockLook RecordLines::LookForward(Search& search, std::vector<char>& block) {
  // Matches that start in [at_, high_), one block at a time.
  const std::size_t n = search.needle_.size();
  BlockLook look;
  // The last match may start at high_ - 1, so n - 1 bytes beyond high_ are needed to see it whole.
  const std::uint64_t stop = std::min(end_, search.high_ + n - 1);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), stop > search.at_ ? stop - search.at_ : 0));
  std::size_t got = 0;
  if (want >= n) {
    const platform::Status status = file_.ReadAt(search.at_, block.data(), want, got);
    if (!status.ok()) {
      FailSearch(search, status);
      return look;
    }
  }
  if (got >= n) {
    const auto found = std::search(block.data(), block.data() + got,
                                   std::boyer_moore_horspool_searcher(search.needle_.begin(), search.needle_.end()));
    if (found != block.data() + got) look.hit = search.at_ + static_cast<std::uint64_t>(found - block.data());
  }
  // The added 1 makes a look that reads nothing use up budget too.
  look.spent = got + 1;
  search.done_ += got >= n ? got - n + 1 : 0;
  // Goes on only after a full read that stopped short of the end; a short read ends the pass.
  // passOver is also set on a hit, but Continue looks at the hit first.
  if (look.hit == UINT64_MAX && got >= n && got == want && search.at_ + got < stop)
    search.at_ += got - n + 1;
  else
    look.passOver = true;
  return look;
}

RecordLines::BlockLook RecordLines::LookBackward(Search& search, std::vector<char>& block) {
  // Matches that start in [low_, high_), from the end down: at_ is where the
  // stretch still to look at ends.
  const std::size_t n = search.needle_.size();
  BlockLook look;
  const std::uint64_t bottom = search.low_;
  const std::uint64_t top = search.at_;
  std::size_t got = 0;
  const std::uint64_t at = top > bottom + kSearchBlock ? top - kSearchBlock : bottom;
  if (top >= bottom + n) {
    const platform::Status status = file_.ReadAt(at, block.data(), static_cast<std::size_t>(top - at), got);
    if (!status.ok()) {
      FailSearch(search, status);
      return look;
    }
    // The last match in the block is the one nearest to where the search came from.
    const std::size_t found = std::string_view(block.data(), got).rfind(search.needle_);
    if (found != std::string_view::npos) look.hit = at + found;
  }
  look.spent = got + 1;
  search.done_ += got >= n ? got - n + 1 : 0;
  // Keeps n - 1 bytes of this block for the next look, so a match starting just before at is still
  // seen whole.
  if (look.hit == UINT64_MAX && at > bottom && got == top - at)
    search.at_ = at + n - 1;
  else
    look.passOver = true;
  return look;
}

void RecordLines::EndSearchPass(Search& search) {
  if (search.phase_ == Search::Phase::Second) {
    search.state_ = Search::State::Absent;
    return;
  }
  // The second pass: forward, from the record's start up to fromLine;
  // backward, from the record's end down to where the first began.
  const std::uint64_t textBegin = checkpoints_.empty() ? scanOffset_ : checkpoints_.front().offset;
  if (search.forward_) {
    search.low_ = textBegin;
    search.high_ = search.from_;
    search.at_ = search.low_;
  } else {
    // Starts where the first pass's range ended: after [100, 197) comes [197, end_), so no start
    // position is looked at twice or left out.
    search.low_ = search.high_;
    search.high_ = end_;
    search.at_ = end_;
  }
  search.phase_ = Search::Phase::Second;
}

// Leaving the Running state is what ends the loop in Continue.
void RecordLines::FailSearch(Search& search, const platform::Status& status) {
  search.status_ = status;
  search.state_ = Search::State::Failed;
}

// Counts capacity, not size, since the clear in Read does not give back the memory of text_.
std::size_t RecordLines::MemoryBytes() const {
  return checkpoints_.capacity() * sizeof(Checkpoint) + hunks_.capacity() * sizeof(std::uint64_t) + text_.capacity();
}

}  // namespace veltrane::records
