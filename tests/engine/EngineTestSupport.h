// Small helpers for the engine tests: a temporary folder, file writing and
// reading, and one call of the engine that returns its result and record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine_test {

// A fresh folder, removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Folder path + "/" + name.
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // Writes name with content and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string root_;
};

// The path of UTF-8 bytes as the system names it: on Windows a narrow name
// would be read in the ANSI code page, while the engine reads UTF-8.
std::filesystem::path Utf8Path(const std::string& utf8);

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

struct Outcome {
  int32_t result;
  std::string record;  // what this call appended to the output file
};

// Calls MatchPair on two contents written to fresh files "one" and "two"
// of dir, with a fresh output file.
Outcome MatchContents(const TempDir& dir, const std::string& content1, const std::string& content2,
                      const std::string& options, int32_t mode, int32_t sameLines = 7);

// Calls MatchPair on given paths and returns what it appended to output.
Outcome MatchPaths(const std::string& path1, const std::string& path2, const std::string& output,
                   const std::string& options, int32_t mode, int32_t sameLines = 7);

// Runs job in a child process; when this process is root, the child first
// drops to the "nobody" user so that file permissions bite. Returns the
// job's result (0..255), or -1 when the child could not run it (always on
// Windows, which has no fork).
int RunUnprivileged(int (*job)(void*), void* context);

// The record without its header line: what patch should get.
std::string RecordBody(const std::string& record);

}  // namespace engine_test
