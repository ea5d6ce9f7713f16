#include "compare/Walk.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::compare {

using platform::EndsWithSeparator;
using platform::kSeparator;

std::optional<FoundEntry> FindEntry(const std::string& searchPath, FindHandle& handle, int wantedKinds, bool literal) {
  if (!handle.IsOpen()) {
    platform::Status problem;
    handle.search = literal ? platform::DirectorySearch::StartLiteral(searchPath)
                            : platform::DirectorySearch::Start(searchPath, &problem);
    if (!handle.IsOpen()) {
      if (handle.problem.ok()) handle.problem = std::move(problem);
      return std::nullopt;
    }
  }
  platform::DirectoryEntry entry;
  while (handle.search->Next(entry)) {
    EntryKind kind;
    if (entry.isFolder)
      kind = (entry.name == "." || entry.name == "..") ? DotFolder : SubFolder;
    else
      kind = entry.isRegularFile ? ArchiveFile : PlainFile;
    if (kind & wantedKinds) return FoundEntry{std::move(entry.name), kind};
  }
  return std::nullopt;
}

std::string_view PairExtension(std::string_view file1) {
  const auto dot = file1.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= file1.size()) return {};
  return file1.substr(dot + 1);
}

int PairEngineMode(std::string_view file1, std::string_view optionText, const settings::TextExtensions& extensions) {
  if (!optionText.empty() && optionText[0] == 'b') return 1;
  if (!optionText.empty() && optionText[0] == 't') return 0;
  return extensions.Contains(PairExtension(file1)) ? 0 : 1;
}

std::string EngineOptions(const std::string& optionText) {
  if (!optionText.empty() && optionText[0] == 'b') return {};
  if (!optionText.empty() && optionText[0] == 't') return optionText.substr(1) + "  ";
  return optionText;
}

EngineMode ChooseEngineMode(std::string_view file1, const std::string& optionText,
                            const settings::TextExtensions& extensions) {
  return {PairEngineMode(file1, optionText, extensions), EngineOptions(optionText)};
}

bool IsExcluded(const std::vector<std::string>& exclusions, std::string_view name) {
  return std::any_of(exclusions.begin(), exclusions.end(),
                     [name](const std::string& pattern) { return platform::MatchesPattern(pattern, name); });
}

namespace {

// One level of the walk: its own copies of the inputs, its handle and count.
struct Level {
  std::string first;
  std::string second;
  std::string pattern;
  bool secondOnly = false;  // a folder only in the second place: nothing of the first is listed
  FindHandle handle;
  long long count = 0;
  std::string currentSub;  // sub 1 of the subfolder being walked
  bool cutShort = false;   // a stop ended a pair of this level part-way
  // With new files: the keys (platform::FileNameKey) of the first folder's
  // regular files and subfolders, which have their pairs already.
  std::vector<std::string> firstFiles, firstFolders;
  FindHandle secondHandle;     // the second folder's subfolders, after the first's
  bool secondFolders = false;  // the subfolders left are those only in the second place
};

bool Listed(std::vector<std::string>& sortedKeys, std::string_view name) {
  return std::binary_search(sortedKeys.begin(), sortedKeys.end(), platform::FileNameKey(name));
}

class Walker {
 public:
  Walker(WalkContext& context, const std::string& output, const std::string& options, int sameLines)
      : context_(context),
        output_(output),
        outputFolder_(platform::IdentityOf(
            platform::FolderPart(output).empty() ? std::string(".") : std::string(platform::FolderPart(output)))),
        outputName_(platform::FileNamePart(output)),
        options_(options),
        // N before the letters: a comment marker takes the rest of them.
        engineOptions_((context.scope.newFiles ? "N" : "") + EngineOptions(options)),
        sameLines_(sameLines) {}

  long long Run(const std::string& first, const std::string& second, const std::string& pattern) {
    std::vector<Level> levels;
    Enter(levels, first, second, pattern, false);
    long long childCount = -1;      // >= 0 when a subfolder walk has just returned
    platform::Status childProblem;  // why that subfolder could not be listed
    bool childCutShort = false;     // a stop ended one of its pairs part-way
    while (true) {
      Level& level = levels.back();
      bool finished = false;
      if (childCount >= 0) {
        // A subfolder whose one pair was stopped part-way did have files.
        if (childCount == 0 && !childCutShort) AddNoFilesLine(level.currentSub, std::move(childProblem));
        childCount = -1;
        context_.host.ProcessEvents();
        finished = Stopped();
      }
      std::string sub1, sub2;
      bool secondOnly = false;
      if (!finished) finished = !NextSubfolder(level, sub1, sub2, secondOnly);
      if (finished) {
        level.handle.Close();
        level.secondHandle.Close();
        const long long count = level.count;
        childProblem = std::move(level.handle.problem);
        childCutShort = level.cutShort;
        levels.pop_back();
        if (levels.empty()) return count;
        childCount = count;
        continue;
      }
      level.currentSub = sub1;
      const std::string pattern = level.pattern;  // `level` dies with the push below
      Enter(levels, sub1, sub2, pattern, secondOnly);
    }
  }

