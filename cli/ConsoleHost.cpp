#include "cli/ConsoleHost.h"

#include <csignal>
#include <cstdio>

#include "cli/ReportColour.h"
#include "compare/PairComparer.h"
#include "platform/Console.h"

namespace veltrane::cli {

namespace {

volatile std::sig_atomic_t interruptCount = 0;

// Ctrl-C is Stop: the run ends after the pair under way, and a large pair
// ends part-way (the engine's stop is one atomic store, fit for a handler).
extern "C" void OnInterrupt(int) {
  interruptCount = interruptCount + 1;
  compare::StopEngineCompare();
}

}  // namespace

ConsoleHost::ConsoleHost(compare::RunState& state, bool showProgress)
    : state_(state), showProgress_(showProgress && platform::StandardErrorIsTerminal()) {}

void ConsoleHost::CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }

bool ConsoleHost::Interrupted() const { return interruptCount != 0; }

void ConsoleHost::ShowProgress(std::string_view pairText) {
  boxShowsReport_ = true;
  if (!showProgress_) return;
  // A terminal redraws slowly: a few updates a second are plenty.
  const auto now = std::chrono::steady_clock::now();
  if (progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)) return;
  lastProgress_ = now;
  std::string line = "Compare ";
  line.append(pairText.substr(0, 100));
  // A name's control bytes must not move the cursor or drive the terminal.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  progressShown_ = true;
}

void ConsoleHost::ShowReport() { boxShowsReport_ = true; }

void ConsoleHost::ProcessEvents() {
  if (interruptCount != 0) state_.StopRequested = 1;
}

void ConsoleHost::ClearReportBox() {
  boxShowsReport_ = false;
  summary_.clear();
}

void ConsoleHost::PutSummaryOnTop(const std::string& summary) {
  ClearProgressLine();
  summary_ = summary;
}

void ConsoleHost::ClearProgressLine() {
  if (progressShown_) std::fputs("\r\033[K", stderr);
  progressShown_ = false;
}

std::string ConsoleHost::BoxText(bool colour) const {
  std::string text;
  if (!summary_.empty()) AppendSummaryLine(text, summary_, colour);
  if (!boxShowsReport_) return text;
  const auto& report = state_.Report;
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const compare::ReportLine& line = report.Newest(i);
    AppendReportLine(text, line.kind, compare::TextWithQuotedPaths(line), colour);
  }
  return text;
}

}  // namespace veltrane::cli
