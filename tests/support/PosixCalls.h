#pragma once
// The few POSIX calls the tests use to lay out fixtures, for the Windows
// build, without a test framework (the window tests use QtTest): what Windows
// has (hard and symbolic links, folders, environment variables) is done its
// way; what it lacks (FIFOs, devices) fails with ENOSYS, and the tests that
// need it are skipped where kOnWindows. On POSIX this header adds nothing but
// kOnWindows and O_BINARY.
#include <cstddef>
#include <string_view>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

inline int mkdir(const char* path, int /*mode*/) { return ::_mkdir(path); }

inline int mkfifo(const char* /*path*/, int /*mode*/) {
  errno = ENOSYS;
  return -1;
}

namespace veltrane::testsupport {
// A symbolic link made with CreateSymbolicLinkW (the C++ library has none on
// Windows); -1 with ENOSYS when none is there afterwards.
int MakeSymbolicLink(const char* target, const char* path);
}  // namespace veltrane::testsupport

inline int symlink(const char* target, const char* path) {
  return ::veltrane::testsupport::MakeSymbolicLink(target, path);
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

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
// A positioned write, as the tests use it: one writer per descriptor.
inline long long pwrite(int fd, const void* data, std::size_t length, long long offset) {
  if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  return ::_write(fd, data, static_cast<unsigned>(length));
}

inline int setenv(const char* name, const char* value, int /*overwrite*/) { return ::_putenv_s(name, value); }
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }

#else
#ifndef O_BINARY
#define O_BINARY 0
#endif
#endif

namespace veltrane::testsupport {
#if defined(_WIN32)
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// True for a name no Windows file can have: a control character, one of
// " * : < > ? | \, or bytes that are not UTF-8 (names there are UTF-16).
inline bool WindowsCannotName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || std::string_view("\"*:<>?|\\").find(static_cast<char>(c)) != std::string_view::npos) return true;
    if (c < 0x80) continue;
    std::size_t length = 0;
    if (c >= 0xC2 && c <= 0xDF)
      length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
      length = 3;
    else if (c >= 0xF0 && c <= 0xF4)
      length = 4;
    if (length == 0) return true;
    // Overlong forms and surrogates are no UTF-8 either.
    if (i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
          (c == 0xF4 && next >= 0x90))
        return true;
    }
    for (std::size_t k = 1; k < length; ++k)
      if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return true;
    i += length - 1;
  }
  return false;
}

// Whether symbolic links can be made here: always on POSIX; on Windows only
// with the right or developer mode, and never under Wine, which reports
// success and makes nothing.
bool SymbolicLinksWork();
}  // namespace veltrane::testsupport
