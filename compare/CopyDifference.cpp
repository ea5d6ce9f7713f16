#include "compare/CopyDifference.h"

#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "platform/FileBelowPlace.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::compare {

using platform::kSeparator;

std::string BaseFolder(std::string_view compareFile1) {
  std::string_view text = compareFile1;
  if (text.empty()) return {};
  if (text.size() == 1 && platform::IsSeparator(text[0])) return std::string(text);
  if (platform::EndsWithSeparator(text)) text.remove_suffix(1);
  const std::size_t last = platform::LastSeparatorPos(text);
  if (last > 0) return std::string(text.substr(0, last));
#if defined(_WIN32)
  if (text.back() == ':') return std::string(text) + kSeparator;
#endif
  return {};
}

namespace {

// The text cut at CR LF; a trailing CR LF ends the last line.
std::vector<std::string_view> BoxLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(kLineEnd, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

// A line cut at every line break it holds (CR LF, CR or LF), as a text box
// may show it.
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    pieces.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The recorded lines, looked up by their text.
class RecordIndex {
 public:
  explicit RecordIndex(const RunReport& report) {
    for (std::size_t i = 0; i < report.LineCount(); ++i) {
      const ReportLine& line = report.Newest(i);
      byText_[line.text].records.push_back(&line);
      if (!HoldsLineBreak(line.text)) continue;
      const auto pieces = Pieces(line.text);
      broken_[pieces.front()].push_back({&line, pieces});
      for (auto piece : pieces) fragments_.insert(piece);
    }
  }

  // The record a box line stands for, or nullptr. Identical lines are
  // handed out in report order, as they stand in the box.
  const ReportLine* Exact(std::string_view line) {
    const auto found = byText_.find(line);
    if (found == byText_.end()) return nullptr;
    Matches& matches = found->second;
    const std::size_t index = matches.used < matches.records.size() ? matches.used++ : matches.records.size() - 1;
    return matches.records[index];
  }

  // A recorded line with line breaks that lines[at...] spell out; count
  // tells how many box lines it takes.
  const ReportLine* Broken(const std::vector<std::string_view>& lines, std::size_t at, std::size_t& count) const {
    const auto found = broken_.find(lines[at]);
    if (found == broken_.end()) return nullptr;
    for (const BrokenLine& candidate : found->second) {
      const auto& pieces = candidate.pieces;
      if (at + pieces.size() > lines.size()) continue;
      bool all = true;
      for (std::size_t k = 1; k < pieces.size() && all; ++k) all = lines[at + k] == pieces[k];
      if (all) {
        count = pieces.size();
        return candidate.record;
      }
    }
    return nullptr;
  }

  bool IsFragment(std::string_view line) const { return fragments_.count(line) > 0; }

 private:
  struct Matches {
    std::vector<const ReportLine*> records;
    std::size_t used = 0;
  };
  struct BrokenLine {
    const ReportLine* record;
    std::vector<std::string_view> pieces;
  };
  std::unordered_map<std::string_view, Matches> byText_;
  std::unordered_map<std::string_view, std::vector<BrokenLine>> broken_;
  std::unordered_set<std::string_view> fragments_;
};

}  // namespace

std::vector<std::string> CopySources(std::string_view boxText, const RunReport& report, bool openErrFiles) {
  RecordIndex index(report);
  const std::vector<std::string_view> lines = BoxLines(boxText);
  std::vector<std::string> sources;
  auto takeRecord = [&](const ReportLine& record) {
    if (record.kind == LineKind::Different || (openErrFiles && record.kind == LineKind::File2OpenError))
      sources.push_back(record.path1);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const ReportLine* record = index.Exact(lines[i])) {
      takeRecord(*record);
      continue;
    }
    std::size_t count = 0;
    if (const ReportLine* record = index.Broken(lines, i, count)) {
      takeRecord(*record);
      i += count - 1;
      continue;
    }
    // A piece of a file name that holds a line break is no line of its own.
    if (index.IsFragment(lines[i])) continue;
    const ParsedLine parsed = ParseReportLine(lines[i]);
    if (parsed.path1.empty()) continue;
    if (parsed.token == "Different" || (openErrFiles && parsed.token == "File2")) sources.push_back(parsed.path1);
  }
  return sources;
}

namespace {

// Copies one file into the destination folder; a missing source is no
// refusal (it is passed over, like a missing ".frx" companion).
void CopyInto(const std::string& destination, const std::string& source, CopyOutcome& outcome) {
  if (!platform::FileExists(source)) return;
  const std::string target = platform::JoinPath(destination, platform::FileNamePart(source));
  const platform::Status status = platform::CopyFile(source, target);
  if (!status.ok()) outcome.refusals.push_back({source, status.description});
}

}  // namespace

std::string DestinationRefusal(const std::string& destination, const std::string& place1) {
  if (destination.empty() || place1.empty()) return {};
  const bool folderPlace = platform::EndsWithSeparator(place1);
  std::string guarded = folderPlace ? place1 : std::string(platform::FolderPart(place1));
  if (guarded.empty()) guarded = ".";
  bool refused = false;
  if (folderPlace) {
    refused = platform::LiesWithin(destination, guarded);
  } else {
    const platform::FileIdentity folder = platform::IdentityOf(guarded);
    refused = folder.exists && platform::IdentityOf(destination) == folder;
  }
  if (!refused) return {};
  return "Nothing was copied: " + destination +
         (folderPlace ? " is the first compared folder or lies inside it, "
                      : " is the folder of the first compared file, ") +
         "where a copy could replace a compared file. Choose a destination outside " + guarded + ".";
}

CopyOutcome CopyDifferentFiles(const std::string& destination, const std::vector<std::string>& sources, bool withFrx) {
  CopyOutcome outcome;
  if (destination.empty()) return outcome;
  const platform::Status created = platform::CreateFolder(destination);
  if (!created.ok() && !platform::FolderExists(destination)) {
    outcome.destinationMissing = true;
    outcome.destinationReason = created.description;
  }
  for (const std::string& source : sources) {
    CopyInto(destination, source, outcome);
    if (!withFrx) continue;
    const std::string companion = FrxCompanion(source);
    if (!companion.empty()) CopyInto(destination, companion, outcome);
  }
  return outcome;
}

std::string CopyRefusalMessage(const std::string& destination, const CopyOutcome& outcome) {
  if (outcome.refusals.empty()) return {};
  std::string headline;
  if (outcome.destinationMissing)
    headline = "Could not create the folder " + destination + ": " + outcome.destinationReason + "\n";
  headline += "Could not copy to " + destination + ":";
  return RefusalMessage(headline, outcome.refusals);
}

}  // namespace veltrane::compare
