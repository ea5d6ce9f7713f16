#pragma once
// The window program's start-up and entry.
#include <memory>

#include "forms/Module1.h"
#include "forms/WindowArguments.h"
#include "platform/MessageBox.h"

namespace veltrane::ui {
class Form1;
}

namespace veltrane::app {

// Start-up, in this order: AppFolder = the executable's folder; the
// settings from veltrane.cfg in the current folder with their defaults
// (settings::LoadStartupSettings, whose error box goes to messages); when the
// file cannot be read, the main window is created hidden and the
// configuration dialog is opened modally over it until it closes, by Save,
// Close or its close box; the window takes what it remembered
// (forms::WindowMemoryPath) and remembers from then on; then it is shown, modeless, with its
// dialog requests connected. Nothing is written here. The caller keeps the
// returned window and module alive for as long as the window is in use.
std::unique_ptr<ui::Form1> StartUp(forms::Module1& module, platform::MessageBox& messages);

// The command line's part: its places fill "Compare File 1" and "Compare
// File 2" (over what the window remembered), and with --compare the run
// starts as soon as the event loop runs.
void OpenWithArguments(ui::Form1& main, const forms::WindowArguments& arguments);

// Connects the main window's requests to the modal dialogs that answer them.
void ConnectDialogs(ui::Form1& main, forms::Module1& module, platform::MessageBox& messages);

// False when a window could not be shown at all: on Linux and the other
// X11/Wayland systems, when neither DISPLAY nor WAYLAND_DISPLAY is set and
// no platform is chosen (QT_QPA_PLATFORM, or Qt's -platform argument).
bool DisplayAvailable(int argc, char** argv);

// The program: the application object, the shared state, the message box,
// the command line (forms::ParseWindowArguments), StartUp and the event loop
// until the last window has closed. Returns the exit status (2 without a
// display or with a wrong command line).
int Main(int argc, char** argv);

}  // namespace veltrane::app
