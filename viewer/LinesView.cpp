/*
 * Draws a window of rows out of a record, as one unified column or as two halves, and keeps the
 * scroll bars in step with it. The vertical scroll bar's value is the top row itself, so
 * scrolling, painting and marking a match all start from the same number. A paint reads the rows
 * from there on, takes what changed inside paired lines from a small cache, and hands each line to
 * one routine for marks and text. Painting also feeds state back: the widest text stretches the
 * horizontal range. At most one of the two sources is set at a time, and switching empties the
 * cache.
 */
#include "viewer/LinesView.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <deque>
#include <vector>

#include "records/ViewPlace.h"

namespace veltrane::viewer {

using records::LineKind;

namespace {

struct Colours {
  QColor added{0xdd, 0xf6, 0xdd}, removed{0xfb, 0xe0, 0xe0}, hunk{0xe3, 0xec, 0xfa}, file{0xee, 0xee, 0xee};
  QColor filler{0xf4, 0xf4, 0xf4}, changedLeft{0xfb, 0xe0, 0xe0}, changedRight{0xdd, 0xf6, 0xdd};
  QColor gutter{0xf7, 0xf7, 0xf7}, number{0x90, 0x90, 0x90}, dim{0xa0, 0xa0, 0xa0}, match{0xff, 0xe0, 0x60};
  QColor removedWord{0xf3, 0xa8, 0xa8}, addedWord{0x9c, 0xde, 0x9c}, tag{0x6a, 0x6a, 0x6a};
};
// Built on first use and kept, so both painters share one set. The widget's own palette() is
// something else: PaintLine takes the text colour from that.
const Colours& Palette() {
  static const Colours colours;
  return colours;
}

// Number 0 means there is no line on that side, so its place in the gutter stays blank.
QString Digits(std::uint64_t number) { return number == 0 ? QString() : QString::number(number); }

// How far from the screen the runs of changed lines it shows are followed,
// to pair the lines on it: lines, and bytes of the file, each way; and the
// lines read at a time. A run that goes on beyond is not marked inside its
// lines.
constexpr std::uint64_t kPairReach = 1u << 16;
// Measured by the file offsets of the lines read, so very long lines end the search before the
// line count does.
constexpr std::uint64_t kPairBytes = 4u << 20;
// Going up, 65536 lines in steps of 256 make at most 256 reads.
constexpr std::size_t kKindsStep = 256;
// Changed stretches drawn apart in one line; the rest drawn as one.
constexpr std::size_t kMostStretches = 256;
// Line pairs whose changes are kept: a few screens.
constexpr std::size_t kKeptChanges = 1024;

bool HasPartner(std::size_t partner) { return partner != records::kNoPartner; }

// A line kept past the next read of the record.
struct OwnedLine {
  // False marks an empty slot: a line without a partner, or one whose partner could not be read.
  bool valid = false;
  std::uint64_t index = 0;
  LineKind kind = LineKind::Text;
  std::uint64_t oldNumber = 0, newNumber = 0;
  std::uint64_t offset = 0;
  std::string text;
  bool cut = false;
  static OwnedLine Of(const records::RecordLines::Line& line) {
    // The values follow the order of the fields above, so a field put in between shifts all that
    // come after it. The text is copied, so it outlives the vector the line came from being filled
    // again.
    return {true, line.index, line.kind, line.oldNumber, line.newNumber, line.offset, std::string(line.text), line.cut};
  }
};

}  // namespace

// metrics_ is made from font_, so font_ has to stay declared before it: members are initialised in
// the order of their declaration.
LinesView::LinesView(QWidget* parent)
    : QAbstractScrollArea(parent), font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)), metrics_(font_) {
  viewport()->setFont(font_);
  // At least 1, since VisibleRows divides by it.
  lineHeight_ = std::max(1, metrics_.height());
  charWidth_ = std::max(1, metrics_.horizontalAdvance(QLatin1Char('0')));
  setFocusPolicy(Qt::StrongFocus);
  // Qt fills the viewport with the base colour before paintEvent, so the painters need not touch
  // the ground of rows that have no colour of their own.
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
}

// The cached changes were worked out under the former options, so they go before the repaint.
// Setting equal options again does no work.
void LinesView::SetWordIgnore(records::WordIgnore ignore) {
  if (ignore == ignore_) return;
  ignore_ = ignore;
  changes_.clear();
  viewport()->update();
}

