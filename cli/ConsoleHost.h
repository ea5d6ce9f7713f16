#pragma once
// The command line standing in for the main window during a run: the report
// box is kept as the text it would show, messages go to stderr, and Ctrl-C
// acts as the Stop button.
#include <chrono>
#include <string>

#include "compare/RunHost.h"
#include "compare/RunState.h"
#include "text/TextHelpers.h"

namespace veltrane::cli {

// What the terminal on standard error takes, for the progress line.
struct ProgressTerminal {
  // Cursor sequences (ESC [ K); a dumb terminal takes a carriage return and
  // printing characters only.
  bool sequences = true;
  text::HighBytes high = text::HighBytes::Utf8;
};

class ConsoleHost : public compare::CommandHost {
 public:
  // showProgress: whether the pair being compared is shown on stderr (only
  // ever on a terminal).
  ConsoleHost(compare::RunState& state, bool showProgress, ProgressTerminal terminal = {});

  void ShowProgress(std::string_view pairText) override;
  void ShowReport() override;
  void ProcessEvents() override;
  void ClearReportBox() override;
  void PutSummaryOnTop(const std::string& summary) override;
  void SetInputsEnabled(bool) override {}
  platform::MessageBox& Messages() override { return messages_; }

  // The report box's final text, with LF line ends and each path that holds
  // a control character, for a reader that takes high bytes so, in quotes
  // (compare::TextWithQuotedPaths); with colour, every line in the colour of
  // its kind.
  std::string BoxText(bool colour, text::HighBytes high = text::HighBytes::Utf8) const;
  bool Interrupted() const;

  // Installs the Ctrl-C handler.
  static void CatchInterrupt();

 private:
  void ClearProgressLine();

  compare::RunState& state_;
  platform::StandardErrorMessageBox messages_{"veltrane-cli: "};
  bool boxShowsReport_ = false;  // otherwise the box is empty
  std::string summary_;
  bool showProgress_ = false;
  ProgressTerminal terminal_;
  bool progressShown_ = false;
  std::size_t progressWidth_ = 0;  // characters of the progress line shown
  std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace veltrane::cli
