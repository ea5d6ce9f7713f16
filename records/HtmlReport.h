#pragma once
// A report of an output file as one HTML page, to hand to someone else: the
// run's counts, its folder tree with counts, and every record that is not
// "Same" as the viewer shows it (its header, its unified lines with the
// changed words marked, a binary record's listing).
//
// The page stands alone: inline CSS, no script, no font, no image, nothing
// fetched; a Content-Security-Policy of "default-src 'none'" says so to the
// browser as well, so that even markup that got in could load and run
// nothing. And nothing gets in: every name and every line is escaped (& < >
// " ' as entities; a control character as its picture, U+2400 on, or as
// <U+XXXX> for a C1 or bidirectional control, so no line reorders or hides
// another; a byte of no valid UTF-8 sequence as U+FFFD).
//
// Written in pieces of 64 KiB as it goes, never held whole: a record of
// gigabytes costs no more memory than one of lines. Lines longer than
// LineStream::kLongestLine (64 KiB) are shown up to there and marked cut. A
// run of removed lines and the added lines after it is held to pair them
// (records/ChangedWords.h) up to kMostPairedBytes; a longer run is shown
// without changed words.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ReadOnlyFile.h"
#include "platform/Status.h"
#include "records/ChangedWords.h"
#include "records/FolderTree.h"
#include "records/RecordIndex.h"

namespace veltrane::records {

struct HtmlReportOptions {
  std::string outputName = {};  // the output file as the report names it
  WordIgnore ignore = {};       // the run's ignore options, for the changed words
  // Asked before each piece is handed on: true ends the report there, with
  // EINTR (a Ctrl-C while a report of gigabytes is written).
  std::function<bool()> stop = {};
};

inline constexpr std::size_t kMostPairedBytes = 4 << 20;

// Takes the report piece by piece; an error stops the report.
using HtmlSink = std::function<platform::Status(std::string_view bytes)>;

// The report of index's records [0, Count()) (file: the file index reads),
// tree built of the same index.
platform::Status WriteHtmlReport(const platform::ReadOnlyFile& file, const RecordIndex& index, const FolderTree& tree,
                                 const HtmlReportOptions& options, const HtmlSink& sink);

// The report of the output file at outputPath, as far as it is written now,
// into a new file at htmlPath (platform::ReplacingFile: what was there stays
// until the report is whole). Refuses an htmlPath that names the output
// file itself.
platform::Status WriteHtmlReportFile(const std::string& outputPath, const std::string& htmlPath,
                                     const HtmlReportOptions& options);

// text escaped for HTML as above, appended to out.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace veltrane::records