void LinesView::ShowUnified(records::RecordLines* lines) {
  changes_.clear();
  lines_ = lines;
  side_ = nullptr;
  widest_ = 0;
  matchRow_ = UINT64_MAX;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RowsChanged();
}

// The same reset as for the unified view. The cache is keyed by row here and by line index there,
// so entries left from the other mode would mark the wrong stretches.
void LinesView::ShowSideBySide(records::SideBySide* side) {
  changes_.clear();
  side_ = side;
  lines_ = nullptr;
  widest_ = 0;
  matchRow_ = UINT64_MAX;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RowsChanged();
}

std::uint64_t LinesView::RowCount() const {
  if (side_ != nullptr) return side_->RowCount();
  return lines_ != nullptr ? lines_->LineCount() : 0;
}

// Whole rows only; the painters ask for one more, to cover a row partly seen at the bottom. A
// viewport lower than one line still counts as one row.
int LinesView::VisibleRows() const { return std::max(1, viewport()->height() / lineHeight_); }

std::uint64_t LinesView::TopRow() const { return static_cast<std::uint64_t>(verticalScrollBar()->value()); }

// The range is brought up to date first, because a scroll bar clamps its value to its range and
// rows found since the last update would be out of reach. Scroll bars hold an int, so a higher row
// is cut to INT32_MAX.
void LinesView::ScrollToRow(std::uint64_t row) {
  UpdateScrollBars();
  verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(row, INT32_MAX)));
  viewport()->update();
}

void LinesView::SetMatch(std::uint64_t row, std::size_t column, std::size_t length) {
  matchRow_ = row;
  matchColumn_ = column;
  matchLength_ = length;
  const std::uint64_t top = TopRow();
  // Scrolls only when the match is off the screen, and then leaves two rows above it as far as the
  // range allows: row 50 puts row 48 on top, rows 0 to 2 put row 0 there.
  if (row < top || row >= top + static_cast<std::uint64_t>(VisibleRows())) ScrollToRow(row > 2 ? row - 2 : 0);
  viewport()->update();
}

void LinesView::RowsChanged() {
  UpdateScrollBars();
  viewport()->update();
}

void LinesView::UpdateScrollBars() {
  const std::uint64_t rows = RowCount();
  const int visible = VisibleRows();
  // Lets the end scroll up by one blank row: 100 rows with 20 visible give 100 - 20 + 1 = 81, and
  // rows 81 to 99 fill 19 of the 20 places. When all rows fit there is nothing to scroll.
  const std::uint64_t last = rows > static_cast<std::uint64_t>(visible) ? rows - visible + 1 : 0;
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(last, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // Side by side, a text has only half the viewport: a widest text of 1500 in a viewport of 1000
  // gives a range of 500 unified and 1000 side by side.
  horizontalScrollBar()->setRange(0, std::max(0, widest_ - viewport()->width() / (side_ != nullptr ? 2 : 1)));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(charWidth_ * 4);
}

// A new height changes how many rows fit and a new width the horizontal range, so both are worked
// out again.
void LinesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Turns the bytes of a line into the text that is drawn and measured. A CR at the end is taken off
// and reported through crAtEnd, which must not be null. Tabs and the ellipsis make the result
// longer than the input, so callers find the pixel place of a byte by measuring what Shown gives
// for the bytes before it, not by counting characters.
QString LinesView::Shown(std::string_view bytes, bool cut, bool* crAtEnd) const {
  *crAtEnd = !bytes.empty() && bytes.back() == '\r';
  if (*crAtEnd) bytes.remove_suffix(1);
  // Bytes that are not valid UTF-8 come out as replacement characters, so such a line still
  // paints.
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Tabs to the next multiple of eight columns; other control bytes as
  // their pictures, so that nothing invisible moves the text about.
  QString shown;
  shown.reserve(text.size());
  int column = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('\t')) {
      // Column 0 gives 8 spaces, column 5 gives 3, column 8 gives 8 again. Columns are counted in
      // UTF-16 units.
      const int spaces = 8 - column % 8;
      shown += QString(spaces, QLatin1Char(' '));
      column += spaces;
      continue;
    }
    if (c.unicode() < 0x20) {
      // Unicode keeps these pictures in the order of the codes, so a CR in the middle of a line,
      // 0x0d, becomes U+240D. DEL lies outside that row and is handled apart.
      shown += QChar(0x2400 + c.unicode());
    } else if (c.unicode() == 0x7f) {
      shown += QChar(0x2421);
    } else {
      shown += c;
    }
    ++column;
  }
  if (cut) shown += QStringLiteral(" \u2026");
  return shown;
}

