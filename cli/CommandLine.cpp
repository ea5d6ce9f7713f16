/*
 * Turns the argument list into a CommandLine in two steps. ParseCommandLine lets getopt_long walk
 * a private copy of the arguments, and each code it returns goes to ApplyOption, which stores the
 * console options itself and hands the rest to ApplyInputOption for the compare inputs. A code
 * that neither takes becomes a message in line.error, which ends the parse. ReadExclusionFiles
 * comes second and opens the files named by --exclude-from, so parsing itself reads no file. The
 * option table, the short option string and the switches share their codes and have to change
 * together.
 */
#include "cli/CommandLine.h"

#include <getopt.h>

#include <string_view>

#include "platform/FileSystem.h"

namespace veltrane::cli {

namespace {

// Values for the options that have no short form; above every char.
enum LongOnlyOption : int {
  // Starting at 256 also keeps these codes clear of ':' and '?', which getopt_long returns for a
  // missing value and for an option it does not take.
  kTypes = 256,
  kBinary,
  kIgnoreComment,
  kCommentMarker,
  kSameLine,
  kColor,
  kHelp,
  kVersion,
  kExcludeFrom,
  kHtml,
};

// The leading ':' makes a missing value come back as ':' and silences
// getopt's own messages: ours name the argument as it was typed.
constexpr char kShortOptions[] = ":o:raiwqNx:";

// A row that ends in a letter returns the same code as the short option, so one case serves both:
// --sub, --recursive and -r all arrive as 'r'. The null flag field makes getopt_long return the
// code instead of storing it. The row of nulls ends the table for getopt_long and for the loops
// here that walk it.
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"types", required_argument, nullptr, kTypes},
    {"sub", no_argument, nullptr, 'r'},
    {"recursive", no_argument, nullptr, 'r'},
    {"binary", no_argument, nullptr, kBinary},
    {"text", no_argument, nullptr, 'a'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"ignore-space", no_argument, nullptr, 'w'},
    {"ignore-comment", no_argument, nullptr, kIgnoreComment},
    {"comment-marker", required_argument, nullptr, kCommentMarker},
    {"same-line", required_argument, nullptr, kSameLine},
    {"new-files", no_argument, nullptr, 'N'},
    {"exclude", required_argument, nullptr, 'x'},
    {"exclude-from", required_argument, nullptr, kExcludeFrom},
    {"html", required_argument, nullptr, kHtml},
    {"quiet", no_argument, nullptr, 'q'},
    {"color", optional_argument, nullptr, kColor},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Short letters count as well, since each has a long twin in the table: 'r' is found, 'z' is not.
bool IsOptionValue(int value) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o)
    if (o->val == value) return true;
  return false;
}

// "--name" of "--name=value".
std::string_view LongName(std::string_view arg) { return arg.substr(0, arg.find('=')); }

// The message for a long option getopt did not take: an abbreviation of
// several options lists them all.
std::string UnknownLongOption(std::string_view arg) {
  const std::string_view name = LongName(arg);
  // substr throws when name has fewer than two characters, so arg has to begin with the two
  // dashes.
  const std::string_view prefix = name.substr(2);
  std::vector<std::string_view> candidates;
  // Every name begins with the empty prefix, so "--=x" would list the whole table; it is reported
  // as typed instead.
  if (!prefix.empty())
    for (const option* o = kLongOptions; o->name != nullptr; ++o)
      if (std::string_view(o->name).substr(0, prefix.size()) == prefix) candidates.emplace_back(o->name);
  std::string message(prefix.empty() ? arg : name);
  // A list needs at least two names. "--ex" matches exclude and exclude-from and is reported as
  // ambiguous, while "--foo" matches nothing and is unrecognized.
  if (candidates.size() < 2) return message + ": unrecognized option";
  message += ": ambiguous option; it could be ";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // The last name is joined with "or", the ones between with a comma: "--i" gives
    // "--ignore-case, --ignore-space or --ignore-comment".
    if (i > 0) message += i + 1 == candidates.size() ? " or " : ", ";
    message += "--";
    message += candidates[i];
  }
  return message;
}

}  // namespace

std::string UsageLine() { return "Usage: veltrane-cli [OPTION]... PLACE1 PLACE2"; }

