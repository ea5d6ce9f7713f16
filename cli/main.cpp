// veltrane-cli: runs the Compare command with its inputs taken from options.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConsoleHost.h"
#include "cli/ReportColour.h"
#include "compare/CompareCommand.h"
#include "compare/PairComparer.h"
#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "records/HtmlReport.h"
#include "settings/Config.h"
#include "settings/Settings.h"
#include "settings/Startup.h"
#include "text/TextHelpers.h"

namespace {

using namespace veltrane;

constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;
constexpr int kExitInterrupted = 130;

void Error(const std::string& what) { std::fprintf(stderr, "veltrane-cli: %s\n", what.c_str()); }

// Writes all of text to stdout; on failure (a full disk, a closed pipe) says
// so on stderr and returns false.
bool WriteOut(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return true;
  Error(std::string("standard output: write error: ") + std::strerror(errno ? errno : EIO));
  return false;
}

// Keeps the configuration reader's error box for one warning line.
// The settings as the window starts with them, without the dialog: a missing
// veltrane.cfg gives the defaults silently, an unreadable one a warning.
settings::Settings StartupSettings() {
  platform::KeptMessageBox<> box;
  box.confirmAnswer = false;
  settings::StartupSettings startup = settings::LoadStartupSettings(box);
  if (startup.configUnreadable && !startup.configMissing) {
    const std::string reason = box.shown.empty() ? std::string() : box.shown.back().text;
    Error(std::string(settings::kConfigFileName) + ": cannot be read (" + reason + "); using the defaults");
  }
  return std::move(startup.settings);
}

struct KindCounts {
  std::array<long long, compare::kLineKinds.size()> byKind{};  // in the order of kLineKinds
  long long unreadable = 0;  // of the open errors: a file there that could not be opened or read
  long long Of(compare::LineKind kind) const { return byKind[compare::RowOf(kind)]; }
  std::string Line() const {
    std::string line;
    for (std::size_t i = 0; i < byKind.size(); ++i)
      line += std::to_string(byKind[i]) + " " + std::string(compare::kLineKinds[i].count) + ", ";
    return line + std::to_string(unreadable) + " unreadable";
  }
};

KindCounts CountKinds(const compare::RunReport& report) {
  KindCounts counts;
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const compare::ReportLine& line = report.Oldest(i);
    if (line.unreadable) ++counts.unreadable;
    ++counts.byKind[compare::RowOf(line.kind)];
  }
  return counts;
}

bool PlaceExists(const std::string& place) { return platform::FileExists(place) || platform::FolderExists(place); }

// Says on standard error what went wrong in a completed run (a first place
// that is no file or folder, folders that could not be listed, details that
// could not be written, an output file replaced) and whether anything did,
// unreadable files included.
bool TroubleTold(const std::string& place1, const compare::CompareOutcome& outcome, const compare::RunState& state,
                 const KindCounts& counts) {
  // A file there that could not be read is no difference: nothing is known.
  bool trouble = counts.unreadable > 0;
  if (!PlaceExists(place1)) {
    // Something there that is neither (a FIFO, a device, a socket) is never
    // opened: a FIFO would hang the run, a device never end.
    const bool somethingThere = platform::IdentityOf(place1).exists;
    Error(place1 + (somethingThere ? ": not a regular file or folder" : ": No such file or directory"));
    trouble = true;
  } else if (!outcome.firstFolderListing.ok()) {
    // A first folder that cannot be listed compares nothing; 0 pairs must
    // not read as "all the same".
    Error(place1 + ": cannot list the folder: " + outcome.firstFolderListing.description);
    trouble = true;
  }
  // A subfolder that could not be listed counts as unreadable above.
  for (const compare::UnlistedFolder& unlisted : state.UnlistedFolders) {
    Error(unlisted.folder + ": cannot list the folder: " + unlisted.reason);
    trouble = true;
  }
  if (outcome.outputFaults > 0) {
    Error(outcome.outputPath + ": the details of " + std::to_string(outcome.outputFaults) +
          " pair(s) could not be written");
    trouble = true;
  }
  if (outcome.outputReplaced) {
    Error(outcome.message);
    trouble = true;
  }
  return trouble;
}