int LinesView::TextWidth(const QString& text) const { return metrics_.horizontalAdvance(text); }

void LinesView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font_);
  // The painter chosen below fills this again row by row, so it is complete when painted() is
  // emitted.
  paintedRows_.clear();
  if (side_ != nullptr) {
    PaintSideBySide(painter);
  } else if (lines_ != nullptr) {
    PaintUnified(painter);
  } else {
    // With nothing to show no pair is in view either, and listeners are told if one was before.
    SetLineEndsInView(false);
  }
  emit painted();
}

// A hit is decided by key alone, without looking at the texts, so a key must stand for the same
// two texts until the cache is cleared. The reference is good only until the next call, which may
// empty the map; both painters are done with it within the row.
const records::LineChanges& LinesView::ChangesOf(std::uint64_t key, std::string_view oldText,
                                                 std::string_view newText) {
  const auto found = changes_.find(key);
  if (found != changes_.end()) return found->second;
  if (changes_.size() >= kKeptChanges) changes_.clear();
  return changes_.emplace(key, records::FindChangedWords(oldText, newText, ignore_)).first->second;
}

// Fills the marks first and draws the whole line once over them, since a mark filled later would
// cover the text. skip is 1 in the unified view, where the bytes still begin with '-' or '+', and
// 0 side by side.
void LinesView::PaintLine(QPainter& painter, int x, int y, std::string_view bytes, bool cut, std::size_t skip,
                          const std::vector<records::Stretch>* stretches, const QColor& mark, QString& painted) {
  bool cr = false;
  const QString text = Shown(bytes, cut, &cr);
  if (stretches != nullptr && !stretches->empty()) {
    std::vector<records::Stretch> drawn(
        stretches->begin(),
        stretches->begin() + static_cast<std::ptrdiff_t>(std::min(stretches->size(), kMostStretches)));
    // With 300 stretches the 256th is widened to run from its own start to the end of the 300th.
    if (stretches->size() > kMostStretches) drawn.back().end = stretches->back().end;
    std::size_t at = 0;
    for (const records::Stretch& stretch : drawn) {
      // Stretches are bytes of the text after its '-' or '+', as far as shown.
      const std::size_t begin = std::min(bytes.size(), skip + stretch.begin);
      const std::size_t end = std::min(bytes.size(), skip + stretch.end);
      // A stretch wholly beyond the shown bytes is clamped to nothing and passed over.
      if (begin >= end) continue;
      // Both edges are measured from the start of the line, so tabs before and inside the stretch
      // widen just as they do in the full text.
      const int left = TextWidth(Shown(bytes.substr(0, begin), false, &cr));
      const int right = TextWidth(Shown(bytes.substr(0, end), false, &cr));
      // At least 2 pixels, so that a stretch without any width, such as one made only of the CR
      // that Shown takes off, can still be seen.
      painter.fillRect(x + left, y, std::max(2, right - left), lineHeight_, mark);
      painted += Shown(bytes.substr(at, begin - at), false, &cr) + QChar(0xab) +
                 Shown(bytes.substr(begin, end - begin), false, &cr) + QChar(0xbb);
      at = end;
    }
    painted += Shown(bytes.substr(std::min(at, bytes.size())), cut, &cr);
  } else {
    painted += text;
  }
  painter.setPen(palette().color(QPalette::Text));
  // The rectangle only sets where the text starts and how it sits in the row; the clip set by the
  // caller cuts it to the text area.
  painter.drawText(x, y, viewport()->width() * 64, lineHeight_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                   text);
}

void LinesView::PaintLineEndTag(QPainter& painter, int x, int y, bool cr, QString& painted) {
  // A small tag, not a character of the line: its end is CR LF or LF, and
  // that is all that differs from the line it stands against.
  const QString tag = cr ? QStringLiteral("CR LF") : QStringLiteral("LF");
  painted += QStringLiteral(" \u00b7 ") + tag;
  QFont small = font_;
  // Three quarters of the line's size, but not under 5 points. A font sized in pixels reports -1
  // points, and the floor covers that too.
  small.setPointSizeF(std::max(5.0, font_.pointSizeF() * 0.75));
  const QFontMetrics metrics(small);
  const int width = metrics.horizontalAdvance(tag) + 6;
  const QRect box(x + charWidth_, y + 2, width, lineHeight_ - 4);
  painter.save();
  painter.setFont(small);
  painter.setPen(Palette().tag);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, 3, 3);
  painter.drawText(box, Qt::AlignCenter, tag);
  painter.restore();
}

