#pragma once
// Temporary folders for tests, filled from a short description.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/Path.h"

namespace veltrane::testsupport {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder's path with a trailing separator.
  const std::string& Root() const { return root_; }
  // Root() + relative, with the platform's separator ("a/b" is "a\\b" on
  // Windows), as the program itself writes paths.
  std::string Path(const std::string& relative) const { return platform::NativeSeparators(root_ + relative); }

  // Writes a file (creating its folders); a relative path ending with "/"
  // makes a folder.
  void Add(const std::string& relative, const std::string& content = "");
  // Each pair is (relative path, content); paths ending in "/" are folders.
  void Add(std::initializer_list<std::pair<std::string, std::string>> entries);

 private:
  std::string root_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Lines of text, cut at LF (a last line without LF counts too).
std::vector<std::string> Lines(const std::string& text);

}  // namespace veltrane::testsupport