// Whether --html can be written where it is asked for, told before the run
// so that a long run does not end in a report that cannot be written: not
// at a compared file, in the second folder or at the output file, from an
// output file that can be read back (not a FIFO or a device), into a folder
// that takes a new file.
bool CanWriteReport(const cli::CommandLine& line, const settings::Settings& settings) {
  const std::string& report = line.htmlReport;
  const std::string outputPath = compare::ResolveOutputPath(line.inputs.outputBox, settings.OutputFileName, "");
  if (const std::string conflict = compare::ReportConflict(line.inputs, outputPath, report); !conflict.empty()) {
    Error(conflict);
    return false;
  }
  if (platform::IdentityOf(outputPath).exists && !platform::FileExists(outputPath)) {
    Error(outputPath + ": not a regular file, so --html cannot read it back");
    return false;
  }
  platform::ReplacingFile probe;
  if (const platform::Status opened = probe.Open(report); !opened.ok()) {
    Error(report + ": cannot write the report: " + opened.description);
    return false;
  }
  return true;  // the probe's empty file goes with it
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseBinaryStandardStreams();
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  cli::CommandLine line = cli::ParseCommandLine(args);
  if (!line.error.empty()) {
    Error(line.error);
    std::fprintf(stderr, "%s\nTry 'veltrane-cli --help' for more information.\n", cli::UsageLine().c_str());
    return kExitTrouble;
  }
  if (line.help) return WriteOut(cli::HelpText()) ? 0 : kExitTrouble;
  if (line.version) {
    const std::string text =
        std::string("veltrane-cli ") + VELTRANE_PROGRAM_VERSION + "\nengine: " + compare::GetEngineVersion() + "\n";
    return WriteOut(text) ? 0 : kExitTrouble;
  }
  if (const std::string unread = cli::ReadExclusionFiles(line); !unread.empty()) {
    Error(unread);
    return kExitTrouble;
  }

  // As with diff -r, an existing folder named without the separator is that
  // folder, as in the window.
  for (std::string* place : {&line.inputs.place1, &line.inputs.place2})
    if (!platform::EndsWithSeparator(*place) && platform::FolderExists(*place)) *place += platform::kSeparator;

  const settings::Settings settings = StartupSettings();
  if (!line.outputGiven) line.inputs.outputBox = settings::DefaultOutputDrive() + settings::kDefaultOutputFileName;

  const std::string noDrop;
  if (!line.htmlReport.empty() && !CanWriteReport(line, settings)) return kExitTrouble;

  compare::RunState state;
  const char* const term = std::getenv("TERM");
  // How a terminal takes the bytes 0x80-0x9f, to quote the names that
  // would drive it; a file or a pipe takes them as UTF-8.
  const text::HighBytes terminalHigh =
      platform::TerminalTakesEightBitText() ? text::HighBytes::EightBit : text::HighBytes::Utf8;
  cli::ConsoleHost host(state, !line.quiet, {.sequences = !cli::IsDumbTerminal(term), .high = terminalHigh});
  cli::ConsoleHost::CatchInterrupt();
  compare::EngineComparer engine;
  const compare::CompareEnvironment environment{settings.OutputFileName, settings.Extensions, noDrop};
  const compare::CompareOutcome outcome = compare::RunCompare(line.inputs, environment, state, host, engine);

  if (outcome.kind != compare::CompareOutcome::Kind::Completed) return kExitTrouble;

  const KindCounts counts = CountKinds(state.Report);
  int status = counts.Of(compare::LineKind::Same) == state.PairCount ? kExitSame : kExitDifferent;
  if (!line.quiet) {
    const bool onTerminal = platform::StandardOutputTakesColour();
    const bool colour = cli::ColourWanted(line.colour, onTerminal, std::getenv("NO_COLOR"), term);
    if (!WriteOut(host.BoxText(colour, onTerminal ? terminalHigh : text::HighBytes::Utf8))) return kExitTrouble;
    std::fprintf(stderr, "%s\n", counts.Line().c_str());
  }
  if (TroubleTold(line.inputs.place1, outcome, state, counts)) status = kExitTrouble;
  if (!line.htmlReport.empty() && !host.Interrupted()) {
    const records::HtmlReportOptions options{.outputName = outcome.outputPath,
                                             .ignore = {line.inputs.ignoreCase, line.inputs.ignoreSpace},
                                             .stop = [&host] { return host.Interrupted(); }};
    const platform::Status written = records::WriteHtmlReportFile(outcome.outputPath, line.htmlReport, options);
    if (!written.ok() && !host.Interrupted()) {
      Error(line.htmlReport + ": cannot write the report: " + written.description);
      status = kExitTrouble;
    } else if (!written.ok()) {
      Error(line.htmlReport + ": the report was not written: interrupted");
    }
  }
  if (host.Interrupted()) status = kExitInterrupted;
  return status;
}
