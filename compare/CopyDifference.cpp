/*
 * Turns the report box's text and the run's recorded lines into a list of first-side files, copies
 * them below a destination without replacing what stands there, and words the result. CopySources
 * matches box lines to records through RecordIndex, and its list goes to CopyDifferentFiles, where
 * one Copier places the sources in turn. The CopyOutcome they fill is what CopyStatusLine and
 * CopyRefusalMessage read. CopyDifferentFiles does not ask DestinationRefusal itself, so a caller
 * that wants the compared files guarded must ask it first.
 */
#include "compare/CopyDifference.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "platform/FileBelowPlace.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/ReadOnlyFile.h"

namespace veltrane::compare {

using platform::kSeparator;

// One trailing separator is dropped first, so that a folder yields its parent and not itself. A
// lone separator is returned before that step could empty it. A drive name gets its separator
// back, since on Windows a bare "C:" means the current folder of that drive, not its root.
std::string BaseFolder(std::string_view compareFile1) {
  std::string_view text = compareFile1;
  if (text.empty()) return {};
  if (text.size() == 1 && platform::IsSeparator(text[0])) return std::string(text);
  if (platform::EndsWithSeparator(text)) text.remove_suffix(1);
  const std::size_t last = platform::LastSeparatorPos(text);
  if (last > 0) return std::string(text.substr(0, last));
  if (platform::IsDriveName(text)) return std::string(text) + kSeparator;
  return {};
}

namespace {

// The text cut at CR LF; a trailing CR LF ends the last line.
std::vector<std::string_view> BoxLines(std::string_view text) {
  // The lines are views into text, which must outlive them. "a\r\n\r\nb\r\n" gives "a", "" and
  // "b"; an empty text gives no line.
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
  // At least one piece comes back, even for an empty text, so RecordIndex may call front() on the
  // result. "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    pieces.push_back(text.substr(start, i - start));
    // CR LF is one break; without this skip it would leave an empty piece between its two
    // characters.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The recorded lines, looked up by their text as the box gives it back.
class RecordIndex {
 public:
  // Keeps pointers to the report's lines and, without shown, views of their texts, so the report
  // must outlive the index and stay unchanged. Records of one text are stored newest first, the
  // order in which Exact hands them out.
  RecordIndex(const RunReport& report, ReadBack shown) {
    for (std::size_t i = 0; i < report.LineCount(); ++i) {
      const ReportLine& line = report.Newest(i);
      std::string_view key = line.text;
      // With shown, the key is the text as the box would return it, while the record keeps the
      // original text and path.
      if (shown != nullptr) key = shownTexts_.emplace_back(shown(line.text));
      Matches& matches = byText_[key];
      // Two different lines the box shows alike: a box line of that text
      // could stand for either.
      if (!matches.records.empty() && matches.records.front()->text != line.text) matches.ambiguous = true;
      matches.records.push_back(&line);
      // A box may turn each break into CR LF, and BoxLines then cuts the record into several
      // lines. It is therefore also filed under its first piece, where Broken starts looking, and
      // every piece is remembered for IsFragment.
      if (!HoldsLineBreak(key)) continue;
      const auto pieces = Pieces(key);
      broken_[pieces.front()].push_back({&line, pieces});
      for (auto piece : pieces) fragments_.insert(piece);
    }
  }

  struct Found {
    const ReportLine* record = nullptr;
    bool ambiguous = false;  // the text stands for more than one recorded line
    bool copyKind = false;   // one of those would be copied
    // CopySources advances by lines - 1 on top of its loop's own step, so 1 means no extra box
    // line is skipped.
    std::size_t lines = 1;   // box lines it takes
  };

  // The record a box line stands for. Identical lines are handed out in
  // report order, as they stand in the box.
  Found Exact(std::string_view line, bool openErrFiles) {
    Found result;
    const auto found = byText_.find(line);
    if (found == byText_.end()) return result;
    Matches& matches = found->second;
    // An ambiguous text yields no record; copyKind tells the caller whether a copy is lost by that
    // and is worth reporting.
    if (matches.ambiguous) {
      result.ambiguous = true;
      for (const ReportLine* record : matches.records) result.copyKind |= IsCopied(*record, openErrFiles);
      return result;
    }
    // Each call hands out the next record, and the last one again once all are used: with two
    // records, a third identical box line gets the second record.
    const std::size_t index = matches.used < matches.records.size() ? matches.used++ : matches.records.size() - 1;
    result.record = matches.records[index];
    return result;
  }

  // A recorded line with line breaks that lines[at...] spell out.
  Found Broken(const std::vector<std::string_view>& lines, std::size_t at, bool openErrFiles) const {
    Found result;
    const auto found = broken_.find(lines[at]);
    if (found == broken_.end()) return result;
    // All candidates are tried, not just the first that fits. With box lines "a", "b", "c" and
    // records "a\nb" and "a\nb\nc", both fit and their texts differ, so the result is ambiguous
    // with lines = 3.
    for (const BrokenLine& candidate : found->second) {
      const auto& pieces = candidate.pieces;
      // Keeps lines[at + k] in range when the box ends before the candidate does.
      if (at + pieces.size() > lines.size()) continue;
      bool all = true;
      for (std::size_t k = 1; k < pieces.size() && all; ++k) all = lines[at + k] == pieces[k];
      if (!all) continue;
      if (result.record != nullptr && result.record->text != candidate.record->text) result.ambiguous = true;
      result.copyKind |= IsCopied(*candidate.record, openErrFiles);
      if (result.record == nullptr || pieces.size() > result.lines) {
        result.record = candidate.record;
        result.lines = pieces.size();
      }
    }
    // lines keeps the longest match, so the caller steps over all of these box lines instead of
    // reading the rest as lines of their own.
    if (result.ambiguous) result.record = nullptr;
    return result;
  }

  bool IsFragment(std::string_view line) const { return fragments_.count(line) > 0; }

  static bool IsCopied(const ReportLine& record, bool openErrFiles) {
    return record.kind == LineKind::Different || (openErrFiles && record.kind == LineKind::File2OpenError);
  }

 private:
  struct Matches {
    std::vector<const ReportLine*> records;
    // Index of the next record Exact hands out; it moves only for texts that are not ambiguous.
    std::size_t used = 0;
    bool ambiguous = false;
  };
  struct BrokenLine {
    const ReportLine* record;
    std::vector<std::string_view> pieces;
  };
  // A deque leaves its strings in place as it grows. The maps and the set hold views into them,
  // which a growing vector would leave dangling.
  std::deque<std::string> shownTexts_;  // the keys, when the box reads back
  std::unordered_map<std::string_view, Matches> byText_;
  std::unordered_map<std::string_view, std::vector<BrokenLine>> broken_;
  std::unordered_set<std::string_view> fragments_;
};

// U+FFFD: what the box shows for a byte that is not UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

// Sources come in box order and may repeat; Copier drops the repeats. passedOver may be null, and
// the reasons are then discarded.
std::vector<std::string> CopySources(std::string_view boxText, const RunReport& report, bool openErrFiles,
                                     ReadBack shown, std::vector<Refusal>* passedOver) {
  RecordIndex index(report, shown);
  const std::vector<std::string_view> lines = BoxLines(boxText);
  std::vector<std::string> sources;
  auto passOver = [&](std::string_view line, const char* reason) {
    if (passedOver != nullptr) passedOver->push_back({std::string(line), reason});
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    RecordIndex::Found found = index.Exact(lines[i], openErrFiles);
    // An ambiguous exact match must not go on to Broken, which would overwrite the ambiguity with
    // its own result.
    if (found.record == nullptr && !found.ambiguous) found = index.Broken(lines, i, openErrFiles);
    if (found.ambiguous) {
      if (found.copyKind) passOver(lines[i], "it reads alike for more than one compared file");
      i += found.lines - 1;
      continue;
    }
    if (found.record != nullptr) {
      // The path comes from the record, not from the box text, so characters the box could not
      // show do no harm here.
      if (RecordIndex::IsCopied(*found.record, openErrFiles)) sources.push_back(found.record->path1);
      i += found.lines - 1;
      continue;
    }
    // A piece of a file name that holds a line break is no line of its own.
    if (index.IsFragment(lines[i])) continue;
    // A line the run did not write names a file only by its very bytes.
    const ParsedLine parsed = ParseReportLine(lines[i]);
    // Lines of other kinds, and free text, are skipped without a reason, as nothing would have
    // been copied for them.
    if (parsed.token != WordsOf(LineKind::Different).token &&
        !(openErrFiles && parsed.token == WordsOf(LineKind::File2OpenError).token))
      continue;
    // The replacement character is tested before the disk is asked: a file whose real name holds
    // U+FFFD is passed over too, because the line could equally stand for another name.
    if (parsed.path1.empty())
      passOver(lines[i], "no file name can be taken from it");
    else if (parsed.path1.find(kReplacementCharacter) != std::string::npos)
      passOver(lines[i], "it holds a character the box could not show, so its file cannot be told");
    else if (!platform::FileExists(parsed.path1))
      passOver(lines[i], "it names no file");
    else
      sources.push_back(parsed.path1);
  }
  return sources;
}

// Returns "" when the destination may be used. A folder place guards everything below it, a file
// place just its own folder: with "/a/x.c" compared, "/a" is refused but "/a/b" is not.
std::string DestinationRefusal(const std::string& destination, const std::string& place1) {
  if (destination.empty() || place1.empty()) return {};
  const bool folderPlace = platform::EndsWithSeparator(place1);
  std::string guarded = folderPlace ? place1 : std::string(platform::FolderPart(place1));
  // A file named without a folder lies in the current one.
  if (guarded.empty()) guarded = ".";
  bool refused = false;
  if (folderPlace) {
    refused = platform::LiesWithin(destination, guarded);
  } else {
    const platform::FileIdentity folder = platform::IdentityOf(guarded);
    // Identities are compared, so another spelling of the same folder is caught too. The exists
    // test keeps two missing folders from counting as equal.
    refused = folder.exists && platform::IdentityOf(destination) == folder;
  }
  if (!refused) return {};
  return "Nothing was copied: " + destination +
         (folderPlace ? " is the first compared folder or lies inside it, "
                      : " is the folder of the first compared file, ") +
         "where a copy could replace a compared file. Choose a destination outside " + guarded + ".";
}

// Returns "" when source is not below place1, compared byte by byte. When leaves is set the path
// is still returned, so the caller must test leaves before using it.
std::string PathBelowPlace(std::string_view place1, std::string_view source, bool& leaves) {
  leaves = false;
  // A folder named without its separator is still a folder; a file place
  // is followed by a separator in no path.
  if (place1.empty() || source.size() <= place1.size() || source.substr(0, place1.size()) != place1) return {};
  std::size_t skip = place1.size();
  if (!platform::EndsWithSeparator(place1)) {
    // With place "/a", "/ab/c.txt" stops here, while "/a/b/c.txt" goes on and gives "b/c.txt".
    if (!platform::IsSeparator(source[skip])) return {};
    ++skip;
  }
  const std::string_view below = source.substr(skip);
  std::size_t start = 0;
  // Runs one step past the end so that the last part, which no separator follows, is tested as
  // well.
  for (std::size_t i = 0; i <= below.size(); ++i) {
    if (i < below.size() && !platform::IsSeparator(below[i])) continue;
    const std::string_view part = below.substr(start, i - start);
    if (part.empty() || part == "." || part == "..") leaves = true;
    start = i + 1;
  }
  return std::string(below);
}

// The number goes before the last extension: "a.tar.gz" with 2 gives "a.tar (2).gz". A name
// without a dot, or with just a leading one, takes it at the end: ".profile (2)".
std::string NumberedName(std::string_view name, int n) {
  const std::size_t dot = name.rfind('.');
  const std::string number = " (" + std::to_string(n) + ")";
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

namespace {

// Beyond this many numbered names the destination is not a place to keep
// yet another copy in.
constexpr int kMaxNumberedName = 999;

// Places copies in one destination folder for one Copy, remembering the
// targets it wrote so that no copy replaces another.
class Copier {
 public:
  // Holds references to all three arguments, which must outlive it. The two buffers are allocated
  // once and reused for every byte comparison.
  Copier(const std::string& destination, const CopyOptions& options, CopyOutcome& outcome)
      : destination_(destination), options_(options), outcome_(outcome), bufferA_(kChunk), bufferB_(kChunk) {}

  // A missing source is no refusal: it is passed over, like a missing
  // ".frx" companion.
  void Copy(const std::string& source) {
    if (!platform::FileExists(source)) return;
    if (!copiedSources_.insert(source).second) return;  // named twice: it is there already
    const std::string name(platform::FileNamePart(source));
    std::string folder = destination_;
    // Without keepFolders a second file of the same name still goes to its subfolder: from place
    // "/a/", "/a/x.c" lands as "x.c" and a later "/a/b/x.c" as "b/x.c". A source not below the
    // place has no subfolder and is left to Place to number.
    if (options_.keepFolders || targets_.count(platform::JoinPath(destination_, name)) > 0) {
      bool leaves = false;
      const std::string below = PathBelowPlace(options_.place1, source, leaves);
      if (leaves) {
        Refuse(source, "its path below \"Compare File 1\" would lead out of the destination");
        return;
      }
      const std::string_view subfolders = platform::FolderPart(below);
      if (!subfolders.empty() && !MakeFolders(source, subfolders, folder)) return;
    }
    Place(source, folder, name);
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Refuse(const std::string& source, std::string reason) {
    outcome_.refusals.push_back({source, std::move(reason)});
  }

  // Makes the folders of a relative path below the destination, one level
  // at a time; a level that is a link or a file is refused, so the copy
  // stays inside the destination.
  bool MakeFolders(const std::string& source, std::string_view subfolders, std::string& folder) {
    // A level is made at each separator, so subfolders must end with one, as FolderPart gives it.
    // From "/d", "b/c/" makes "/d/b" and then "/d/b/c", and folder ends as the deepest level.
    // Levels made before a refusal stay.
    std::size_t start = 0;
    for (std::size_t i = 0; i < subfolders.size(); ++i) {
      if (!platform::IsSeparator(subfolders[i])) continue;
      folder = platform::JoinPath(folder, subfolders.substr(start, i - start));
      start = i + 1;
      const platform::FileIdentity entry = platform::IdentityOf(folder, false);
      if (!entry.exists) {
        const platform::Status made = platform::CreateFolder(folder);
        if (!made.ok()) {
          Refuse(source, "could not create the folder " + folder + ": " + made.description);
          return false;
        }
        continue;
      }
      // entry is the identity of the name itself, the second call that of what it leads to; for a
      // link they differ.
      if (!platform::FolderExists(folder) || !(platform::IdentityOf(folder) == entry)) {
        Refuse(source, folder + " is no folder of the destination's own");
        return false;
      }
    }
    return true;
  }

  // Tries the plain name, then " (2)", " (3)" and so on, until one is free or already holds the
  // same bytes. Repeating a Copy thus finds its earlier numbered copies instead of adding more.
  void Place(const std::string& source, const std::string& folder, const std::string& name) {
    for (int n = 1; n <= kMaxNumberedName; ++n) {
      const std::string target = platform::JoinPath(folder, n == 1 ? name : NumberedName(name, n));
      // A target of this Copy is skipped without comparing bytes, so each source gets a target of
      // its own even when two are identical.
      if (targets_.count(target) > 0) continue;
      const platform::FileIdentity standing = platform::IdentityOf(target, false);
      if (!standing.exists) {
        const platform::Status status = platform::CopyFile(source, target);
        if (!status.ok()) {
          Refuse(source, status.description);
          return;
        }
        targets_.insert(target);
        outcome_.placed.push_back({source, target, n == 1 ? Placement::Copied : Placement::Renamed});
        return;
      }
      // Must come before the byte comparison, which would find the file equal to itself and report
      // it as already there.
      if (platform::IdentityOf(target) == platform::IdentityOf(source)) {
        Refuse(source, "it is itself the file " + target);
        return;
      }
      if (HoldSameBytes(source, target)) {
        targets_.insert(target);
        outcome_.placed.push_back({source, target, Placement::AlreadyThere});
        return;
      }
    }
    Refuse(source, "every name up to " + NumberedName(name, kMaxNumberedName) + " is taken in " + folder);
  }

  // Whether two files hold the same bytes; one that cannot be read counts
  // as different, so it is kept.
  bool HoldSameBytes(const std::string& a, const std::string& b) {
    platform::ReadOnlyFile fileA;
    platform::ReadOnlyFile fileB;
    if (!fileA.Open(a).ok() || !fileB.Open(b).ok()) return false;
    std::uint64_t sizeA = 0;
    std::uint64_t sizeB = 0;
    if (!fileA.Size(sizeA).ok() || !fileB.Size(sizeB).ok() || sizeA != sizeB) return false;
    // Goes on until both reads return nothing, not until the size is reached: 100000 bytes take
    // full reads of 65536 and 34464, then an empty one. Reads of unequal length count as
    // different, which costs at most an extra numbered copy.
    for (std::uint64_t offset = 0;;) {
      std::size_t gotA = 0;
      std::size_t gotB = 0;
      if (!fileA.ReadAt(offset, bufferA_.data(), kChunk, gotA).ok() ||
          !fileB.ReadAt(offset, bufferB_.data(), kChunk, gotB).ok() || gotA != gotB ||
          std::memcmp(bufferA_.data(), bufferB_.data(), gotA) != 0)
        return false;
      if (gotA == 0) return true;
      offset += gotA;
    }
  }

  const std::string& destination_;
  const CopyOptions& options_;
  CopyOutcome& outcome_;
  // Targets written or found already there in this Copy, as joined paths.
  std::unordered_set<std::string> targets_;
  std::unordered_set<std::string> copiedSources_;
  std::vector<char> bufferA_;
  std::vector<char> bufferB_;
};

std::string Files(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

}  // namespace

// An empty destination gives an empty outcome. Nothing here fills outcome.passedOver; those lines
// come from CopySources through its own parameter.
CopyOutcome CopyDifferentFiles(const std::string& destination, const std::vector<std::string>& sources,
                               const CopyOptions& options) {
  CopyOutcome outcome;
  if (destination.empty()) return outcome;
  const platform::Status created = platform::CreateFolder(destination);
  // A failed creation matters only if no folder stands there. The sources are tried even then, so
  // that each failure is listed as a refusal.
  if (!created.ok() && !platform::FolderExists(destination)) {
    outcome.destinationMissing = true;
    outcome.destinationReason = created.description;
  }
  Copier copier(destination, options, outcome);
  for (const std::string& source : sources) {
    copier.Copy(source);
    if (!options.withFrx) continue;
    const std::string companion = FrxCompanion(source);
    // The companion passes through the same Copier, so it follows the same naming rules and is
    // silently skipped when it does not exist.
    if (!companion.empty()) copier.Copy(companion);
  }
  return outcome;
}

// Renamed copies count as written too. One copied, one renamed and one already there read "Copied
// 2 files into D; 1 beside a different file of the same name, as "x (2).c"; 1 file already there
// with the same bytes."
std::string CopyStatusLine(const std::string& destination, const CopyOutcome& outcome) {
  if (destination.empty()) return "Copied nothing: the destination folder is empty.";
  std::size_t written = 0;
  std::size_t renamed = 0;
  std::size_t already = 0;
  const PlacedCopy* firstRenamed = nullptr;
  for (const PlacedCopy& copy : outcome.placed) {
    if (copy.placement == Placement::AlreadyThere) {
      ++already;
      continue;
    }
    ++written;
    if (copy.placement != Placement::Renamed) continue;
    ++renamed;
    if (firstRenamed == nullptr) firstRenamed = &copy;
  }
  std::string line;
  if (outcome.destinationMissing)
    line = "Could not create " + destination + ": " + outcome.destinationReason + "; copied nothing";
  else
    line = "Copied " + Files(written) + " into " + destination;
  if (firstRenamed != nullptr)
    line += "; " + std::to_string(renamed) + " beside a different file of the same name, " +
            (renamed > 1 ? "the first " : "") + "as \"" + std::string(platform::FileNamePart(firstRenamed->target)) +
            "\"";
  if (already > 0) line += "; " + Files(already) + " already there with the same bytes";
  // With a missing destination the line already opens with the cause, so the refusals that follow
  // from it are not counted again.
  if (!outcome.refusals.empty() && !outcome.destinationMissing)
    line += "; could not copy " + std::to_string(outcome.refusals.size()) + ": " + outcome.refusals.front().reason;
  if (!outcome.passedOver.empty())
    line += "; passed over " + std::to_string(outcome.passedOver.size()) +
            (outcome.passedOver.size() == 1 ? " line" : " lines") + " of the report box, the first as " +
            outcome.passedOver.front().reason + ": " + outcome.passedOver.front().path;
  return line + ".";
}

// Returns "" when nothing was refused or passed over. A missing destination without any refusal
// gives no message here; CopyStatusLine still tells of it.
std::string CopyRefusalMessage(const std::string& destination, const CopyOutcome& outcome) {
  std::string message;
  if (!outcome.refusals.empty()) {
    std::string headline;
    if (outcome.destinationMissing)
      headline = "Could not create the folder " + destination + ": " + outcome.destinationReason + "\n";
    headline += "Could not copy to " + destination + ":";
    message = RefusalMessage(headline, outcome.refusals);
  }
  if (!outcome.passedOver.empty()) {
    if (!message.empty()) message += "\n";
    message += RefusalMessage("Passed over these lines of the report box, which name no compared file exactly:",
                              outcome.passedOver);
  }
  return message;
}

}  // namespace veltrane::compare
