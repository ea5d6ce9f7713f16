/*
 * Writes the records of an output file as a single HTML page: counts, the folder tree, then the
 * lines of every record that is not Same. All output passes through one page buffer, which goes to
 * the sink in pieces; the first error or stop stays in the page's status and nothing is handed on
 * after it. A record's lines are streamed, given their kind and numbers, and passed to a writer
 * that holds a run of changed lines until its pairs can be compared. The variant that writes a
 * file first indexes the output and builds the tree, and commits the page only once it is
 * complete.
 */
#include "records/HtmlReport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/FileSystem.h"
#include "records/LineStream.h"
#include "text/TextHelpers.h"

namespace veltrane::records {

namespace {

// Writes two or three bytes, so the code must lie between 0x80 and 0xffff. The picture of ESC,
// 0x241b, becomes e2 90 9b.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xc0 | code >> 6);
  } else {
    out += static_cast<char>(0xe0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
  }
  out += static_cast<char>(0x80 | (code & 0x3f));
}

// Expects one whole, valid sequence of two to four bytes and checks nothing. For c2 85 the lead
// leaves 2, shifted to 0x80, and the second byte adds 5, which gives 0x85.
std::uint32_t DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::uint32_t code = bytes.size() == 2 ? lead & 0x1f : bytes.size() == 3 ? lead & 0x0f : lead & 0x07;
  for (std::size_t i = 1; i < bytes.size(); ++i) code = code << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3f);
  return code;
}

}  // namespace

// Makes text fit for element content and for quoted attribute values, and makes visible what a
// browser would drop or act on. Line ends are not kept: a CR or LF within the text becomes its
// picture.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        // Kept, so that the style's tab-size lays it out; the default case would turn it into a
        // picture.
        case '\t':
          out += '\t';
          break;
        default:
          // The pictures stand in the order of the controls, so 0x0d becomes U+240D. DEL lies
          // outside that row and has a code of its own.
          if (c < 0x20) {
            AppendUtf8(out, 0x2400 + c);  // the control's picture
          } else if (c == 0x7f) {
            AppendUtf8(out, 0x2421);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const text::Character character = text::CharacterAt(text, i);
    if (character.length == 1) {
      out += "\xef\xbf\xbd";  // a byte of no valid sequence
    } else if (character.control != text::ControlKind::None) {
      char name[16];
      std::snprintf(name, sizeof name, "&lt;U+%04X&gt;", DecodeUtf8(text.substr(i, character.length)));
      out += name;
    } else {
      out.append(text.substr(i, character.length));
    }
    i += character.length;
  }
}

namespace {

// The size from which the buffer is handed on. A piece can be longer, by whatever was appended
// since the last Flush.
constexpr std::size_t kPiece = 64 * 1024;

// Ends inside the open title element, so that the output's name can be added escaped before kStyle
// closes it. The policy lets the page load nothing and run no script; only inline style works, so
// the style has to stay in the page.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Veltrane">
<title>)";

