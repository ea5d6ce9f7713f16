#pragma once
// What the standard streams are connected to, for output meant for people.

namespace veltrane::platform {

// True when standard output is a terminal that shows ANSI colour sequences.
// On Windows the console is switched to take them; a console that cannot be
// switched counts as no terminal.
bool StandardOutputTakesColour();

// True when standard error is a terminal that takes ANSI sequences, for a
// progress line redrawn in place.
bool StandardErrorIsTerminal();

// True when the locale (LC_ALL, else LC_CTYPE, else LANG; none: the C
// locale) names an encoding other than UTF-8: its terminal takes every byte
// 0x80-0x9f as a C1 control. False on Windows, whose consoles map those
// bytes to characters by their code page.
bool TerminalTakesEightBitText();

}  // namespace veltrane::platform
