#include "platform/Directory.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/Path.h"

namespace veltrane::platform {

namespace {

bool MatchesPlain(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point per "*": linear in practice.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    // The star first: a "*" in the pattern is a wildcard even where the name
    // holds a "*" too.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

#if !defined(_WIN32)
// Classifies one entry without opening it: stat follows links, so a link to
// a regular file counts as a file, while a link to a folder does not count
// as a folder (the walk never follows it, so links can never make it loop).
void Classify(int folderFd, const char* name, unsigned char type, DirectoryEntry& entry) {
  if (type == DT_DIR) {
    entry.isFolder = true;
    return;
  }
  if (type == DT_REG) {
    entry.isRegularFile = true;
    return;
  }
  if (type != DT_LNK && type != DT_UNKNOWN) return;
  struct stat info {};
  if (type == DT_UNKNOWN) {
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISDIR(info.st_mode)) {
      entry.isFolder = true;
      return;
    }
    if (S_ISREG(info.st_mode)) {
      entry.isRegularFile = true;
      return;
    }
    if (!S_ISLNK(info.st_mode)) return;
  }
  if (::fstatat(folderFd, name, &info, 0) == 0 && S_ISREG(info.st_mode)) entry.isRegularFile = true;
}
#endif

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (MatchesPlain(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::unique_ptr<DirectorySearch> DirectorySearch::Start(const std::string& searchPath) {
  const std::string_view folder = FolderPart(searchPath);
  const std::string_view pattern = FileNamePart(searchPath);
  if (!HasWildcard(pattern)) return StartLiteral(searchPath);
  auto search = std::unique_ptr<DirectorySearch>(new DirectorySearch);
#if !defined(_WIN32)
  const std::string folderPath = folder.empty() ? std::string(".") : std::string(folder);
  const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return nullptr;
  struct stat folderInfo {};
  if (::fstat(folderFd, &folderInfo) == 0)
    search->folder_ = {static_cast<std::uint64_t>(folderInfo.st_dev), static_cast<std::uint64_t>(folderInfo.st_ino),
                       true};
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    ::close(folderFd);
    return nullptr;
  }
  while (const dirent* d = ::readdir(dir)) {
    const std::string_view name(d->d_name);
    if (!MatchesPattern(pattern, name)) continue;
    DirectoryEntry entry;
    entry.name = std::string(name);
    Classify(folderFd, d->d_name, d->d_type, entry);
    search->entries_.push_back(std::move(entry));
  }
  ::closedir(dir);
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folderPath = folder.empty() ? fs::path(".") : fs::path(std::string(folder));
  for (const auto& item : fs::directory_iterator(folderPath, ec)) {
    const std::string name = item.path().filename().string();
    if (!MatchesPattern(pattern, name)) continue;
    search->entries_.push_back({name, item.is_directory(ec), item.is_regular_file(ec)});
  }
  if (ec && search->entries_.empty()) return nullptr;
  for (const char* dot : {".", ".."})
    if (MatchesPattern(pattern, dot)) search->entries_.push_back({dot, true, false});
#endif
  if (search->entries_.empty()) return nullptr;
  std::sort(search->entries_.begin(), search->entries_.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return search;
}

std::unique_ptr<DirectorySearch> DirectorySearch::StartLiteral(const std::string& path) {
  const std::string_view folder = FolderPart(path);
  const std::string_view name = FileNamePart(path);
  if (name.empty()) return nullptr;
  auto search = std::unique_ptr<DirectorySearch>(new DirectorySearch);
  DirectoryEntry entry;
  entry.name = std::string(name);
#if !defined(_WIN32)
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return nullptr;
  search->folder_ = IdentityOf(folder.empty() ? std::string(".") : std::string(folder));
  if (S_ISDIR(info.st_mode)) {
    entry.isFolder = true;
  } else if (S_ISREG(info.st_mode)) {
    entry.isRegularFile = true;
  } else if (S_ISLNK(info.st_mode)) {
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) entry.isRegularFile = true;
  }
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (!fs::exists(status)) return nullptr;
  entry.isFolder = fs::is_directory(status);
  entry.isRegularFile = fs::is_regular_file(status);
#endif
  search->entries_.push_back(std::move(entry));
  return search;
}

Status CheckFolderListable(const std::string& folder) {
#if !defined(_WIN32)
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return Status::FromErrno(error);
  }
  ::closedir(dir);
  return {};
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return {ec.value(), ec.message()};
  return {};
#endif
}

bool DirectorySearch::Next(DirectoryEntry& entry) {
  if (next_ >= entries_.size()) return false;
  entry = std::move(entries_[next_++]);
  return true;
}

}  // namespace veltrane::platform
