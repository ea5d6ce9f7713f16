#include "TempTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <stdlib.h>
#endif

namespace veltrane::testsupport {

namespace fs = std::filesystem;

namespace {
// A UTF-8 path as the file system library takes it (on Windows a narrow
// path would be read in the ANSI code page).
fs::path FsPath(const std::string& utf8) {
#if defined(_WIN32)
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return fs::path(utf8);
#endif
}
}  // namespace

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "veltrane-test-XXXXXX").string();
#if defined(_WIN32)
  // A name no other test process can take: create_directory fails on an
  // existing folder, so a taken name is simply tried again.
  std::error_code ec;
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = pattern;
    if (::_mktemp_s(name.data(), name.size() + 1) != 0 && attempt > 100) throw std::runtime_error("mktemp failed");
    if (fs::create_directory(name, ec)) {
      root_ = name;
      break;
    }
    if (attempt > 100) throw std::runtime_error("cannot make a temporary folder: " + ec.message());
  }
#else
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
#endif
  root_ += static_cast<char>(fs::path::preferred_separator);
}

TempTree::~TempTree() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

void TempTree::Add(const std::string& relative, const std::string& content) {
  const fs::path path = FsPath(root_ + relative);
  if (!relative.empty() && (relative.back() == '/' || relative.back() == '\\')) {
    fs::create_directories(path);
    return;
  }
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + root_ + relative);
}

void TempTree::Add(std::initializer_list<std::pair<std::string, std::string>> entries) {
  for (const auto& [relative, content] : entries) Add(relative, content);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace veltrane::testsupport
