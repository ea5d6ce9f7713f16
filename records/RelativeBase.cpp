/*
 * Picks the folder that a pair of relative paths is resolved against, then applies and words that
 * choice. ChooseBase settles a PathBase, and FromBase and DescribeBase only read it, so both need
 * the same value if the text is to match the paths used.
 */
#include "records/RelativeBase.h"

#include "platform/Path.h"

namespace veltrane::records {

namespace {

// An empty path counts as not relative, so it is neither probed nor joined to a folder.
bool Relative(const std::string& path) { return !path.empty() && !platform::IsAbsolutePath(path); }

}  // namespace

PathBase ChooseBase(const std::string& given, const std::string& outputFolder, const std::string& currentFolder,
                    const std::string& path1, const std::string& path2,
                    const std::function<bool(const std::string&)>& exists) {
  PathBase base;
  // Comes before the test of given, so two absolute paths yield NotNeeded even when a base was
  // handed over.
  if (!Relative(path1) && !Relative(path2)) return base;
  if (!given.empty()) {
    base.source = PathBase::Source::Given;
    base.folder = platform::WithSeparator(given);
    return base;
  }
  // A folder counts when a relative path of the two names a file in it:
  // one side of a one-sided record is missing wherever it is looked for.
  const auto holds = [&](const std::string& folder) {
    if (folder.empty()) return false;
    for (const std::string* path : {&path1, &path2})
      if (Relative(*path) && exists(platform::JoinPath(folder, *path))) return true;
    return false;
  };
  // The order decides ties: with path1 "a.txt" present in both folders, the output folder wins and
  // the current one is not probed.
  for (const auto& [folder, source] : {std::pair{outputFolder, PathBase::Source::OutputFolder},
                                       std::pair{currentFolder, PathBase::Source::CurrentFolder}}) {
    if (holds(folder)) {
      base.source = source;
      base.folder = platform::WithSeparator(folder);
      return base;
    }
  }
  // The folder stays empty, so FromBase hands paths back unchanged.
  base.source = PathBase::Source::NotFound;
  return base;
}

std::string FromBase(const PathBase& base, const std::string& path) {
  if (base.folder.empty() || !Relative(path)) return path;
  return platform::JoinPath(base.folder, path);
}

std::string DescribeBase(const PathBase& base) {
  switch (base.source) {
    case PathBase::Source::NotNeeded:
      return {};
    case PathBase::Source::Given:
      return "Relative paths read from the run's folder " + base.folder;
    case PathBase::Source::OutputFolder:
      return "Relative paths read from the output file's folder " + base.folder;
    case PathBase::Source::CurrentFolder:
      return "Relative paths read from the current folder " + base.folder;
    // Leaves the switch for the return below, which names no folder because none was chosen.
    case PathBase::Source::NotFound:
      break;
  }
  return "Relative paths found neither in the output file's folder nor in the current folder";
}

}  // namespace veltrane::records
