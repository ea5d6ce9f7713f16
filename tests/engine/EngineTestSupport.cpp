/*
 * Gives the engine tests their scratch files and runs the engine on them. MatchContents writes two
 * inputs into a TempDir and hands their paths to MatchPaths, which reads the output file before
 * and after MatchPair and returns the difference as the record. For small inputs it also holds
 * PairVerdict to the same result. RunUnprivileged forks, so what its job changes in memory never
 * reaches the test process.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <io.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "veltrane/engine.h"

namespace engine_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-engine-XXXXXX").string();
#if defined(_WIN32)
  // _mktemp_s only fills in a name, so the folder is made separately; create_directory returns
  // false if the name already exists, which throws here too.
  if (::_mktemp_s(pattern.data(), pattern.size() + 1) != 0 || !std::filesystem::create_directory(pattern))
    throw std::runtime_error("cannot make a temporary folder");
#else
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
#endif
  root_ = pattern;
  // Reachable by an unprivileged child (RunUnprivileged).
  ::chmod(root_.c_str(), 0755);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  std::string path = Path(name);
  WriteFile(path, content);
  return path;
}

std::filesystem::path Utf8Path(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as empty, so MatchPaths may be given an output file that does
// not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {
// An input that cannot be sized counts as 0, so pairs with a missing file still get the verdict
// check.
std::uintmax_t FileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}
}  // namespace

Outcome MatchPaths(const std::string& path1, const std::string& path2, const std::string& output,
                   const std::string& options, int32_t mode, int32_t sameLines) {
  std::string before = ReadFile(output);
  // The verdict-only twin must agree on every pair the tests compare, and
  // write nothing and count no fault. Big inputs are left to MatchPair
  // alone: the twin runs the same comparison, and comparing them twice
  // would only slow the suite down.
  const bool small = FileSize(path1) + FileSize(path2) < (std::uintmax_t{1} << 20);
  const int32_t faults = OutputFaultCount();
  int32_t verdict = -1;
  if (small) {
    // Runs before MatchPair, while the output file must still equal the text read above.
    verdict = PairVerdict(path1.c_str(), path2.c_str(), options.c_str(), mode, sameLines);
    EXPECT_EQ(ReadFile(output), before) << "PairVerdict wrote to the output file";
    EXPECT_EQ(OutputFaultCount(), faults) << "PairVerdict counted an output fault";
  }
  int32_t result = MatchPair(path1.c_str(), path2.c_str(), output.c_str(), options.c_str(), mode, sameLines);
  if (small) {
    EXPECT_EQ(verdict, result) << "PairVerdict and MatchPair disagree on " << path1 << " " << path2;
  }
  std::string after = ReadFile(output);
  // With "ab" before and "abcd" after, the record is "cd"; a file that shrank is returned whole.
  return {result, after.size() >= before.size() ? after.substr(before.size()) : after};
}

Outcome MatchContents(const TempDir& dir, const std::string& content1, const std::string& content2,
                      const std::string& options, int32_t mode, int32_t sameLines) {
  std::string path1 = dir.Write("one", content1);
  std::string path2 = dir.Write("two", content2);
  std::string output = dir.Path("out.txt");
  std::remove(output.c_str());
  return MatchPaths(path1, path2, output, options, mode, sameLines);
}

int RunUnprivileged(int (*job)(void*), void* context) {
#if defined(_WIN32)
  (void)job;
  (void)context;
  return -1;
#else
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0) {
      const uid_t nobody = 65534;
      // Groups and gid go first, because after setuid the child may no longer change them.
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(255);
    }
    ::_exit(job(context) & 0xff);
  }
  int status = 0;
  // 255 is kept for a failed drop, so a job returning 255 or -1 also reads as -1.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
#endif
}

// "h\nx\n" gives "x\n"; a record without a newline gives an empty string.
std::string RecordBody(const std::string& record) {
  size_t newline = record.find('\n');
  return newline == std::string::npos ? std::string() : record.substr(newline + 1);
}

}  // namespace engine_test
