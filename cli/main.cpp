// veltrane-cli: runs the Compare command with its inputs taken from options.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConsoleHost.h"
#include "compare/CompareCommand.h"
#include "compare/EngineCalls.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "settings/Settings.h"

namespace {

using namespace veltrane;

constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;
constexpr int kExitInterrupted = 130;

void Error(const std::string& what) { std::fprintf(stderr, "veltrane-cli: %s\n", what.c_str()); }

// Writes all of text to stdout; false when the write fails (a full disk).
bool WriteOut(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return (std::fflush(stdout) == 0) && written;
}

settings::Settings StartupSettings() {
  // The defaults the window starts with when there is no configuration.
  settings::Settings s;
  s.OutputDrive = platform::HomeFolder();
  s.OutputFileName = "Def1.txt";
#if defined(_WIN32)
  s.ViewerPath = "notepad.exe";
#else
  s.ViewerPath = "xdg-open";
#endif
  s.Extensions.Assign({"txt", "csv"});
  return s;
}

bool PlaceExists(const std::string& place) {
  return platform::FileExists(place) || platform::FolderExists(place);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::CommandLine line = cli::ParseCommandLine(args);
  if (!line.error.empty()) {
    Error(line.error);
    std::fprintf(stderr, "%s\nTry 'veltrane-cli --help' for more information.\n", cli::UsageLine().c_str());
    return kExitTrouble;
  }
  if (line.help) return WriteOut(cli::HelpText()) ? 0 : (Error("write error: standard output"), kExitTrouble);
  if (line.version) {
    const std::string text = "veltrane-cli 1.0\nengine: " + compare::GetEngineVersion() + "\n";
    return WriteOut(text) ? 0 : (Error("write error: standard output"), kExitTrouble);
  }

  const settings::Settings settings = StartupSettings();
  if (!line.outputGiven) line.inputs.outputBox = platform::HomeFolder() + "Def1.txt";

  compare::RunState state;
  cli::ConsoleHost host(state);
  cli::ConsoleHost::CatchInterrupt();
  compare::EngineComparer engine;
  const std::string noDrop;
  const compare::CompareEnvironment environment{settings.OutputFileName, settings.Extensions, noDrop};
  const compare::CompareOutcome outcome = compare::RunCompare(line.inputs, environment, state, host, engine);

  if (outcome.kind != compare::CompareOutcome::Kind::Completed) return kExitTrouble;

  int status = kExitSame;
  for (std::size_t i = 0; i < state.Report.LineCount(); ++i) {
    const auto kind = state.Report.Newest(i).kind;
    if (kind != compare::LineKind::Same && kind != compare::LineKind::NoFiles) status = kExitDifferent;
  }
  if (!WriteOut(host.BoxText())) {
    Error("write error: standard output");
    return kExitTrouble;
  }
  if (!PlaceExists(line.inputs.place1)) {
    Error("cannot find " + line.inputs.place1 + ": No such file or directory");
    status = kExitTrouble;
  }
  if (outcome.outputFaults > 0) {
    Error("could not write the details of " + std::to_string(outcome.outputFaults) + " pair(s) to " +
          outcome.outputPath);
    status = kExitTrouble;
  }
  if (host.Interrupted()) status = kExitInterrupted;
  return status;
}
