#pragma once
// The Windows API for the platform layer's own .cpp files, and nowhere else:
// <windows.h> turns DeleteFile, CopyFile, ReplaceFile and MessageBox into
// macros that would rename this layer's functions and classes. Texts inside
// the program are UTF-8; these helpers convert at each system call.
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef DeleteFile
#undef CopyFile
#undef ReplaceFile
#undef MessageBox

#include <string>
#include <string_view>

#include "platform/Status.h"

namespace veltrane::platform::windows {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The form of path to hand to a wide file call: "/" read as "\", made
// absolute, and with the "\\?\" (or "\\?\UNC\") prefix so that no length
// limit applies. Device names (NUL, CON) keep their short form.
std::wstring SystemPath(const std::string& path);

// One argument of a command line, quoted so that the C run-time's splitter
// reads it back unchanged (also one that ends in "\\" or holds quotes).
std::wstring QuoteArgument(const std::wstring& argument);

// A Win32 error as an errno value (ENOENT for a missing file...) with the
// errno's text, so that callers and reports read alike on both systems.
Status StatusFromError(DWORD error);
inline Status LastStatus() { return StatusFromError(GetLastError()); }

}  // namespace veltrane::platform::windows
#endif
