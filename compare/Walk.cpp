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
  // The folder listed once (listedOnce) for its files and its subfolders:
  // handle holds the listing until the level ends, walked by number.
  bool listedOnce = false;
  std::size_t fileAt = 0;        // the next entry the file loop looks at
  std::size_t folderAt = 0;      // the next entry the subfolder search looks at
  std::size_t announcedEnd = 0;  // entries before this one had their pairs announced
  bool nextListed = false;       // the folder walked after this one was listed ahead
};

// The folder the walk enters next, listed while the pairs before it are
// compared, its first pairs announced.
struct ListedAhead {
  std::string first, second;
  FindHandle handle;
  std::size_t announcedEnd = 0;
};

bool IsSubFolder(const platform::DirectoryEntry& entry) {
  return entry.isFolder && entry.name != "." && entry.name != "..";
}

// Lists folder (ending in a separator) for every entry; the handle keeps
// the first reason a listing could not be made.
void ListOnce(FindHandle& handle, const std::string& folder) {
  platform::Status problem;
  handle.search = platform::DirectorySearch::Start(folder + "*.*", &problem);
  if (!handle.IsOpen() && handle.problem.ok()) handle.problem = std::move(problem);
}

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

  ~Walker() {
    // Pairs announced and never asked for (a stop, or a folder listed ahead
    // that the walk did not enter after all) are not compared.
    if (listedAhead_ != nullptr || Stopped()) ForgetAnnounced();
  }

  long long Run(const std::string& first, const std::string& second, const std::string& pattern) {
    std::vector<Level>& levels = levels_;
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
    if (!level.listedOnce) level.handle.Close();
    if (context_.scope.newFiles && !Stopped()) SecondOnlyFiles(level);
    context_.host.ProcessEvents();
  }

  // The file pattern of the walk; with a wildcard, a folder is listed once
  // for its files and its subfolders.
  const std::string& FilePattern(const Level& level) const { return level.pattern.empty() ? kEvery : level.pattern; }
  bool ListsOnce(const Level& level) const {
    return EndsWithSeparator(level.first) && platform::HasWildcard(FilePattern(level));
  }
  bool IsPairFile(const platform::DirectoryEntry& entry, const std::string& pattern) const {
    if (entry.isFolder || !entry.isRegularFile) return false;
    return pattern == kEvery || pattern == "*" || platform::MatchesPattern(pattern, entry.name);
  }

  // Tells the comparer which pairs of a folder come next, all of them as
  // soon as the folder is listed (up to kAnnounceAhead at a time, topped up
  // as the walk goes on from entry from), so that they can be compared
  // ahead.
  void AnnounceFiles(const std::string& first, const std::string& second, const std::string& pattern,
                     const FindHandle& handle, std::size_t& announcedEnd, std::size_t from) {
    constexpr std::size_t kAnnounceAhead = 4096;
    const platform::DirectorySearch& search = *handle.search;
    if (announcedEnd >= search.Count() || announcedEnd > from + kAnnounceAhead / 2) return;
    const std::size_t end = std::min(search.Count(), from + kAnnounceAhead);
    for (std::size_t index = announcedEnd; index < end; ++index) {
      const platform::DirectoryEntry& entry = *search.At(index);
      if (IsPairFile(entry, pattern)) Announce(first, second, search, entry.name);
    }
    announcedEnd = end;
  }

  void Announce(const std::string& first, const std::string& second, const platform::DirectorySearch& search,
                const std::string& name) {
    // Scratch strings that keep their capacity: no allocation per pair.
    if ((outputFolder_.exists && name == outputName_ && search.Folder() == outputFolder_) || Excluded(name)) return;
    announced1_.assign(first).append(name);
    announced2_.assign(second);
    if (EndsWithSeparator(second)) announced2_.append(name);
    context_.comparer.Expect({announced1_, announced2_, output_, engineOptions_, ModeOf(announced1_), sameLines_});
    announcedAny_ = true;
  }

  // Announces the level's coming pairs, and once all of them are, lists the
  // folder the walk enters next, so that the workers never wait for a
  // listing.
  void AnnounceAhead(Level& level) {
    AnnounceFiles(level.first, level.second, FilePattern(level), level.handle, level.announcedEnd, level.fileAt);
    if (level.nextListed || level.announcedEnd < level.handle.search->Count()) return;
    level.nextListed = true;
    std::string sub1, sub2;
    if (!PeekNextFolder(sub1, sub2)) return;
    auto ahead = std::make_unique<ListedAhead>();
    ahead->first = std::move(sub1);
    ahead->second = std::move(sub2);
    ListOnce(ahead->handle, ahead->first);
    if (ahead->handle.IsOpen())
      AnnounceFiles(ahead->first, ahead->second, FilePattern(level), ahead->handle, ahead->announcedEnd, 0);
    listedAhead_ = std::move(ahead);
  }

  // The folder Run enters after the current level's files, as NextSubfolder
  // will give it: the first subfolder of the current level not walked yet,
  // else of the levels above it. False when there is none, or it is not
  // known yet (folders only in the second place come next).
  bool PeekNextFolder(std::string& sub1, std::string& sub2) const {
    if (!context_.state.SubFolderMode) return false;
    for (std::size_t i = levels_.size(); i-- > 0;) {
      const Level& level = levels_[i];
      if (level.secondFolders || !level.listedOnce) return false;
      for (std::size_t at = level.folderAt; level.handle.IsOpen() && at < level.handle.search->Count(); ++at) {
        const platform::DirectoryEntry& entry = *level.handle.search->At(at);
        if (!IsSubFolder(entry) || Excluded(entry.name)) continue;
        sub1 = level.first + entry.name + kSeparator;
        sub2 = EndsWithSeparator(level.second) ? level.second + entry.name : level.second;
        sub2 += kSeparator;
        return true;
      }
      if (context_.scope.newFiles && EndsWithSeparator(level.second)) return false;
    }
    return false;
  }

  void ForgetAnnounced() {
    if (announcedAny_) context_.comparer.ForgetExpected();
    announcedAny_ = false;
    listedAhead_.reset();
  }

  // The listing made ahead for this level, if it was made for it.
  bool TakeListedAhead(Level& level) {
    if (listedAhead_ == nullptr) return false;
    std::unique_ptr<ListedAhead> ahead = std::move(listedAhead_);
    if (ahead->first != level.first || ahead->second != level.second) return false;
    level.handle = std::move(ahead->handle);
    level.announcedEnd = ahead->announcedEnd;
    return true;
  }

  void FileLoop(Level& level) {
    if (ListsOnce(level)) {
      level.listedOnce = true;
      if (!TakeListedAhead(level)) ListOnce(level.handle, level.first);
      if (!level.handle.IsOpen()) return;
      const std::string& pattern = FilePattern(level);
      const platform::DirectorySearch& search = *level.handle.search;
      while (level.fileAt < search.Count()) {
        AnnounceAhead(level);
        const platform::DirectoryEntry& entry = *search.At(level.fileAt++);
        if (!IsPairFile(entry, pattern)) continue;
        if (context_.scope.newFiles) level.firstFiles.push_back(platform::FileNameKey(entry.name));
        if (!IsOutput(level, entry.name) && !Excluded(entry.name)) ComparePair(level, level.first + entry.name);
        context_.host.ProcessEvents();
        if (Stopped()) {
          // Pairs announced beyond the stop are never compared.
          ForgetAnnounced();
          return;
        }
      }
      // A folder without files lists the next one all the same.
      AnnounceAhead(level);
      return;
    }
    // One file, or a pattern naming one: the entry found only shows that it
    // exists.
    while (true) {
      std::string file1;
      std::string name;
      if (EndsWithSeparator(level.first)) {
        auto found = FindEntry(level.first + level.pattern, level.handle, ArchiveFile);
        if (!found) return;
        name = std::move(found->name);
        file1 = level.first + name;
      } else {
        level.pattern.clear();
        auto found = FindEntry(level.first, level.handle, ArchiveFile, /*literal=*/true);
        if (!found) return;
        name = std::move(found->name);
        file1 = level.first;
      }
      if (context_.scope.newFiles) level.firstFiles.push_back(platform::FileNameKey(name));
      if (!IsOutput(level, name) && !Excluded(name)) ComparePair(level, std::move(file1));
      context_.host.ProcessEvents();
      if (Stopped()) return;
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
      if (!level.secondOnly && !level.listedOnce) {
        // The file loop looked for one name: the subfolders take a listing.
        level.handle.Close();
        ListOnce(level.handle, level.first);
        level.listedOnce = true;
      }
      while (!level.secondOnly && level.handle.IsOpen() && level.folderAt < level.handle.search->Count()) {
        const platform::DirectoryEntry& entry = *level.handle.search->At(level.folderAt++);
        if (!IsSubFolder(entry) || Excluded(entry.name)) continue;
        if (context_.scope.newFiles) level.firstFolders.push_back(platform::FileNameKey(entry.name));
        sub1 = level.first + entry.name;
        sub2 = EndsWithSeparator(level.second) ? level.second + entry.name : level.second;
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

  static inline const std::string kEvery = "*.*";

  WalkContext& context_;
  std::vector<Level> levels_;                 // the folders being walked, the current one last
  std::unique_ptr<ListedAhead> listedAhead_;  // the folder entered next, listed ahead
  bool announcedAny_ = false;                 // a pair was announced to the comparer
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
