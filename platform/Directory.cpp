#include "platform/Directory.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include "platform/WindowsApi.h"
#endif

#include "platform/Path.h"

namespace veltrane::platform {

namespace {

// Names are compared as the file system compares them: exactly on Linux,
// ignoring the case of ASCII letters on Windows.
bool SameNameByte(char a, char b) {
#if defined(_WIN32)
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return fold(a) == fold(b);
#else
  return a == b;
#endif
}

bool MatchesPlain(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point per "*": linear in practice.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    // The star first: a "*" in the pattern is a wildcard even where the name
    // holds a "*" too.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameNameByte(pattern[p], name[n]))) {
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
#else
// Classifies one entry from its attributes, as Classify does on POSIX: a
// reparse point (a symbolic link, a junction) to a folder is neither file nor
// folder, so the walk never descends it; one to a file counts as a file when
// what it points to is a regular file.
void ClassifyAttributes(DWORD attributes, const std::string& path, DirectoryEntry& entry) {
  const bool reparse = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    entry.isFolder = !reparse;
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DEVICE) return;
  if (!reparse) {
    entry.isRegularFile = true;
    return;
  }
  const HANDLE target =
      CreateFileW(windows::SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  entry.isRegularFile = GetFileInformationByHandle(target, &info) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileType(target) == FILE_TYPE_DISK;
  CloseHandle(target);
}

// The folder's search handle for every entry ("folder\*").
HANDLE FindAll(const std::string& folder, WIN32_FIND_DATAW& data) {
  std::wstring search = windows::SystemPath(folder.empty() ? std::string(".") : folder);
  if (!search.empty() && search.back() != L'\\') search += L'\\';
  search += L'*';
  return FindFirstFileExW(search.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}
#endif

}  // namespace

std::string FileNameKey(std::string_view name) {
  std::string key(name);
#if defined(_WIN32)
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
  return key;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (MatchesPlain(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::unique_ptr<DirectorySearch> DirectorySearch::Start(const std::string& searchPath, Status* problem) {
  const std::string_view folder = FolderPart(searchPath);
  const std::string_view pattern = FileNamePart(searchPath);
  if (problem != nullptr) *problem = {};
  if (!HasWildcard(pattern)) return StartLiteral(searchPath);
  const auto unlistable = [problem](Status why) -> std::unique_ptr<DirectorySearch> {
    if (problem != nullptr) *problem = std::move(why);
    return nullptr;
  };
  auto search = std::unique_ptr<DirectorySearch>(new DirectorySearch);
#if !defined(_WIN32)
  const std::string folderPath = folder.empty() ? std::string(".") : std::string(folder);
  const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return unlistable(Status::FromErrno(errno));
  struct stat folderInfo {};
  if (::fstat(folderFd, &folderInfo) == 0)
    search->folder_ = {static_cast<std::uint64_t>(folderInfo.st_dev), static_cast<std::uint64_t>(folderInfo.st_ino),
                       true};
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(folderFd);
    return unlistable(Status::FromErrno(error));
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
  const std::string folderPath = folder.empty() ? std::string(".") : std::string(folder);
  search->folder_ = IdentityOf(folderPath);
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindAll(folderPath, data);
  if (find == INVALID_HANDLE_VALUE) {
    // An empty drive root has no entries at all: nothing matches.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? nullptr : unlistable(windows::StatusFromError(error));
  }
  bool sawDot = false, sawDotDot = false;
  do {
    const std::string name = windows::Narrow(data.cFileName);
    sawDot |= name == ".";
    sawDotDot |= name == "..";
    if (!MatchesPattern(pattern, name)) continue;
    DirectoryEntry entry;
    entry.name = name;
    ClassifyAttributes(data.dwFileAttributes, JoinPath(folder, name), entry);
    search->entries_.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // A drive root lists no "." and "..", every other folder does; the walk
  // sees the same entries either way.
  if (!sawDot && MatchesPattern(pattern, ".")) search->entries_.push_back({".", true, false});
  if (!sawDotDot && MatchesPattern(pattern, "..")) search->entries_.push_back({"..", true, false});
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
  // The entry itself: a link is not followed.
  const DWORD attributes = GetFileAttributesW(windows::SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
  search->folder_ = IdentityOf(folder.empty() ? std::string(".") : std::string(folder));
  ClassifyAttributes(attributes, path, entry);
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
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindAll(folder, data);
  if (find == INVALID_HANDLE_VALUE) {
    // An empty drive root has no entries at all, yet is listable.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(windows::SystemPath(folder.empty() ? "." : folder).c_str());
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return {};
    return windows::StatusFromError(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  FindClose(find);
  return {};
#endif
}

bool DirectorySearch::Next(DirectoryEntry& entry) {
  if (next_ >= entries_.size()) return false;
  entry = std::move(entries_[next_++]);
  return true;
}

}  // namespace veltrane::platform
