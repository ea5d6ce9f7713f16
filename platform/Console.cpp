#include "platform/Console.h"

#if defined(_WIN32)
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING  // older SDK headers
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>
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

}  // namespace veltrane::platform
