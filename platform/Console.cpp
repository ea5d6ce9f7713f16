#include "platform/Console.h"

#if defined(_WIN32)
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING  // older SDK headers
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#endif

namespace veltrane::platform {

bool StandardOutputTakesColour() {
#if defined(_WIN32)
  // A redirected handle is no console: GetConsoleMode fails on it.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !::GetConsoleMode(out, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return ::isatty(STDOUT_FILENO) == 1;
#endif
}

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return false;  // the progress line is not drawn on Windows consoles
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

bool TerminalTakesEightBitText() {
#if defined(_WIN32)
  return false;
#else
  // The variables as setlocale(LC_CTYPE, "") reads them; the program's own
  // locale stays "C", so that no number or message changes with it.
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') break;
    value = nullptr;
  }
  if (value == nullptr) return true;
  std::string_view locale(value);
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return true;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
  };
  return !same(codeset, "utf-8") && !same(codeset, "utf8");
#endif
}

}  // namespace veltrane::platform
