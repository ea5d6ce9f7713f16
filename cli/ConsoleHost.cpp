#include "cli/ConsoleHost.h"

#include <csignal>
#include <cstdio>

#include "cli/ReportColour.h"
#include "compare/PairComparer.h"
#include "platform/Console.h"

namespace veltrane::cli {

namespace {

// A signal handler may safely write only such a type, so the handler does nothing but count.
volatile std::sig_atomic_t interruptCount = 0;

// Ctrl-C is Stop: the run ends after the pair under way, and a large pair
// ends part-way (the engine's stop is one atomic store, fit for a handler).
extern "C" void OnInterrupt(int) {
  interruptCount = interruptCount + 1;
  compare::StopEngineCompare();
}

}  // namespace

ConsoleHost::ConsoleHost(compare::RunState& state, bool showProgress, ProgressTerminal terminal)
    : state_(state), showProgress_(showProgress && platform::StandardErrorIsTerminal()), terminal_(terminal) {}

void ConsoleHost::CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }

bool ConsoleHost::Interrupted() const { return interruptCount != 0; }

void ConsoleHost::ShowProgress(std::string_view pairText) {
  boxShowsReport_ = true;
  if (!showProgress_) return;
  // A terminal redraws slowly: a few updates a second are plenty.
  const auto now = std::chrono::steady_clock::now();
  if (progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)) return;
  lastProgress_ = now;
  // A dumb terminal wraps at 80 columns, and a carriage return goes back
  // to the start of the last row only.
  const std::size_t widest = terminal_.sequences ? 108 : 79;
  std::string line;
  std::size_t width = 0;
  const std::string text = compare::ProgressPrefix(pairText);
  for (std::size_t pos = 0; pos < text.size() && width < widest; ++width) {
    // A name's control characters must not move the cursor or drive the
    // terminal.
    const text::Character c = text::CharacterAt(text, pos, terminal_.high);
    if (c.control != text::ControlKind::None)
      line += '?';
    else
      line.append(text.data() + pos, c.length);
    pos += c.length;
  }
  if (terminal_.sequences) {
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
  } else {
    // Blanks over what the last line showed beyond this one.
    if (width < progressWidth_) line.append(progressWidth_ - width, ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
  }
  progressWidth_ = width;
  progressShown_ = true;
}

void ConsoleHost::ShowReport() { boxShowsReport_ = true; }

void ConsoleHost::ProcessEvents() {
  // The request is only set here, never cleared, and the count is not reset either.
  if (interruptCount != 0) state_.StopRequested = 1;
}

void ConsoleHost::ClearReportBox() {
  boxShowsReport_ = false;
  summary_.clear();
}

void ConsoleHost::PutSummaryOnTop(const std::string& summary) {
  // The progress line is erased first so that later output does not start behind it.
  ClearProgressLine();
  summary_ = summary;
}

void ConsoleHost::ClearProgressLine() {
  if (progressShown_) {
    if (terminal_.sequences)
      std::fputs("\r\033[K", stderr);
    else
      std::fprintf(stderr, "\r%s\r", std::string(progressWidth_, ' ').c_str());
  }
  progressShown_ = false;
  progressWidth_ = 0;
}

std::string ConsoleHost::BoxText(bool colour, text::HighBytes high) const {
  std::string text;
  if (!summary_.empty()) AppendSummaryLine(text, summary_, colour);
  if (!boxShowsReport_) return text;
  const auto& report = state_.Report;
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const compare::ReportLine& line = report.Newest(i);
    AppendReportLine(text, line.kind, compare::TextWithQuotedPaths(line, high), colour);
  }
  return text;
}

}  // namespace veltrane::cli