 private:
  bool Stopped() const { return context_.state.StopRequested != 0; }
  bool Excluded(std::string_view name) const { return IsExcluded(context_.scope.exclusions, name); }

  // The entry name in the folder the level lists is the output file: the
  // same folder (by identity, once per listing) and the same name.
  bool IsOutput(const Level& level, std::string_view name) const {
    return outputFolder_.exists && name == outputName_ && level.handle.search->Folder() == outputFolder_;
  }

  // A level: its file loop, then its handle is closed.
  void Enter(std::vector<Level>& levels, const std::string& first, const std::string& second,
             const std::string& pattern, bool secondOnly) {
    Level& level = levels.emplace_back();
    level.first = first;
    level.second = second;
    level.pattern = pattern;
    level.secondOnly = secondOnly;
    context_.host.ProcessEvents();
    if (!secondOnly) FileLoop(level);
    level.handle.Close();
    if (context_.scope.newFiles && !Stopped()) SecondOnlyFiles(level);
    context_.host.ProcessEvents();
  }

  // Tells the comparer which pairs of this folder come next, all of them as
  // soon as the folder is listed (up to kAnnounceAhead at a time, topped up
  // as the walk goes on), so that they can be compared ahead. current is the
  // entry just taken from the listing, which is the next pair.
  void AnnounceUpcoming(const Level& level, const std::string& current) {
    constexpr std::size_t kAnnounceAhead = 4096;
    const platform::DirectorySearch& search = *level.handle.search;
    if (announcedEnd_ == 0) {
      Announce(level, current);
      announcedEnd_ = search.Position();
    }
    if (announcedEnd_ > search.Position() + kAnnounceAhead / 2) return;
    std::size_t index = announcedEnd_;
    for (; index < search.Position() + kAnnounceAhead; ++index) {
      const platform::DirectoryEntry* entry = search.At(index);
      if (entry == nullptr) break;
      if (entry->isFolder || !entry->isRegularFile) continue;
      Announce(level, entry->name);
    }
    announcedEnd_ = index;
  }

  void Announce(const Level& level, const std::string& name) {
    // Scratch strings that keep their capacity: no allocation per pair.
    if (IsOutput(level, name) || Excluded(name)) return;
    announced1_.assign(level.first).append(name);
    announced2_.assign(level.second);
    if (EndsWithSeparator(level.second)) announced2_.append(name);
    context_.comparer.Expect({announced1_, announced2_, output_, engineOptions_, ModeOf(announced1_), sameLines_});
    ++announcedPairs_;
  }

  void FileLoop(Level& level) {
    announcedEnd_ = 0;
    announcedPairs_ = 0;
    takenPairs_ = 0;
    while (true) {
      std::string file1;
      std::string name;
      if (EndsWithSeparator(level.first)) {
        auto found =
            FindEntry(level.first + (level.pattern.empty() ? "*.*" : level.pattern), level.handle, ArchiveFile);
        if (!found) return;
        name = std::move(found->name);
        AnnounceUpcoming(level, name);
        file1 = level.first + name;
      } else {
        // One file: the entry found only shows that it exists.
        level.pattern.clear();
        auto found = FindEntry(level.first, level.handle, ArchiveFile, /*literal=*/true);
        if (!found) return;
        name = std::move(found->name);
        file1 = level.first;
      }
      if (context_.scope.newFiles) level.firstFiles.push_back(platform::FileNameKey(name));
      if (!IsOutput(level, name) && !Excluded(name)) ComparePair(level, std::move(file1));
      context_.host.ProcessEvents();
      if (Stopped()) {
        // Pairs announced beyond the stop are never compared.
        if (announcedPairs_ > takenPairs_) context_.comparer.ForgetExpected();
        return;
      }
    }
  }

  // The second folder's regular files without a regular namesake in the
  // first: each is a pair whose file 1 is missing. A second folder that is
  // not there (the folder is only in the first place) has none; one that is
  // there but cannot be listed is kept among the unlisted folders.
  void SecondOnlyFiles(Level& level) {
    if (!EndsWithSeparator(level.first) || !EndsWithSeparator(level.second)) return;
    std::sort(level.firstFiles.begin(), level.firstFiles.end());
    platform::Status problem;
    const auto search =
        platform::DirectorySearch::Start(level.second + (level.pattern.empty() ? "*.*" : level.pattern), &problem);
    if (search == nullptr) {
      NoteUnlistedSecond(level.second, std::move(problem));
      return;
    }
    platform::DirectoryEntry entry;
    while (search->Next(entry)) {
      if (entry.isFolder || !entry.isRegularFile || Excluded(entry.name) || Listed(level.firstFiles, entry.name))
        continue;
      ComparePair(level, level.first + entry.name);
      context_.host.ProcessEvents();
      if (Stopped()) return;
    }
  }

