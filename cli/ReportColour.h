#pragma once
// Colour for the report on a terminal: one SGR sequence before a whole line
// and a reset before its line end. Without colour a line is written exactly
// as the report box holds it.
#include <optional>
#include <string>
#include <string_view>

#include "compare/RunReport.h"

namespace veltrane::cli {

enum class ColourWhen { Never, Always, Auto };

// "never", "always" or "auto", exactly; nothing for any other text.
std::optional<ColourWhen> ParseColourWhen(std::string_view text);

// Whether the report is coloured. Always and Never decide alone; Auto colours
// only when standard output takes colour (a terminal), NO_COLOR is unset or
// empty, and TERM is not "dumb". noColor and term are the values of those
// variables, null when unset.
bool ColourWanted(ColourWhen when, bool stdoutTakesColour, const char* noColor, const char* term);

// Whether TERM (null when unset) names a terminal that takes no escape
// sequence at all: "dumb".
bool IsDumbTerminal(const char* term);

// Appends text and "\n"; with colour, "Different" red, "File1/File2 Open
// Err." yellow, "No Files" dim, "Same" plain.
void AppendReportLine(std::string& out, compare::LineKind kind, std::string_view text, bool colour);

// Appends the summary line and "\n"; with colour, bold.
void AppendSummaryLine(std::string& out, std::string_view text, bool colour);

}  // namespace veltrane::cli