// The defaults, option names and exit codes in this text are written by hand, so a change to the
// table or to a default needs an edit here too.
std::string HelpText() {
  return UsageLine() +
         "\n"
         "Compare two files, or two folders pair by pair, as the Compare button does.\n"
         "A folder is a path ending with '/', or an existing folder named without it.\n"
         "The report goes to standard output, newest line first; the details of every\n"
         "pair go to the output file.\n"
         "\n"
         "Options (the window control each stands for):\n"
         "  -o, --output=PATH          \"Output File\" box (default: ~/Def1.txt)\n"
         "      --types=LIST           \"File Type\" patterns, separated by blanks (default: *.*)\n"
         "  -r, --recursive, --sub     \"Sub Folder\": descend into subfolders\n"
         "      --binary               \"Binary Comp\": compare every file as binary\n"
         "  -a, --text                 \"Text Comp\": compare every file as text\n"
         "                             (--binary and --text exclude each other; the later wins)\n"
         "  -i, --ignore-case          \"Ignore Case\"\n"
         "  -w, --ignore-space         \"Ignore Space\"\n"
         "      --ignore-comment       \"Ignore Comment\"\n"
         "      --comment-marker=TEXT  the comment marker box (default: /)\n"
         "      --same-line=TEXT       \"Same Line\" box (default: 7)\n"
         "\n"
         "Beyond the window:\n"
         "  -N, --new-files            also report the second place's files that have no\n"
         "                             namesake in the first (and with -r the folders only\n"
         "                             there), each as a File1 Open Err. line; the records\n"
         "                             of one-sided pairs then hold the whole file, added\n"
         "                             or removed, so 'patch -p1 -E' of the output file,\n"
         "                             in a copy of PLACE1, makes it PLACE2 (name the places\n"
         "                             as relative folders one level deep, such as old new)\n"
         "  -x, --exclude=PAT          leave out files and folders whose name matches PAT\n"
         "                             ('*' and '?', as --types matches); repeatable\n"
         "      --exclude-from=FILE    leave out names matching any pattern in FILE, one a\n"
         "                             line\n"
         "\n"
         "Output:\n"
         "      --html=FILE            after the run, write FILE: one HTML page of the\n"
         "                             output file, with the counts, the folders and\n"
         "                             every difference, changed words marked\n"
         "  -q, --quiet                print no report and no count line, only errors;\n"
         "                             the exit status tells the outcome\n"
         "      --color[=WHEN]         colour the report: never, always or auto (the\n"
         "                             default: on a terminal, unless NO_COLOR is set)\n"
         "      --help                 show this help and exit\n"
         "      --version              show the program and engine versions and exit\n"
         "\n"
         "Short options may be grouped (-ri). A long option may be shortened to any\n"
         "unambiguous beginning (--out). A value may also follow as the next argument.\n"
         "'--' ends the options.\n"
         "\n"
         "Settings are read from veltrane.cfg in the current folder when it exists.\n"
         "After the report, one line on standard error counts the pairs by kind, and\n"
         "last how many of the open errors were files that are there but unreadable,\n"
         "with the subfolders that could not be listed (their No Files lines).\n"
         "\n"
         "Exit status: 0 every pair was the same (also for no pairs), 1 some pair was not\n"
         "(a partner missing, or not a regular file, is a difference), 2 trouble (wrong\n"
         "arguments, a missing place or one that is no regular file or folder, a file\n"
         "there that could not be opened or read, a folder that could not be listed, an\n"
         "output file that could not be written, was refused or was replaced during the\n"
         "run), 130 interrupted (the report up to then is printed).\n";
}

namespace {

// getopt_long reorders the vector it is given, so it gets copies of the
// arguments, with the program's name in front.
struct ArgumentCopy {
  // argv points into the strings of storage, so storage must be complete before the first pointer
  // is taken; growing it later could move the strings and leave the pointers dangling. A copy of
  // the object would still point into the strings of the first one.
  explicit ArgumentCopy(const std::vector<std::string>& args) {
    storage.reserve(args.size() + 1);
    storage.emplace_back("veltrane-cli");
    storage.insert(storage.end(), args.begin(), args.end());
    argv.reserve(storage.size() + 1);
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
  }
  // Counts the program's name but not the closing null, as argc does: two arguments give 3.
  int Count() const { return static_cast<int>(storage.size()); }

