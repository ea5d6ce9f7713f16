#pragma once
// The few POSIX calls the tests use to lay out fixtures, for the Windows
// build: what Windows has (hard and symbolic links, folders, environment
// variables) is done its way; what it lacks (FIFOs) fails with ENOSYS, and
// the tests that need it are skipped with VELTRANE_SKIP_ON_WINDOWS. On POSIX
// this header adds nothing but that macro.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

inline int mkdir(const char* path, int /*mode*/) { return ::_mkdir(path); }

inline int mkfifo(const char* /*path*/, int /*mode*/) {
  errno = ENOSYS;
  return -1;
}

inline int symlink(const char* target, const char* path) {
  std::error_code ec;
  const std::filesystem::path where(path);
  if (std::filesystem::is_directory(where.parent_path() / target, ec))
    std::filesystem::create_directory_symlink(target, where, ec);
  else
    std::filesystem::create_symlink(target, where, ec);
  if (!ec) return 0;
  errno = ENOSYS;
  return -1;
}

inline int link(const char* from, const char* to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  if (!ec) return 0;
  errno = EEXIST;
  return -1;
}

// No devices to make, no user ids, no job control: the tests that need them
// are skipped before they call these.
inline int geteuid() { return 1; }
inline int mknod(const char* /*path*/, int /*mode*/, int /*device*/) {
  errno = ENOSYS;
  return -1;
}
inline int makedev(int /*major*/, int /*minor*/) { return 0; }
#ifndef S_IFCHR
#define S_IFCHR 0020000
#endif
constexpr int SIGSTOP = 19;
constexpr int SIGCONT = 18;
inline int kill(int /*pid*/, int /*signal*/) {
  errno = ENOSYS;
  return -1;
}

inline int setenv(const char* name, const char* value, int /*overwrite*/) { return ::_putenv_s(name, value); }
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }

#define VELTRANE_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define VELTRANE_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
