/*
 * Settles whether the report is coloured and writes its lines. ParseColourWhen and ColourWanted
 * lead to a single yes or no, which the caller passes to the two append functions. Both of these
 * end in AppendStyled, where an empty style means plain text, so a run without colour and a kind
 * without a style take the same path.
 */
#include "cli/ReportColour.h"

#include <cstring>

namespace veltrane::cli {

namespace {

constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kDim = "\033[2m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kYellow = "\033[33m";
constexpr std::string_view kReset = "\033[0m";

// The SGR start for a kind; empty for a line shown plain.
std::string_view StyleOf(compare::LineKind kind) {
  // With no default label, a compiler that checks enum switches can point out a new kind that has
  // no style yet.
  switch (kind) {
    case compare::LineKind::Different:
      return kRed;
    case compare::LineKind::File1OpenError:
    case compare::LineKind::File2OpenError:
      return kYellow;
    case compare::LineKind::NoFiles:
      return kDim;
    case compare::LineKind::Same:
      break;
  }
  return {};
}

void AppendStyled(std::string& out, std::string_view style, std::string_view text) {
  if (style.empty()) {
    out += text;
  } else {
    out += style;
    out += text;
    out += kReset;
  }
  out += '\n';
}

// Any text counts as set, even "0".
bool SetAndNotEmpty(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

std::optional<ColourWhen> ParseColourWhen(std::string_view text) {
  if (text == "never") return ColourWhen::Never;
  if (text == "always") return ColourWhen::Always;
  if (text == "auto") return ColourWhen::Auto;
  return std::nullopt;
}

bool ColourWanted(ColourWhen when, bool stdoutTakesColour, const char* noColor, const char* term) {
  switch (when) {
    case ColourWhen::Never:
      return false;
    case ColourWhen::Always:
      return true;
    case ColourWhen::Auto:
      break;
  }
  return stdoutTakesColour && !SetAndNotEmpty(noColor) && !IsDumbTerminal(term);
}

// The null test comes first because strcmp must not be given a null pointer.
bool IsDumbTerminal(const char* term) { return term != nullptr && std::strcmp(term, "dumb") == 0; }

void AppendReportLine(std::string& out, compare::LineKind kind, std::string_view text, bool colour) {
  AppendStyled(out, colour ? StyleOf(kind) : std::string_view{}, text);
}

void AppendSummaryLine(std::string& out, std::string_view text, bool colour) {
  AppendStyled(out, colour ? kBold : std::string_view{}, text);
}

}  // namespace veltrane::cli