// The single letters under pre are those that ClassOf returns, and data-l is the attribute Gutter
// writes; a change here needs the same change there.
constexpr std::string_view kStyle = R"(</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #1b1b1b; background: #fff; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table.counts { border-collapse: collapse; }
table.counts th, table.counts td { border: 1px solid #ccc; padding: 0.2em 0.8em; text-align: right; }
table.counts th { text-align: left; font-weight: normal; }
ul.tree, ul.tree ul { list-style: none; padding-left: 1.2em; margin: 0; }
ul.tree { padding-left: 0; }
ul.tree li.leaf { padding-left: 1.1em; }
ul.tree .n { color: #666; font-size: 0.9em; }
ul.tree li.d > details > summary .f, ul.tree li.d > .f { color: #a40000; }
section.record { margin: 1em 0 1.6em 0; }
section.record h3 { font-size: 1em; font-weight: normal; margin: 0 0 0.3em 0; padding: 0.2em 0.4em; background: #eef; }
section.record h3 .p { font-family: monospace; font-weight: bold; }
pre { margin: 0; padding: 0.3em 0.4em; background: #fafafa; border: 1px solid #ddd; overflow-x: auto; tab-size: 8; }
pre > span { display: block; min-height: 1.2em; }
pre > span[data-l]::before { content: attr(data-l); color: #999; background: #f0f0f0; margin-right: 0.5em; }
pre .r { background: #fde8e8; }
pre .a { background: #e6f6e6; }
pre .h { color: #5a3ea0; }
pre .f { color: #555; font-weight: bold; }
pre .x { color: #777; font-style: italic; }
del { background: #f5a8a8; text-decoration: none; }
ins { background: #9fdc9f; text-decoration: none; }
.eol { font-size: 0.75em; border: 1px solid #999; border-radius: 3px; padding: 0 0.2em; margin-left: 0.4em; color: #444; }
.cut { color: #777; }
</style>
</head>
<body>
)";

// The report's bytes, handed to the sink in pieces.
class Page {
 public:
  // Sink and stop are kept as references and must outlive the page. The room of two pieces is for
  // what lines add beyond one piece before the next Flush.
  Page(const HtmlSink& sink, const std::function<bool()>& stop) : sink_(sink), stop_(stop) {
    buffer_.reserve(kPiece * 2);
  }
  std::string& Buffer() { return buffer_; }
  // Text escapes and Markup does not: whatever comes from a record, a path or the options has to
  // go through Text.
  void Text(std::string_view text) { AppendHtmlEscaped(buffer_, text); }
  void Markup(std::string_view markup) { buffer_.append(markup); }
  // Hands on what is held once it is a piece; false after an error.
  bool Flush(bool all = false) {
    // After an error the buffer is no longer handed on, so the sink gets no later piece with a gap
    // before it.
    if (!status_.ok()) return false;
    if (buffer_.size() >= kPiece || (all && !buffer_.empty())) {
      // Stop is asked only when a piece is due, not at every line; a stop becomes EINTR and that
      // piece is not written.
      status_ = stop_ && stop_() ? platform::Status::FromErrno(EINTR) : sink_(buffer_);
      buffer_.clear();
    }
    return status_.ok();
  }
  const platform::Status& status() const { return status_; }

 private:
  const HtmlSink& sink_;
  const std::function<bool()>& stop_;
  std::string buffer_;
  platform::Status status_;
};

// Leaves out the zeros: 3 different and 12 same give "3 different, 12 same". The result is written
// as markup, so the words must need no escaping.
std::string CountsText(const FolderTree::Counts& counts) {
  std::string text;
  auto add = [&](std::uint64_t n, std::string_view what) {
    if (n == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
    text += ' ';
    text += what;
  };
  add(counts.different, "different");
  add(counts.oneSided, "one-sided");
  add(counts.same, "same");
  add(counts.other, "other");
  return text.empty() ? "nothing" : text;
}

void WriteCounts(Page& page, const RecordIndex& index, const FolderTree::Counts& counts) {
  page.Markup("<h2>Counts</h2>\n<table class=\"counts\">\n");
  // The label goes out unescaped, so it has to be a literal free of special characters.
  auto row = [&](std::string_view what, std::uint64_t n) {
    page.Markup("<tr><th>");
    page.Markup(what);
    page.Markup("</th><td>");
    page.Markup(std::to_string(n));
    page.Markup("</td></tr>\n");
  };
  row("Different", counts.different);
  row("One-sided (File1 Open Err., File2 Open Err.)", counts.oneSided);
  row("Same", counts.same);
  if (counts.other > 0) row("Other text", counts.other);
  row("Records", index.Count());
  page.Markup("</table>\n");
}

// Since nodes stand in pre-order, one pass with a stack of range ends gives the nested lists
// without recursion. Say the root ends at 4, node 1 at 3 and node 2 is its leaf: at node 3 the
// list of node 1 is closed and the root's stays open.
void WriteTree(Page& page, const FolderTree& tree) {
  page.Markup("<h2>Folders</h2>\n<ul class=\"tree\">\n");
  std::vector<FolderTree::NodeIndex> open;  // the subtreeEnd of each folder whose list is open
  for (std::size_t i = 0; i < tree.NodeCount(); ++i) {
    // Several folders can end at the same index, a last child along with its parent, so this
    // closes as many as are due.
    while (!open.empty() && open.back() <= i) {
      page.Markup("</ul></details></li>\n");
      open.pop_back();
    }
    const FolderTree::Node& node = tree.At(static_cast<FolderTree::NodeIndex>(i));
    const bool differs = node.counts.AnyDifference();
    const bool leaf = node.children.empty();
    page.Markup(leaf ? (differs ? "<li class=\"leaf d\">" : "<li class=\"leaf\">")
                     : (differs ? "<li class=\"d\">" : "<li>"));
    // Folders without a difference start folded. The root is open even then, or its subfolders
    // would be hidden behind one line.
    if (!leaf) page.Markup(differs || i == FolderTree::kRoot ? "<details open><summary>" : "<details><summary>");
    page.Markup("<span class=\"f\">");
    // The root's name is its whole path, which is empty when the records share no folder.
    if (node.name.empty() && i == FolderTree::kRoot) {
      page.Markup("(the current folder)");
    } else {
      page.Text(node.name);
    }
    page.Markup("</span> <span class=\"n\">");
    page.Markup(CountsText(node.counts));
    page.Markup("</span>");
    if (leaf) {
      page.Markup("</li>\n");
    } else {
      page.Markup("</summary><ul>\n");
      open.push_back(node.subtreeEnd);
    }
    // The result can be passed over, as an error stays in the page's status and is returned later.
    page.Flush();
  }
  // Folders that end at NodeCount() are still open, because the loop never reaches that index.
  for (; !open.empty(); open.pop_back()) page.Markup("</ul></details></li>\n");
  page.Markup("</ul>\n");
}

// One line of a record as the report shows it.
struct ShownLine {
  // Includes the marker character. It is only a view, so a line held back needs its bytes copied.
  std::string_view text;
  // The text is only the start of a longer line, so its last byte is not the line's end.
  bool cut = false;
  LineKind kind = LineKind::Text;
  std::uint64_t oldNumber = 0, newNumber = 0;  // in file 1 and file 2; 0 = none
};

// The lines of one record, a run of removed and added lines held until it
// ends so that its pairs can be marked.
class RecordWriter {
 public:
  RecordWriter(Page& page, WordIgnore ignore) : page_(page), ignore_(ignore) {}

  // Takes the lines of a record in order. Only a run that begins with a removed line is held;
  // everything else is shown at once.
  void Line(const ShownLine& line) {
    const LineKind kind = line.kind;
    const bool change = kind == LineKind::Removed || kind == LineKind::Added;
    // A removed line after added ones starts a run of its own.
    if (!change || (kind == LineKind::Removed && lastKind_ == LineKind::Added)) EndRun();
    lastKind_ = kind;
    // An added line with no removed one before it has no partner to wait for. Nothing is held in
    // any of these cases, so showing the line directly keeps the order.
    if (!change || passing_ || (kind == LineKind::Added && lines_.empty())) {
      Show(line, nullptr, false, false);
      return;
    }
    if (held_.size() + line.text.size() > kMostPairedBytes) {
      // Too long a run to hold: what is held goes out as it is, and the
      // rest of the run after it.
      ShowHeldUnpaired();
      // Stays set until EndRun, so the rest of the run is not held and paired from the middle,
      // which would match the wrong lines.
      passing_ = true;
      Show(line, nullptr, false, false);
      return;
    }
    // The offset is taken before the append. An offset is kept, not a view, because held_ may move
    // as it grows.
    lines_.push_back({held_.size(), line});
    held_.append(line.text);
  }

  void EndRun() {
    // Comes before the return, as no lines are held while a long run passes through.
    passing_ = false;
    if (lines_.empty()) return;
    std::size_t removed = 0;
    while (removed < lines_.size() && lines_[removed].line.kind == LineKind::Removed) ++removed;
    const std::size_t added = lines_.size() - removed;
    const std::size_t pairs = std::min(removed, added);
    // All pairs are compared before anything is shown: the removed lines go out first, and each
    // result is needed again for the added line. The marker is left out of the comparison, so
    // stretches count from the byte after it.
    changes_.assign(pairs, {});
    for (std::size_t k = 0; k < pairs; ++k)
      changes_[k] = FindChangedWords(Held(lines_[k]).text.substr(1), Held(lines_[removed + k]).text.substr(1), ignore_);
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      const bool isRemoved = k < removed;
      const std::size_t pair = isRemoved ? k : k - removed;
      if (pair < pairs) {
        const LineChanges& changes = changes_[pair];
        Show(Held(lines_[k]), isRemoved ? &changes.removed : &changes.added, changes.onlyLineEnd, isRemoved);
      } else {
        Show(Held(lines_[k]), nullptr, false, false);
      }
    }
    lines_.clear();
    held_.clear();
  }

 private:
  // A line of the run held, its text at offset in held_.
  struct HeldLine {
    std::size_t offset;
    ShownLine line;
  };

  // The view in the stored line is stale, so it is made anew from the offset. It holds only until
  // held_ is next appended to or cleared.
  ShownLine Held(const HeldLine& held) const {
    ShownLine line = held.line;
    line.text = std::string_view(held_.data() + held.offset, line.text.size());
    return line;
  }

  void ShowHeldUnpaired() {
    for (const HeldLine& held : lines_) Show(Held(held), nullptr, false, false);
    lines_.clear();
    held_.clear();
  }

  // Context lines and plain text get classes for which the style has no rule of its own.
  static std::string_view ClassOf(LineKind kind) {
    switch (kind) {
      case LineKind::Removed:
        return "r";
      case LineKind::Added:
        return "a";
      case LineKind::Hunk:
        return "h";
      case LineKind::Context:
        return "c";
      case LineKind::OldFile:
      case LineKind::NewFile:
        return "f";
      case LineKind::NoNewline:
        return "x";
      case LineKind::Text:
        break;
    }
    return "t";
  }

  // The line numbers in file 1 and file 2, in the gutter the style draws
  // from the attribute (so a copy of the page's text holds the lines alone).
  void Gutter(const ShownLine& line) {
    if (line.kind == LineKind::Text) return;
    // At most 9 characters before the numbers, 42 for two of 20 digits with their blanks, the
    // closing quote and the final null: 53 in all.
    char gutter[64];  // room for two numbers of 20 digits
    // A missing number becomes an empty string, which the format pads to 7 blanks, so that the
    // columns line up.
    auto number = [](std::uint64_t n) { return n == 0 ? std::string() : std::to_string(n); };
    std::snprintf(gutter, sizeof gutter, " data-l=\"%7s %7s \"", number(line.oldNumber).c_str(),
                  number(line.newNumber).c_str());
    page_.Markup(gutter);
  }

  // One line; stretches (of the content after the marker) in <del> or
  // <ins>. A CR that ends a whole line is its line end, not shown; one that
  // alone tells the pair apart is named.
  void Show(const ShownLine& line, const std::vector<Stretch>* stretches, bool onlyLineEnd, bool isRemoved) {
    std::string_view text = line.text;
    // In a cut line a CR at the end is content like any other byte, so it is kept and shown as its
    // picture.
    const bool endsInCr = !line.cut && !text.empty() && text.back() == '\r';
    if (endsInCr) text.remove_suffix(1);
    page_.Markup("<span class=\"");
    page_.Markup(ClassOf(line.kind));
    page_.Markup("\"");
    Gutter(line);
    page_.Markup(">");
    // Text can be empty here once the CR is gone, and substr(1) would then throw.
    if (stretches == nullptr || stretches->empty() || text.empty()) {
      page_.Text(text);
    } else {
      page_.Text(text.substr(0, 1));
      const std::string_view content = text.substr(1);
      std::size_t at = 0;
      // Relies on stretches being in order and apart. With content "a b" and the stretch [2, 3),
      // "a " is written plain and "b" inside the element.
      for (const Stretch& s : *stretches) {
        // Stretches are bounded by the shown content, which may be a byte shorter than the line
        // that was compared, since its CR has been taken off.
        if (s.begin >= content.size()) break;
        const std::size_t end = std::min<std::size_t>(s.end, content.size());
        page_.Text(content.substr(at, s.begin - at));
        page_.Markup(isRemoved ? "<del>" : "<ins>");
        page_.Text(content.substr(s.begin, end - s.begin));
        page_.Markup(isRemoved ? "</del>" : "</ins>");
        at = end;
      }
      page_.Text(content.substr(at));
    }
    if (line.cut) page_.Markup("<span class=\"cut\">\xe2\x80\xa6 (cut at 64 KiB)</span>");
    // Both lines of such a pair are named, each by its own ending, since their visible text may
    // look the same.
    if (onlyLineEnd) page_.Markup(endsInCr ? "<span class=\"eol\">CR LF</span>" : "<span class=\"eol\">LF</span>");
    page_.Markup("</span>");
    // Once a line, so that the buffer stays near the size of a piece however long the record is.
    page_.Flush();
  }

  Page& page_;
  WordIgnore ignore_;
  // The lines of the run, with their bytes one after another in held_; the two are filled and
  // cleared together.
  std::vector<HeldLine> lines_;
  std::string held_;
  LineKind lastKind_ = LineKind::Text;
  bool passing_ = false;  // the run was too long to hold: its lines go out as they come
  std::vector<LineChanges> changes_;
};

platform::Status WriteRecord(Page& page, const platform::ReadOnlyFile& file, const RecordIndex& index,
                             std::size_t record, WordIgnore ignore) {
  const RecordEntry entry = index.At(record);
  std::string path1, path2;
  if (const platform::Status read = index.ReadPaths(record, path1, path2); !read.ok()) return read;
  page.Markup("<section class=\"record\" id=\"r");
  page.Markup(std::to_string(record));
  page.Markup("\"><h3>");
  page.Markup(KindWord(entry.kind));
  if (entry.HasHeader()) page.Markup(entry.mode == RecordMode::Binary ? " (binary)" : " (text)");
  if (entry.HasPaths()) {
    page.Markup(": <span class=\"p\">");
    page.Text(path1);
    page.Markup("</span> <span class=\"p\">");
    page.Text(path2);
    page.Markup("</span>");
  }
  page.Markup("</h3>\n<pre>");
  LineStream stream(file, index.Offset(record), index.End(record));
  LineStream::Line line;
  bool first = true;
  bool any = false;
  // One state serves the whole record and is given its lines in order, the header line left out.
  UnifiedState state;
  RecordWriter writer(page, ignore);
  while (stream.Next(line)) {
    // The header line is left out because the heading already gives its kind, mode and paths.
    if (first && entry.HasHeader()) {
      first = false;
      continue;
    }
    first = false;
    any = true;
    ShownLine shown{line.text, line.cut};
    shown.kind = state.Take(line.text, shown.oldNumber, shown.newNumber);
    writer.Line(shown);
    // Ends a long record soon after the sink fails or a stop is asked for, without reading the
    // rest.
    if (!page.status().ok()) return page.status();
  }
  writer.EndRun();
  // Next also returns false on a read error, so the end of the loop alone does not show that the
  // record was complete.
  if (!stream.status().ok()) return stream.status();
  if (!any) page.Markup("<span class=\"x\">(no lines)</span>");
  page.Markup("</pre></section>\n");
  page.Flush();
  return page.status();
}

}  // namespace

// The tree has to be built from this same index, since the counts come from its root and the
// records from the index. The caller sees an error as the returned status, after the sink may
// already have taken part of the page.
platform::Status WriteHtmlReport(const platform::ReadOnlyFile& file, const RecordIndex& index, const FolderTree& tree,
                                 const HtmlReportOptions& options, const HtmlSink& sink) {
  Page page(sink, options.stop);
  page.Markup(kHead);
  page.Text("Veltrane report: " + options.outputName);
  page.Markup(kStyle);
  page.Markup("<h1>Veltrane report</h1>\n<p>Output file: <span class=\"p\">");
  page.Text(options.outputName);
  page.Markup("</span></p>\n");
  WriteCounts(page, index, tree.Root().counts);
  WriteTree(page, tree);
  page.Markup("<h2>Differences</h2>\n");
  if (tree.Root().counts.same > 0) page.Markup("<p>Same pairs are counted above and not shown here.</p>\n");
  bool anyShown = false;
  for (std::size_t record = 0; record < index.Count(); ++record) {
    // Skipped records leave gaps in the ids: the "r" ids carry the record's number in the output
    // file, not its place on the page.
    if (index.KindOf(record) == RecordKind::Same) continue;
    anyShown = true;
    if (const platform::Status written = WriteRecord(page, file, index, record, options.ignore); !written.ok())
      return written;
  }
  if (!anyShown) page.Markup("<p>No differences.</p>\n");
  page.Markup("</body>\n</html>\n");
  // Hands on the rest, which is usually less than a piece and would otherwise stay in the buffer.
  page.Flush(true);
  return page.status();
}

platform::Status WriteHtmlReportFile(const std::string& outputPath, const std::string& htmlPath,
                                     const HtmlReportOptions& options) {
  // Checked before anything is opened, as the page is to take the place of whatever is at
  // htmlPath.
  if (platform::SameFile(outputPath, htmlPath))
    return {EINVAL, "the report would replace the output file it is made of"};
  platform::ReadOnlyFile file;
  if (const platform::Status opened = file.Open(outputPath); !opened.ok()) return opened;
  RecordIndex index(file);
  // Update may have to be called several times to reach the end. If the file changed meanwhile,
  // the entries found so far no longer fit it, so indexing starts over.
  for (;;) {
    const RecordIndex::Pass pass = index.Update();
    if (!pass.status.ok()) return pass.status;
    if (pass.FileChanged()) {
      index.Reset();
      continue;
    }
    if (pass.reachedEnd) break;
  }
  FolderTree tree;
  // Build leaves a partial tree after a read error; no report is made from one, as its counts
  // would be too low.
  if (const platform::Status built = FolderTree::Build(index, tree); !built.ok()) return built;
  platform::ReplacingFile html;
  if (const platform::Status opened = html.Open(htmlPath); !opened.ok()) return opened;
  const platform::Status written =
      WriteHtmlReport(file, index, tree, options, [&](std::string_view bytes) { return html.Write(bytes); });
  // A failure or a stop returns before Commit, so an unfinished page is never committed.
  if (!written.ok()) return written;
  return html.Commit();
}

}  // namespace veltrane::records