  std::vector<std::string> storage;
  std::vector<char*> argv;
};

// An option that stands for a control of the window; false for any other.
bool ApplyInputOption(int c, const char* value, compare::CompareInputs& in) {
  // value is null for an option without an argument, so only the cases declared with a required
  // argument may read it.
  switch (c) {
    case kTypes:
      in.fileTypes = value;
      return true;
    case kCommentMarker:
      in.commentMarker = value;
      return true;
    case kSameLine:
      in.sameLineText = value;
      return true;
    case 'r':
      in.subFolder = true;
      return true;
    case kBinary:
      // Binary and text each clear the other, so "--binary -a" ends with text true and binary
      // false.
      in.binary = true;
      in.text = false;
      return true;
    case 'a':
      in.text = true;
      in.binary = false;
      return true;
    case 'i':
      in.ignoreCase = true;
      return true;
    case 'w':
      in.ignoreSpace = true;
      return true;
    case kIgnoreComment:
      in.ignoreComment = true;
      return true;
    case 'N':
      in.newFiles = true;
      return true;
    case 'x':
      in.exclusions.emplace_back(value);
      return true;
    // The codes ':' and '?' end up here too, and false makes ApplyOption turn them into an error.
    default:
      return false;
  }
}

// What getopt_long could not take: current is the argument as typed.
std::string OptionError(int c, std::string_view current) {
  const bool typedLong = current.substr(0, 2) == "--";
  if (c == ':') {
    // The BSD-derived getopt of mingw-w64 also comes here for a value
    // given to a long option that takes none.
    if (typedLong && current.find('=') != std::string_view::npos)
      return std::string(LongName(current)) + ": option takes no value";
    // A short option is named from optopt because it may sit in a group: "-ro" with nothing after
    // it gives "-o: option needs a value".
    return (typedLong ? std::string(current) : std::string("-") + static_cast<char>(optopt)) + ": option needs a value";
  }
  // optopt names a known option only when a long one got a value it does
  // not take; an unknown short option comes as itself; an unknown or
  // ambiguous long option as 0.
  if (optopt != 0 && IsOptionValue(optopt)) return std::string(LongName(current)) + ": option takes no value";
  // Inside a group optind has not moved on yet, so current may still be the argument before; the
  // message therefore uses optopt alone. "--text -zr" is reported as "-z".
  if (optopt != 0) return std::string("-") + static_cast<char>(optopt) + ": unrecognized option";
  return UnknownLongOption(current);
}

// One option of the command line itself (output, console, help); an error
// for anything getopt_long could not take.
void ApplyOption(int c, std::string_view current, CommandLine& line) {
  switch (c) {
    case 'o':
      line.inputs.outputBox = optarg;
      line.outputGiven = true;
      break;
    case kExcludeFrom:
      line.exclusionFiles.emplace_back(optarg);
      break;
    case kHtml:
      line.htmlReport = optarg;
      // An empty htmlReport means that the option was not given, so an empty name would otherwise
      // be dropped without a word.
      if (line.htmlReport.empty()) line.error = "--html: needs a file name";
      break;
    case 'q':
      line.quiet = true;
      break;
    case kColor:
      // The value is optional and counts only after '=': a plain --color leaves optarg null, and
      // in "--color always" the second word is an operand.
      if (optarg == nullptr) {
        line.colour = ColourWhen::Auto;
      } else if (const auto when = ParseColourWhen(optarg)) {
        line.colour = *when;
      } else {
        line.error = "--color: invalid argument '" + std::string(optarg) + "' (never, always or auto)";
      }
      break;
    case kHelp:
      line.help = true;
      break;
    case kVersion:
      line.version = true;
      break;
    default:
      if (!ApplyInputOption(c, optarg, line.inputs)) line.error = OptionError(c, current);
      break;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.inputs.fileTypes = "*.*";  // the initial text of the "File Type" box
  // optarg and the operands point into this copy, so it has to live until the parse is over.
  ArgumentCopy copy(args);
  const int argc = copy.Count();
  char** const argv = copy.argv.data();

  opterr = 0;
  optind = 0;  // 0, not 1: glibc and the BSD-derived getopt both start over
  for (;;) {
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    // After a long option optind has passed it, so this is how it was typed.
    ApplyOption(c, argv[optind - 1], line);
    // The first error wins, even over a --help that follows it.
    if (!line.error.empty()) return line;
  }
  // Comes before the operand count, so --help and --version work without the two places. Options
  // after them were still parsed, so a wrong one there has already been reported.
  if (line.help || line.version) return line;
  // By default getopt_long moves the operands behind the options: "old -r new" becomes "-r old
  // new", with argc 4 and optind 2, which leaves 2.
  const std::size_t operandCount = static_cast<std::size_t>(argc - optind);
  if (operandCount != 2) {
    // The operand at optind + 2 is the first one too many, and it exists because the count is at
    // least 3 in this branch.
    line.error = operandCount < 2 ? "missing operand" : std::string(argv[optind + 2]) + ": extra operand";
    return line;
  }
  line.inputs.place1 = argv[optind];
  line.inputs.place2 = argv[optind + 1];
  return line;
}

// Stops at the first file that cannot be read, with the patterns of the files before it already
// added. A second call would add them all again.
std::string ReadExclusionFiles(CommandLine& line) {
  for (const std::string& file : line.exclusionFiles) {
    std::string bytes;
    if (const platform::Status read = platform::ReadWholeFile(file, bytes); !read.ok())
      return "--exclude-from=" + file + ": " + read.description;
    for (std::string_view rest = bytes; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      std::string_view pattern = rest.substr(0, end);
      // Without a line feed the pattern was all that remained, so rest becomes empty and the loop
      // ends; npos + 1 would wrap to 0 and read the same text for ever. "a\r\n\nb" gives the
      // patterns a and b.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      // Has to precede the test for an empty pattern, so that a line holding only "\r" is passed
      // over. Blanks stay part of the pattern.
      if (!pattern.empty() && pattern.back() == '\r') pattern.remove_suffix(1);
      if (!pattern.empty()) line.inputs.exclusions.emplace_back(pattern);
    }
  }
  return {};
}

}  // namespace veltrane::cli
