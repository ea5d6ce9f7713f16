#pragma once
// The dialogs' wiring to the main window: the main window seen through
// what a follow-up dialog reads of it, the follow-up dialogs opened on its
// requests, and the configuration dialog over it. The dialogs know nothing
// of the main window; only the program that puts them together does.
#include <memory>

#include "forms/Module1.h"
#include "platform/MessageBox.h"
#include "ui/dialogs/FollowUpDialogs.h"

namespace veltrane::ui {
class Form1;
}

namespace veltrane::app {

// Form1 seen through ui::MainWindowView: its place converted to twips, its
// boxes' texts to bytes.
std::unique_ptr<ui::MainWindowView> ViewOfMainWindow(ui::Form1& main);

// Opens Form3, Form4 and Form2 modally on the main window's requests, and
// closes Form2, then Form3, when the main window asks before it closes.
void ConnectFollowUpDialogs(ui::Form1& main, forms::Module1& module);

// Opens Form5 modally over the main window, on its button strip; returns
// the dialog's result (QDialog::Accepted after Save).
int ShowConfigDialog(forms::Module1& module, platform::MessageBox& messages, ui::Form1& main);

}  // namespace veltrane::app
