#pragma once
// The folder comparison walk: pairs every file of a first place with its
// namesake in a second place, hands each pair to the engine and prepends one
// result line per pair to the report.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/PairComparer.h"
#include "compare/RunHost.h"
#include "compare/RunState.h"
#include "platform/Directory.h"
#include "settings/TextExtensions.h"

namespace veltrane::compare {

// Kinds of directory entries; FindEntry takes a mask of the wanted ones.
enum EntryKind : int {
  ArchiveFile = 1,  // a regular file: the only kind ever compared
  SubFolder = 2,    // a folder other than "." and ".."
  DotFolder = 4,    // "." and ".."
  PlainFile = 8,    // anything else (FIFO, socket, device, dangling link, link to a folder)
};

// An enumeration handle: none, or an open listing. problem keeps why a
// listing it started could not be made (the first such reason), also after
// Close.
struct FindHandle {
  std::unique_ptr<platform::DirectorySearch> search;
  platform::Status problem;
  bool IsOpen() const { return search != nullptr; }
  void Close() { search.reset(); }
};

struct FoundEntry {
  std::string name;
  EntryKind kind;
};

// Returns the next entry whose kind is in wantedKinds (a mask of EntryKind).
// With no handle open, starts listing searchPath; when that fails the handle
// stays none, the result is none, and handle.problem holds the system's
// reason when the folder could not be listed (nothing matching is no
// problem). With a handle open, searchPath is not
// used; at the end of the listing the result is none and the handle stays
// open. With literal, searchPath names one entry, wildcard characters
// included (the single-file form: a place "a/*.txt" is that file or nothing).
std::optional<FoundEntry> FindEntry(const std::string& searchPath, FindHandle& handle, int wantedKinds,
                                    bool literal = false);

// What a run leaves out, and what it adds to the pairs of the first place.
struct WalkScope {
  // A file or folder found in either place whose name matches one of these
  // (platform::MatchesPattern) is left out: never compared, never walked.
  // The places themselves are never left out.
  std::vector<std::string> exclusions;
  // Also the regular files of a second folder without a regular namesake in
  // the first, each a pair whose file 1 is missing (after that folder's
  // other pairs), and, in subfolder mode, the folders only in the second
  // place. The engine is asked to take a missing file as an empty one, so
  // the records of one-sided pairs hold the whole file, added or removed.
  bool newFiles = false;
};

// What every call of the walk shares.
struct WalkContext {
  RunState& state;
  const settings::TextExtensions& extensions;
  RunHost& host;
  PairComparer& comparer;
  WalkScope scope = {};
};

// Whether name matches one of the exclusion patterns.
bool IsExcluded(const std::vector<std::string>& exclusions, std::string_view name);

// The extension the mode choice looks at: the text after the last "." of the
// whole path when that dot is neither the first nor the last character.
std::string_view PairExtension(std::string_view file1);

// How the engine is asked about a pair: mode 0 text or 1 binary, and the
// engine's option letters. A leading "b" or "t" of the option text forces
// the mode; otherwise the pair is text when its extension is in the list.
struct EngineMode {
  int mode = 1;
  std::string engineOptions;
};
// The mode alone, and the engine's option letters alone (the same for every
// pair of a run), for callers that keep the letters.
int PairEngineMode(std::string_view file1, std::string_view optionText, const settings::TextExtensions& extensions);
std::string EngineOptions(const std::string& optionText);
EngineMode ChooseEngineMode(std::string_view file1, const std::string& optionText,
                            const settings::TextExtensions& extensions);

// Walks one first place against one second place with one pattern. Returns
// the number of pairs handed to the engine at this level (subfolders not
// included). Subfolders are walked with an explicit stack, so a deep tree
// cannot overflow the call stack.
long long CompareFolder(WalkContext& context, const std::string& firstPlace, const std::string& secondPlace,
                        const std::string& pattern, const std::string& outputPath, const std::string& optionText,
                        int sameLineCount);

}  // namespace veltrane::compare
