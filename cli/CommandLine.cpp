#include "cli/CommandLine.h"

#include <optional>
#include <string_view>

namespace veltrane::cli {

std::string UsageLine() { return "Usage: veltrane-cli [OPTION]... PLACE1 PLACE2"; }

std::string HelpText() {
  return UsageLine() +
         "\n"
         "Compare two files, or two folders pair by pair, as the Compare button does.\n"
         "A folder is a path ending with '/'. The report goes to standard output,\n"
         "newest line first; the details of every pair go to the output file.\n"
         "\n"
         "Options (the window control each stands for):\n"
         "  --output PATH          \"Output File\" box (default: ~/Def1.txt)\n"
         "  --types LIST           \"File Type\" patterns, separated by blanks (default: *.*)\n"
         "  --sub                  \"Sub Folder\": descend into subfolders\n"
         "  --binary               \"Binary Comp\": compare every file as binary\n"
         "  --text                 \"Text Comp\": compare every file as text\n"
         "                         (--binary and --text exclude each other; the later wins)\n"
         "  --ignore-case          \"Ignore Case\"\n"
         "  --ignore-space         \"Ignore Space\"\n"
         "  --ignore-comment       \"Ignore Comment\"\n"
         "  --comment-marker TEXT  the comment marker box (default: /)\n"
         "  --same-line TEXT       \"Same Line\" box (default: 7)\n"
         "  --help                 show this help and exit\n"
         "  --version              show the program and engine versions and exit\n"
         "\n"
         "Settings are read from veltrane.cfg in the current folder when it exists.\n"
         "After the report, one line on standard error counts the pairs by kind.\n"
         "\n"
         "Exit status: 0 every pair was the same (also for no pairs), 1 some pair was not,\n"
         "2 trouble (wrong arguments, a missing place, an output file that could not be\n"
         "written), 130 interrupted (the report up to then is printed).\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.inputs.fileTypes = "*.*";  // the initial text of the "File Type" box
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    auto value = [&](std::string& target) {
      if (inlineValue) {
        target = *inlineValue;
      } else if (i + 1 < args.size()) {
        target = args[++i];
      } else {
        line.error = name + ": option needs a value";
      }
    };
    auto flag = [&](bool& target) {
      if (inlineValue) line.error = name + ": option takes no value";
      target = true;
    };
    auto& in = line.inputs;
    if (name == "--output") {
      value(in.outputBox);
      line.outputGiven = true;
    } else if (name == "--types") {
      value(in.fileTypes);
    } else if (name == "--comment-marker") {
      value(in.commentMarker);
    } else if (name == "--same-line") {
      value(in.sameLineText);
    } else if (name == "--sub") {
      flag(in.subFolder);
    } else if (name == "--binary") {
      flag(in.binary);
      in.text = false;
    } else if (name == "--text") {
      flag(in.text);
      in.binary = false;
    } else if (name == "--ignore-case") {
      flag(in.ignoreCase);
    } else if (name == "--ignore-space") {
      flag(in.ignoreSpace);
    } else if (name == "--ignore-comment") {
      flag(in.ignoreComment);
    } else if (name == "--help") {
      flag(line.help);
    } else if (name == "--version") {
      flag(line.version);
    } else {
      line.error = arg + ": unrecognized option";
    }
    if (!line.error.empty()) return line;
  }
  if (line.help || line.version) return line;
  if (operands.size() != 2) {
    line.error = operands.size() < 2 ? "missing operand" : operands[2] + ": extra operand";
    return line;
  }
  line.inputs.place1 = operands[0];
  line.inputs.place2 = operands[1];
  return line;
}

}  // namespace veltrane::cli