// Emits only on a change, so listeners are not called at each paint.
void LinesView::SetLineEndsInView(bool differ) {
  if (differ == lineEndsInView_) return;
  lineEndsInView_ = differ;
  emit lineEndsInViewChanged(differ);
}

// Works in three passes: the kinds on and around the screen are gathered, each line's partner is
// found and its text fetched, and only then is anything drawn. kinds[0] belongs to line first, so
// index p in kinds or partners is line first + p of the record.
void LinesView::PaintUnified(QPainter& painter) {
  const Colours& colours = Palette();
  const std::uint64_t top = TopRow();
  const std::size_t visible = static_cast<std::size_t>(VisibleRows() + 1);
  // The kinds of the lines around the screen as far as the runs of changed
  // lines that reach into it go, to pair the changed lines on it; only the
  // screen's lines and their partners are kept. Far from the screen only the
  // kinds are wanted (a byte a line is read out), within kPairReach lines
  // and kPairBytes bytes of the file each way.
  std::vector<records::RecordLines::Line> read;
  std::vector<OwnedLine> shown;
  std::deque<LineKind> kinds;
  lines_->Read(top, visible, read, kShownBytes);
  for (const auto& line : read) {
    kinds.push_back(line.kind);
    shown.push_back(OwnedLine::Of(line));
  }
  const auto inRun = [](LineKind kind) { return kind == LineKind::Removed || kind == LineKind::Added; };
  std::uint64_t first = top;
  if (!shown.empty()) {
    // Taken before the loops below fill read again; the byte limit counts from these two.
    const std::uint64_t topOffset = shown.front().offset, endOffset = shown.back().offset;
    // Back to the start of the run the screen starts in.
    while (first > 0 && inRun(kinds.front()) && top - first < kPairReach) {
      const std::uint64_t from = first > kKindsStep ? first - kKindsStep : 0;
      if (!lines_->Read(from, static_cast<std::size_t>(first - from), read, 1).ok() || read.empty()) break;
      // The lines come in file order, so they go to the front last one first, which keeps kinds in
      // file order as well.
      for (auto it = read.rbegin(); it != read.rend(); ++it) kinds.push_front(it->kind);
      first = from;
      if (topOffset - read.front().offset > kPairBytes) break;
    }
    // On to the end of the run the screen ends in.
    std::uint64_t next = top + shown.size();
    while (inRun(kinds.back()) && next - top < kPairReach) {
      if (!lines_->Read(next, kKindsStep, read, 1).ok() || read.empty()) break;
      for (const auto& line : read) kinds.push_back(line.kind);
      // Moves on by the lines really read, which can be fewer than were asked for.
      next += read.size();
      if (read.back().offset - endOffset > kPairBytes) break;
    }
  }
  // The place of the screen's first line in kinds: with top at 1000 and one step back, first is
  // 744 and above is 256.
  const std::size_t above = static_cast<std::size_t>(top - first);
  // The last argument tells whether the kinds begin at the very start of the record or somewhere
  // inside it.
  const std::vector<std::size_t> partners =
      records::PairLinesInView(std::vector<LineKind>(kinds.begin(), kinds.end()), first == 0);
  // The partners of the lines shown, read apart when not shown themselves.
  std::vector<OwnedLine> partnerLines(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::size_t partner = partners[above + i];
    if (!HasPartner(partner)) continue;
    const std::uint64_t row = first + partner;
    // A partner on the screen is copied from what was read already; one outside it costs a read of
    // its own. If that fails the slot stays invalid and the line is drawn without marks.
    if (row >= top && row < top + shown.size()) {
      partnerLines[i] = shown[static_cast<std::size_t>(row - top)];
    } else if (lines_->Read(row, 1, read, kShownBytes).ok() && !read.empty()) {
      partnerLines[i] = OwnedLine::Of(read[0]);
    }
  }
  std::uint64_t highest = 1;
  for (const auto& line : shown) highest = std::max({highest, line.oldNumber, line.newNumber});
  // One character more than the highest number in view needs: 1234 gives columns of 5 characters
  // and, with one more, a gutter of 11. The gutter can therefore change its width while scrolling.
  const int numberWidth = (static_cast<int>(QString::number(highest).size()) + 1) * charWidth_;
  const int gutter = 2 * numberWidth + charWidth_;
  const int scroll = horizontalScrollBar()->value();
  const int width = viewport()->width();
  painter.fillRect(0, 0, gutter, viewport()->height(), colours.gutter);
  bool lineEnds = false;
  int y = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const OwnedLine& line = shown[i];
    QColor background;
    switch (line.kind) {
      case LineKind::Added:
        background = colours.added;
        break;
      case LineKind::Removed:
        background = colours.removed;
        break;
      case LineKind::Hunk:
        background = colours.hunk;
        break;
      case LineKind::OldFile:
      case LineKind::NewFile:
        background = colours.file;
        break;
      default:
        break;
    }
    // A context line leaves the colour at QColor's invalid default, and the base colour shows
    // through.
    if (background.isValid()) painter.fillRect(gutter, y, width - gutter, lineHeight_, background);
    // What changed inside it, against its partner (texts after '-', '+').
    const records::LineChanges* changes = nullptr;
    bool onlyLineEnd = false;
    if (partnerLines[i].valid) {
      const OwnedLine& partner = partnerLines[i];
      const bool removed = line.kind == LineKind::Removed;
      // Put in the order old, new whichever of the two is being drawn, and keyed by the old line,
      // so that a removed line and its added partner share one cache entry.
      const auto& oldLine = removed ? line : partner;
      const auto& newLine = removed ? partner : line;
      // The min keeps substr from throwing on an empty text.
      changes = &ChangesOf(oldLine.index,
                           std::string_view(oldLine.text).substr(std::min<std::size_t>(1, oldLine.text.size())),
                           std::string_view(newLine.text).substr(std::min<std::size_t>(1, newLine.text.size())));
      // A line shown cut may differ beyond what is shown.
      onlyLineEnd = changes->onlyLineEnd && !oldLine.cut && !newLine.cut;
    }
    bool cr = false;
    const QString text = Shown(line.text, line.cut, &cr);
    QString painted;
    painter.save();
    // Text scrolled to the left would otherwise run over the line numbers.
    painter.setClipRect(gutter, y, width - gutter, lineHeight_);
    const int x = gutter + charWidth_ / 2 - scroll;
    if (line.index == matchRow_) {
      bool ignored = false;
      // Unlike the stretches, the match column counts from the very start of the line, '-' or '+'
      // included. A match beyond the shown bytes is clamped to their end and still gets one
      // character's width.
      const QString before = Shown(line.text.substr(0, std::min(matchColumn_, line.text.size())), false, &ignored);
      const QString found =
          Shown(line.text.substr(std::min(matchColumn_, line.text.size()), matchLength_), false, &ignored);
      painter.fillRect(x + TextWidth(before), y, std::max(charWidth_, TextWidth(found)), lineHeight_, colours.match);
    }
    const std::vector<records::Stretch>* stretches =
        changes == nullptr ? nullptr : (line.kind == LineKind::Removed ? &changes->removed : &changes->added);
    PaintLine(painter, x, y, line.text, line.cut, 1, stretches,
              line.kind == LineKind::Removed ? colours.removedWord : colours.addedWord, painted);
    const int textWidth = TextWidth(text);
    // Only grows while one record is shown, so the horizontal range does not jump back when the
    // long lines scroll out of view.
    widest_ = std::max(widest_, textWidth + gutter + 2 * charWidth_);
    if (onlyLineEnd) {
      PaintLineEndTag(painter, x + textWidth, y, cr, painted);
      lineEnds = true;
    }
    // The numbers lie outside the text's clip, so it has to be lifted before they are drawn.
    painter.restore();
    paintedRows_ << painted;
    painter.setPen(colours.number);
    painter.drawText(0, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                     Digits(line.oldNumber));
    painter.drawText(numberWidth, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                     Digits(line.newNumber));
    y += lineHeight_;
  }
  SetLineEndsInView(lineEnds);
  // Rows wider than the range allowed have just been painted, so it is widened now. The test
  // spares the scroll bars an update at each paint.
  if (horizontalScrollBar()->maximum() < widest_ - width) UpdateScrollBars();
}

