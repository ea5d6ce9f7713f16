#include "records/RecordSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace veltrane::records {

NeedleScan::NeedleScan(std::string needle, std::uint64_t begin, std::uint64_t end)
    : needle_(std::move(needle)), begin_(begin), end_(std::max(begin, end)), at_(begin), lineStart_(begin) {
  done_ = needle_.empty() || end_ - begin_ < needle_.size();
}

template <typename Visit>
bool NeedleScan::Step(const platform::ReadOnlyFile& file, std::uint64_t budget, Visit visit) {
  std::uint64_t spent = 0;
  while (!done_) {
    if (budget > 0 && spent >= budget) return false;
    // A block, and the needle's length less one beyond it, where a match
    // that starts in the block may end.
    const std::uint64_t blockEnd = std::min(end_, at_ + kBlock);
    const std::uint64_t readEnd = std::min(end_, blockEnd + needle_.size() - 1);
    block_.resize(static_cast<std::size_t>(readEnd - at_));
    std::size_t got = 0;
    status_ = file.ReadAt(at_, block_.data(), block_.size(), got);
    if (!status_.ok() || got == 0) {
      done_ = true;
      return true;
    }
    spent += got;
    const std::string_view held(block_.data(), got);
    const std::size_t starts = static_cast<std::size_t>(std::min<std::uint64_t>(blockEnd - at_, got));
    std::size_t lineFrom = 0;  // where the search for line feeds goes on
    for (std::size_t place = held.find(needle_); place != std::string_view::npos && place < starts;
         place = held.find(needle_, place + 1)) {
      // The line feeds since the last place only: a long line is passed once.
      const std::size_t feed = held.substr(lineFrom, place - lineFrom).rfind('\n');
      if (feed != std::string_view::npos) lineStart_ = at_ + lineFrom + feed + 1;
      lineFrom = place;
      if (!visit(at_ + place, lineStart_)) {
        done_ = true;
        return true;
      }
    }
    const std::size_t lastFeed = held.substr(lineFrom, starts - std::min(starts, lineFrom)).rfind('\n');
    if (lastFeed != std::string_view::npos) lineStart_ = at_ + lineFrom + lastFeed + 1;
    at_ += starts;
    // At the end, or the file cut short under the search.
    if (got < starts || end_ - at_ < needle_.size()) done_ = true;
  }
  return true;
}

MatchCount::MatchCount(std::string needle, std::uint64_t bodyBegin, std::uint64_t end, std::uint64_t mark)
    : scan_(std::move(needle), bodyBegin, end), mark_(mark) {}

bool MatchCount::Step(const platform::ReadOnlyFile& file, std::uint64_t budget) {
  return scan_.Step(file, budget, [this](std::uint64_t, std::uint64_t lineStart) {
    // A line counts once, however often it holds the text.
    if (lineStart != lastLine_) {
      lastLine_ = lineStart;
      ++lines_;
      if (lineStart < mark_) ++before_;
    }
    return true;
  });
}

RecordsSearch::RecordsSearch(std::string needle, std::vector<std::size_t> records)
    : needle_(std::move(needle)), records_(std::move(records)) {
  done_ = records_.empty() || needle_.empty();
}

bool RecordsSearch::Step(const RecordIndex& index, const platform::ReadOnlyFile& file, std::uint64_t budget) {
  // A record costs its bytes and a read's worth more, so that a slice of
  // many small records does not become many thousand reads.
  constexpr std::uint64_t kRecordCost = 4096;
  // Records up to this size are read whole, at once.
  constexpr std::uint64_t kWholeRecord = 64 * 1024;
  std::uint64_t spent = 0;
  while (!done_) {
    if (budget > 0 && spent >= budget) return false;
    if (next_ >= records_.size()) {
      done_ = true;
      break;
    }
    const std::size_t record = records_[next_];
    // A Same record is its header alone: nothing to look through.
    if (record >= index.Count() || index.KindOf(record) == RecordKind::Same) {
      ++next_;
      spent += 64;
      continue;
    }
    bool hit = false;
    const std::uint64_t begin = index.Offset(record), end = index.End(record);
    if (!scan_ && end - begin <= kWholeRecord) {
      whole_.resize(static_cast<std::size_t>(end - begin));
      std::size_t got = 0;
      const platform::Status read = file.ReadAt(begin, whole_.data(), whole_.size(), got);
      if (!read.ok()) status_ = read;
      std::string_view body(whole_.data(), got);
      const RecordKind kind = index.KindOf(record);
      if (kind != RecordKind::Patch && kind != RecordKind::Other) {
        const std::size_t feed = body.find('\n');
        body = feed == std::string_view::npos ? std::string_view() : body.substr(feed + 1);
      }
      hit = body.find(needle_) != std::string_view::npos;
      spent += got + kRecordCost;
      if (!hit) {
        ++next_;
        continue;
      }
    } else {
      if (!scan_) {
        scan_ = std::make_unique<NeedleScan>(needle_, BodyBegin(index, file, record), end);
        spent += kRecordCost;
      }
      const std::uint64_t before = scan_->At();
      // What is left of the budget, never 0 (which would be no budget at all).
      const std::uint64_t left = budget == 0 ? 0 : std::max<std::uint64_t>(1, budget - std::min(budget, spent));
      scan_->Step(file, left, [&hit](std::uint64_t, std::uint64_t) {
        hit = true;
        return false;
      });
      spent += scan_->At() - before;
      if (!hit) {
        if (!scan_->status().ok()) status_ = scan_->status();
        if (scan_->Done()) {
          scan_.reset();
          ++next_;
        }
        continue;
      }
      scan_.reset();
    }
    found_ = next_;
    done_ = true;
  }
  return true;
}

std::vector<std::size_t> SearchOrder(std::size_t rows, long long current, bool forward) {
  std::vector<std::size_t> order;
  if (rows == 0) return order;
  if (current < 0 || static_cast<std::size_t>(current) >= rows) {
    for (std::size_t k = 0; k < rows; ++k) order.push_back(forward ? k : rows - 1 - k);
    return order;
  }
  const auto at = static_cast<std::size_t>(current);
  for (std::size_t k = 1; k < rows; ++k) order.push_back(forward ? (at + k) % rows : (at + rows - k) % rows);
  return order;
}

std::uint64_t BodyBegin(const RecordIndex& index, const platform::ReadOnlyFile& file, std::size_t record) {
  const RecordEntry entry = index.At(record);
  if (!entry.HasHeader()) return entry.offset;
  const std::uint64_t end = index.End(record);
  char block[4096];
  for (std::uint64_t at = entry.offset; at < end;) {
    std::size_t got = 0;
    if (!file.ReadAt(at, block, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, end - at)), got).ok() ||
        got == 0)
      return end;
    if (const void* feed = std::memchr(block, '\n', got)) return at + (static_cast<const char*>(feed) - block) + 1;
    at += got;
  }
  return end;
}

}  // namespace veltrane::records
