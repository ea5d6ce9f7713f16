#pragma once
// The copy dialog's core: the base folder taken from "Compare File 1", the
// files named by the report box as the user sees it, and the copy of those
// files into one destination folder.
#include <string>
#include <string_view>
#include <vector>

#include "compare/FollowUp.h"
#include "compare/RunReport.h"

namespace veltrane::compare {

// The folder of what the "Compare File 1" text names, with a trailing
// separator: a folder's parent, a file's folder. "" for an empty text or a
// name without separator. The root folder gives itself. On Windows a bare
// drive ("D:") gives its root ("D:\").
std::string BaseFolder(std::string_view compareFile1);

// The copy dialog's scratch file (see WriteReportCopy).
inline constexpr const char* kCopyReportCopy = "Temp.txt";
// Appended to the base folder for the preset destination.
inline constexpr const char* kDefaultDestinationName = "Modify";

// What a text put into the report box reads back as, when the box gives
// its document back instead of the bytes it was given; nullptr when it
// gives those bytes.
using ReadBack = std::string (*)(std::string_view);

// The first files of the box's "Different" lines, and of its "File2" lines
// when openErrFiles, from the top of the box downwards. The box text is cut
// into lines at CR LF. A line that reads exactly as a line the run wrote
// (after shown, when the box reads back) stands for that pair's recorded
// paths; so does a run of consecutive lines that together make up a
// recorded line whose file names hold line breaks, and the pieces of such
// a line never count on their own. Any other line (one the user typed or
// changed) is taken apart by the readers' rules, and its first path counts
// only when those very bytes name an existing file. A line that could
// stand for more than one recorded line, or that names no file exactly, is
// never guessed at: it is passed over and, when passedOver is given, listed
// there with the reason.
std::vector<std::string> CopySources(std::string_view boxText, const RunReport& report, bool openErrFiles,
                                     ReadBack shown = nullptr, std::vector<Refusal>* passedOver = nullptr);

// Why nothing may be copied into destination, or "" when the copy may go
// ahead: destination is the folder of the first place (place1 as the run
// named it) or lies inside it, told by the folders' identities, so a copy
// could land on a compared file. A first place that is one file guards its
// own folder only.
std::string DestinationRefusal(const std::string& destination, const std::string& place1);

// How one copy found its place in the destination.
enum class Placement {
  Copied,        // written where nothing stood
  AlreadyThere,  // a file of the same bytes stood there: nothing written
  Renamed,       // its place was taken: written under a numbered name ("x (2).txt")
};

struct PlacedCopy {
  std::string source;
  std::string target;
  Placement placement = Placement::Copied;
};

struct CopyOutcome {
  bool destinationMissing = false;  // the folder neither existed nor could be made
  std::string destinationReason;    // why it could not be made
  std::vector<PlacedCopy> placed;   // every source that is now in the destination, in order
  std::vector<Refusal> refusals;    // copies the file system refused
  std::vector<Refusal> passedOver;  // box lines that name no compared file exactly
};

struct CopyOptions {
  bool withFrx = false;
  // Every copy goes below its folder path relative to place1; otherwise
  // only a name already copied in this call does.
  bool keepFolders = false;
  // "Compare File 1" as the run named it: a folder with a trailing
  // separator, or a file. "" keeps every copy flat.
  std::string place1;
};

// Creates the destination folder (one level; an existing one is used) and
// copies every source into it, in order, under the source's file name. A
// name already copied in this call goes under the source's folder path
// relative to place1 (with keepFolders every copy does), the folders made
// as needed, so no copy replaces another. Nothing that stands in the
// destination is replaced or written through: where the target holds the
// same bytes nothing is written; where anything else stands (a file the
// user changed, a link, a folder) the copy takes the first free name
// "stem (2).ext", "stem (3).ext" ... beside it. A relative path that would
// leave the destination (a ".." or an empty part) is refused. With withFrx,
// after each ".frm" source (case-sensitive) its ".frx" companion is copied
// the same way, without testing first that it exists. A source that names
// no file is passed over silently; every other refused copy is listed in
// the outcome. An empty destination copies nothing: joined with a name it
// would address the root folder.
CopyOutcome CopyDifferentFiles(const std::string& destination, const std::vector<std::string>& sources,
                               const CopyOptions& options);
inline CopyOutcome CopyDifferentFiles(const std::string& destination, const std::vector<std::string>& sources,
                                      bool withFrx) {
  return CopyDifferentFiles(destination, sources, CopyOptions{withFrx, false, {}});
}

// The path of source below place1 ("b/x.txt" for place1 "old/" or "old"
// and source "old/b/x.txt"), "" when source does not lie below place1 by
// its spelling (a file place has nothing below it). Sets leaves when that path has a part that is empty, "." or
// "..", and so could lead out of any folder it is joined to.
std::string PathBelowPlace(std::string_view place1, std::string_view source, bool& leaves);

// The numbered name for the n-th copy of a file name: "x (2).txt",
// "Makefile (2)", ".profile (2)".
std::string NumberedName(std::string_view name, int n);

// The one line that tells what a Copy did: "Copied 3 files into D; ..."
std::string CopyStatusLine(const std::string& destination, const CopyOutcome& outcome);

// The one message that tells the user what could not be copied; "" when
// everything went through.
std::string CopyRefusalMessage(const std::string& destination, const CopyOutcome& outcome);

}  // namespace veltrane::compare
