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

}  // namespace veltrane::platform
