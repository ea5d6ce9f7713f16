/*
 * Sorts the arguments into options and at most two places in one pass, ending at the first error.
 */
#include "forms/WindowArguments.h"

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::forms {

WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments) {
  WindowArguments parsed;
  // Builds a fresh result, so places and flags gathered before the error are dropped.
  const auto wrong = [](std::string problem) {
    WindowArguments refused;
    refused.problem = std::move(problem);
    return refused;
  };
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--compare") {
      parsed.compare = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      parsed.help = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      // A lone "-" does not get here: being one character long, it is taken as a place.
      return wrong("unknown option " + argument);
    } else if (parsed.places.size() == 2) {
      return wrong("more than two places: " + argument);
    } else {
      std::string place = argument;
      // An empty argument is kept and still takes a position, so "" followed by b puts b second.
      if (!place.empty() && !platform::EndsWithSeparator(place) && platform::FolderExists(place))
        place += platform::kSeparator;
      parsed.places.push_back(std::move(place));
    }
  }
  return parsed;
}

}  // namespace veltrane::forms