  void NoteUnlistedSecond(const std::string& folder, platform::Status problem) {
    if (problem.ok() || problem.systemError == ENOENT || problem.systemError == ENOTDIR) return;
    auto& folders = context_.state.UnlistedFolders;
    if (std::none_of(folders.begin(), folders.end(), [&](const auto& f) { return f.folder == folder; }))
      folders.push_back({folder, std::move(problem.description)});
  }

  int ModeOf(std::string_view file1) const { return PairEngineMode(file1, options_, context_.extensions); }

  void ComparePair(Level& level, std::string file1) {
    std::string file2 = level.second;
    if (EndsWithSeparator(level.second)) file2 += platform::FileNamePart(file1);
    pairText_ = PairText(file1, file2, options_);
    context_.host.ShowProgress(pairText_);

    const PairResult result =
        context_.comparer.Compare({file1, file2, output_, engineOptions_, ModeOf(file1), sameLines_});
    ++takenPairs_;
    if (result == PairResult::Stopped) {
      // Stopped part-way: no verdict, so no line and no count; the box
      // loses the progress text, and the run ends here as stopped.
      level.cutShort = true;
      context_.state.StopRequested = 1;
      context_.host.ShowReport();
      return;
    }

    // One look at the file only for an open error: is it there after all?
    const bool unreadable = (result == PairResult::File1OpenError && platform::MayBeRegularFile(file1)) ||
                            (result == PairResult::File2OpenError && platform::MayBeRegularFile(file2));
    context_.state.Report.Prepend(
        {KindOf(result), ResultLine(result, pairText_), std::move(file1), std::move(file2), unreadable});
    context_.host.ShowReport();
    ++context_.state.PairCount;
    ++level.count;
  }

  // The next subfolder of the first place and its namesake in the second;
  // false when none is left or subfolders are not walked.
  // With new files, the folders only in the second place come after the
  // first's (secondOnly).
  bool NextSubfolder(Level& level, std::string& sub1, std::string& sub2, bool& secondOnly) {
    if (!context_.state.SubFolderMode) return false;
    if (!EndsWithSeparator(level.first)) level.first += kSeparator;
    if (!level.secondFolders) {
      while (const auto found =
                 level.secondOnly ? std::nullopt : FindEntry(level.first + "*.*", level.handle, SubFolder)) {
        if (Excluded(found->name)) continue;
        if (context_.scope.newFiles) level.firstFolders.push_back(platform::FileNameKey(found->name));
        sub1 = level.first + found->name;
        sub2 = EndsWithSeparator(level.second) ? level.second + found->name : level.second;
        sub1 += kSeparator;
        sub2 += kSeparator;
        secondOnly = false;
        return true;
      }
      if (!context_.scope.newFiles || !EndsWithSeparator(level.second)) return false;
      level.secondFolders = true;
      std::sort(level.firstFolders.begin(), level.firstFolders.end());
    }
    // Its own handle: a second folder that is not there is no problem of the first.
    while (const auto found = FindEntry(level.second + "*.*", level.secondHandle, SubFolder)) {
      if (Excluded(found->name) || Listed(level.firstFolders, found->name)) continue;
      sub1 = level.first + found->name + kSeparator;
      sub2 = level.second + found->name + kSeparator;
      secondOnly = true;
      return true;
    }
    return false;
  }

  // A subfolder that could not be listed yields no pair either, but its
  // files were never compared: its line counts as unreadable, and the
  // reason is kept for the run's caller.
  void AddNoFilesLine(const std::string& folder, platform::Status problem) {
    const bool unlisted = !problem.ok();
    auto& folders = context_.state.UnlistedFolders;  // one a folder, also when each pattern walks it
    if (unlisted && std::none_of(folders.begin(), folders.end(), [&](const auto& f) { return f.folder == folder; }))
      folders.push_back({folder, std::move(problem.description)});
    context_.state.Report.Prepend({LineKind::NoFiles, NoFilesLine(folder), folder, {}, unlisted});
    context_.host.ShowReport();
  }

  WalkContext& context_;
  std::size_t announcedEnd_ = 0;  // listing entries before this one were announced
  long long announcedPairs_ = 0;  // pairs announced for the current file loop
  long long takenPairs_ = 0;      // pairs compared in the current file loop
  std::string announced1_, announced2_, pairText_;
  const std::string& output_;
  const platform::FileIdentity outputFolder_;  // the folder the output file is in, if it exists
  const std::string_view outputName_;
  const std::string& options_;
  const std::string engineOptions_;  // the engine's option letters, the same for every pair
  int sameLines_;
};

}  // namespace

long long CompareFolder(WalkContext& context, const std::string& firstPlace, const std::string& secondPlace,
                        const std::string& pattern, const std::string& outputPath, const std::string& optionText,
                        int sameLineCount) {
  return Walker(context, outputPath, optionText, sameLineCount).Run(firstPlace, secondPlace, pattern);
}

}  // namespace veltrane::compare
