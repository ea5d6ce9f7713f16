#pragma once
// Starting another program without a shell: no text handed over can change
// which program runs or add arguments.
#include <string>
#include <vector>

#include "platform/Status.h"

namespace veltrane::platform {

// The viewer when none is set: the desktop's opener for the file's type
// (xdg-open), notepad.exe on Windows.
#if defined(_WIN32)
inline constexpr const char* kDefaultViewer = "notepad.exe";
#else
inline constexpr const char* kDefaultViewer = "xdg-open";
#endif

// True when program names an existing file or, having no separator, a
// program found on PATH.
bool ProgramExists(const std::string& program);

// The file name of a program of ours: base, with ".exe" on Windows.
std::string ProgramFileName(const std::string& base);

// Starts program with args, detached: not waited for, its output not taken.
Status StartDetached(const std::string& program, const std::vector<std::string>& args);

// The program's own arguments (argv[1..]) as UTF-8. On Windows they are read
// in UTF-16 from the system, whatever the console's code page, so that any
// name can be passed.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes standard output and error take bytes as written: no LF turned into
// CR LF on Windows, UTF-8 shown as such on its console. No-op elsewhere.
void UseBinaryStandardStreams();

}  // namespace veltrane::platform