// Rows come already paired from side_, so no search for partners is needed. Both halves use the
// same scroll offset and so move together.
void LinesView::PaintSideBySide(QPainter& painter) {
  const Colours& colours = Palette();
  std::vector<records::SideBySide::Row> rows;
  const std::uint64_t top = TopRow();
  side_->Rows(top, static_cast<std::size_t>(VisibleRows() + 1), rows, kShownBytes);
  std::uint64_t highest = 1;
  for (const auto& row : rows) highest = std::max({highest, row.left.number, row.right.number});
  const int numberWidth = (static_cast<int>(QString::number(highest).size()) + 1) * charWidth_;
  const int half = viewport()->width() / 2;
  const int scroll = horizontalScrollBar()->value();
  bool lineEnds = false;
  int y = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // A changed row with a line on both sides: what changed inside them.
    const records::LineChanges* changes = nullptr;
    bool onlyLineEnd = false;
    // A side numbered 0 has no line, so there is nothing to compare it with.
    if (row.changed && row.left.number > 0 && row.right.number > 0) {
      changes = &ChangesOf(top + r, row.left.text, row.right.text);
      onlyLineEnd = changes->onlyLineEnd && !row.left.cut && !row.right.cut;
    }
    QString painted;
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
      const records::SideBySide::Side& side = sideIndex == 0 ? row.left : row.right;
      const int left = sideIndex * half;
      if (sideIndex == 1) painted += QStringLiteral(" | ");
      painter.fillRect(left, y, numberWidth, lineHeight_, colours.gutter);
      QColor background;
      // Asked before row.changed, so an empty side of a changed row gets the filler colour and not
      // that of a change.
      if (side.number == 0) {
        background = colours.filler;
      } else if (row.changed) {
        background = sideIndex == 0 ? colours.changedLeft : colours.changedRight;
      }
      if (background.isValid()) painter.fillRect(left + numberWidth, y, half - numberWidth, lineHeight_, background);
      if (side.number == 0) continue;
      painter.setPen(colours.number);
      painter.drawText(left, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                       Digits(side.number));
      bool cr = false;
      const QString text = Shown(side.text, side.cut, &cr);
      painter.save();
      painter.setClipRect(left + numberWidth, y, half - numberWidth, lineHeight_);
      const int x = left + numberWidth + charWidth_ / 2 - scroll;
      const std::vector<records::Stretch>* stretches =
          changes == nullptr ? nullptr : (sideIndex == 0 ? &changes->removed : &changes->added);
      PaintLine(painter, x, y, side.text, side.cut, 0, stretches,
                sideIndex == 0 ? colours.removedWord : colours.addedWord, painted);
      const int textWidth = TextWidth(text);
      widest_ = std::max(widest_, textWidth + numberWidth + 2 * charWidth_);
      if (onlyLineEnd) PaintLineEndTag(painter, x + textWidth, y, cr, painted);
      painter.restore();
    }
    lineEnds = lineEnds || onlyLineEnd;
    paintedRows_ << painted;
    y += lineHeight_;
  }
  // Drawn after the rows, whose fills would cover it.
  painter.setPen(colours.dim);
  painter.drawLine(half, 0, half, viewport()->height());
  SetLineEndsInView(lineEnds);
  // Measured against half, as UpdateScrollBars halves the width in this mode.
  if (horizontalScrollBar()->maximum() < widest_ - half) UpdateScrollBars();
}

// Reads the rows afresh instead of using the last paint, so it needs none to have happened. It
// leaves out the partly seen row at the bottom, the marks and the line-end tags.
QStringList LinesView::VisibleTexts() {
  QStringList texts;
  bool cr = false;
  if (side_ != nullptr) {
    std::vector<records::SideBySide::Row> rows;
    side_->Rows(TopRow(), static_cast<std::size_t>(VisibleRows()), rows, kShownBytes);
    for (const auto& row : rows)
      texts << Shown(row.left.text, row.left.cut, &cr) + QStringLiteral(" | ") +
                   Shown(row.right.text, row.right.cut, &cr);
  } else if (lines_ != nullptr) {
    std::vector<records::RecordLines::Line> shown;
    lines_->Read(TopRow(), static_cast<std::size_t>(VisibleRows()), shown, kShownBytes);
    for (const auto& line : shown) texts << Shown(line.text, line.cut, &cr);
  }
  return texts;
}

}  // namespace veltrane::viewer
